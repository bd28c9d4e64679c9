#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class RootMap;

// The order files of the data folder: the shop's own files to send and those of other points of
// sale, every file whose name begins with "ord" apart from the program's own documents.
namespace orders {

// unita_disco + "\tarvek\ord": the program path every order file name starts with.
QString prefissoOrdine(const QString &unitaDisco);

// Names of the order files of the data folder, in name order.
QStringList elencoFileOrdini(const RootMap &map, const QString &unitaDisco);

// The order files of the data folder by name, each with its path as the listing gave it (a name
// is never mapped again as a program path).
QHash<QString, QString> percorsiFileOrdini(const RootMap &map, const QString &unitaDisco);

// Deletes the named files of the data folder; the names that could not be deleted.
QStringList eliminaFileOrdini(const RootMap &map, const QString &unitaDisco, const QStringList &names);

} // namespace orders
