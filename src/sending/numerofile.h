#pragma once

#include "sending/selection.h"

#include <optional>
#include <QByteArray>
#include <QString>

class Database;

// The number of an order file, in field 3 of its records and in its name: a number no file that
// reached the distributor's server had, so that the distributor never takes one file for another.
// It is the number of the order of the file's last line, as the distributor reads it; when a file
// sent earlier had that number (a file of the order's earlier lines, or of the order sent again),
// the number of the order before it in the file; when every order of the file lent its number, the
// highest number under 100000 no file had. Numbers go by the customer code and the year of the
// records.
namespace sending {

struct NumeroFile
{
    qint64 codice = 0;
    qint32 anno = 0;
    qint64 numero = 0;
    bool operator==(const NumeroFile &) const = default;
};

// The number for a file of these lines, in their order.
qint64 numeroDelFile(Database &db, qint64 codice, qint32 anno, const QList<SelectedLine> &lines);

// The year, code and number the first record of an order file carries (fields 1 to 3); nothing
// when the line is no record.
std::optional<NumeroFile> numeroNelRecord(const QByteArray &primoRecord);
// The same of the order file at the local path.
std::optional<NumeroFile> numeroNelFile(const QString &localPath);

// A file that reached the server, or may still be there, had that number.
bool numeroUsato(Database &db, const NumeroFile &numero);

// What the clerk is told when the file's number is none of its orders' own (each lent it to a file
// sent before): the number the distributor receives; empty when it is an order's own, compared as
// the file writes it (the file's year and the order's number, whatever the order's year).
QString numeroRicevuto(const NumeroFile &numero, const QList<OrderKey> &ordini);

// Notes, in the caller's transaction, that the file (its name on the server) reached the server.
void registraNumero(Database &db, const NumeroFile &numero, const QString &file);

} // namespace sending
