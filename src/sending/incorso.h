#pragma once

#include "sending/marking.h"
#include "sending/numerofile.h"

#include <optional>
#include <QByteArray>
#include <QString>

class Database;
class Session;

// The order file in flight: written beside the databases before an upload and removed once its
// orders are marked, so that a sending cut between the two (the program ended, the upload or the
// marking failed) is found by the next one, whatever its road, which asks the server whether the
// file arrived before anything goes (Invio::riprendiInterrotto).
namespace sending {

struct InvioInCorso
{
    QString ruolo;    // the server role's name
    QString cartella; // the folder on the server
    QString file;     // the remote file name
    QString parte;    // the passing name it goes up under ("NAME.part"), empty when it goes direct
    // The file's size: on the server under its name with this length, it arrived whole. Unset in a
    // record of an earlier version of the program.
    std::optional<qint64> dimensione;
    // The SHA-256 of the file sent, in hex: the file on the server is the one sent only with it.
    // Empty in a record of an earlier version.
    QByteArray impronta;
    // The orders and lines the file carries, with what each line carried (article, quantity, price)
    // and each order's site, compared with what is stored before they are marked. A record of an
    // earlier version keeps the keys only.
    SentOrders inviati;
    // The code, year and number the file's records carry; unset in a record of an earlier version.
    std::optional<NumeroFile> numero;

    // The record says what each carried line held.
    bool conContenuto() const;
};

// The record's local path, beside the main database.
QString percorsoInvioInCorso(const Session &session);

bool scriviInvioInCorso(const QString &localPath, const InvioInCorso &record, QString *error);
// Nothing when there is no record or it cannot be read.
std::optional<InvioInCorso> leggiInvioInCorso(const QString &localPath);

// A record that keeps the keys only: what its carried lines held, taken from the stored lines when
// the order file read back from the server holds the same records (article, quantity, price), in
// any order. False, noting nothing, when they differ: some order changed, and the file cannot say
// which.
bool contenutoDalFile(Database &db, SentOrders &inviati, const QByteArray &file);

} // namespace sending
