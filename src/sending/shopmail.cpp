#include "sending/shopmail.h"

#include "platform/db/database.h"
#include "platform/secrets/keyring.h"
#include "platform/vb/vb.h"
#include "sending/selection.h"

#include <QSqlRecord>

namespace sending {

QString mailPasswordKey(const QString &mittente, const QString &server)
{
    return QStringLiteral("server_posta ") + mittente + QLatin1Char('@') + server;
}

bool storeMailPassword(const QString &mittente, const QString &server, const QString &password,
                       QString *error)
{
    return keyring::save(mailPasswordKey(mittente, server), password, error);
}

bool loadShopMail(Database &db, ShopMail *mail, QString *error)
{
    *mail = ShopMail();
    const std::optional<QSqlRecord> row = db.first(
        QStringLiteral("SELECT dsccliente, indirizzo, postad, telefono1, telefono2, postam, server, passm, "
                       "codfat FROM clienti WHERE codcliente = 1"));
    QString inChiaro;
    if (row) {
        mail->found = true;
        mail->dsccliente = text(row->value(0));
        mail->indirizzo = text(row->value(1));
        mail->destinatario = text(row->value(2));
        mail->secondo = text(row->value(3));
        mail->terzo = text(row->value(4));
        mail->mittente = text(row->value(5));
        mail->server = text(row->value(6));
        inChiaro = text(row->value(7));
        const QString codfat = text(row->value(8));
        if (!codfat.isEmpty())
            mail->codfat = vb::cLng(vb::val(codfat));
    }

    QString failure;
    const std::optional<QString> stored =
        keyring::read(mailPasswordKey(mail->mittente, mail->server), &failure);
    if (!failure.isEmpty()) {
        // No keyring on this machine: like an empty one. A password still in the record serves
        // this sending and stays there until a keyring can take it.
        mail->password = inChiaro;
        return true;
    }
    if (inChiaro.isEmpty()) {
        mail->password = stored.value_or(QString());
        return true;
    }
    // A record still holding a password in clear (an older database, one put back by hand): the
    // keyring keeps the password, taking the record's when it has none, and the table forgets it.
    if (!stored && !storeMailPassword(mail->mittente, mail->server, inChiaro, error))
        return false;
    db.exec(QStringLiteral("UPDATE clienti SET passm = NULL WHERE codcliente = 1"));
    mail->password = stored.value_or(inChiaro);
    return true;
}

} // namespace sending
