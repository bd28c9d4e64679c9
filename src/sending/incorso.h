#pragma once

#include "sending/marking.h"

#include <optional>
#include <QString>

class Session;

// The order file in flight: written beside the databases before an upload and removed once its
// orders are marked, so that a sending cut between the two (the program ended, the upload or the
// marking failed) is found by the next one, which asks the server whether the file arrived.
namespace sending {

struct InvioInCorso
{
    QString ruolo;    // the server role's name
    QString cartella; // the folder on the server
    QString file;     // the remote file name
    QString parte;    // the passing name it goes up under ("NAME.part"), empty when it goes direct
    // The file's size: on the server under its name with this size, it arrived whole. Unset in a
    // record of an earlier version of the program.
    std::optional<qint64> dimensione;
    SentOrders inviati;
};

// The record's local path, beside the main database.
QString percorsoInvioInCorso(const Session &session);

bool scriviInvioInCorso(const QString &localPath, const InvioInCorso &record, QString *error);
// Nothing when there is no record or it cannot be read.
std::optional<InvioInCorso> leggiInvioInCorso(const QString &localPath);

} // namespace sending
