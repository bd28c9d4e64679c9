#pragma once

#include <optional>
#include <QString>
#include <QtGlobal>

class Database;

// The shop record's mail values that the senders use (clienti row 1), read afresh for every
// sending: an empty field is empty, never a value left from an earlier sending.
namespace sending {

struct ShopMail
{
    bool found = false;
    QString dsccliente, indirizzo;
    QString destinatario; // postad: the first recipient
    QString secondo;      // telefono1
    QString terzo;        // telefono2
    QString mittente;     // postam: sender and SMTP user
    QString server;       // the SMTP host
    QString password;     // from the keyring
    std::optional<qint64> codfat;
};

// The keyring entry of the shop's SMTP password: one per account, so that another sender or
// server does not inherit it.
QString mailPasswordKey(const QString &mittente, const QString &server);
bool storeMailPassword(const QString &mittente, const QString &server, const QString &password,
                       QString *error);

// Reads the shop record and the SMTP password. A password still kept in clear in the record is
// removed from the table whenever the keyring holds one (the keyring's is used) or takes it. A keyring that
// cannot be reached holds nothing. False with the reason when the keyring refuses to take the record's
// password.
bool loadShopMail(Database &db, ShopMail *mail, QString *error);

} // namespace sending
