#pragma once

#include "database/schema.h"

#include <optional>
#include <QList>
#include <QPair>
#include <QString>

class Database;

// A shop moving from the Windows program brings its Access databases (dati.mdb, client.mdb,
// datinv.mdb). Their tables and fields that our layout knows are copied once into the SQLite
// twin; the Access file is only read.
namespace foreignaccess {

struct Copia
{
    QList<QPair<QString, qint64>> tabelle; // copied table and its rows, in the file's order
    qint64 record() const;
};

// Copies every table of the Access file that db has (names without regard to case), and of it
// every field that both have. One transaction: all or nothing. Nothing (with the reason) on failure.
std::optional<Copia> copia(const QString &localMdb, Database &db, QString *error = nullptr);

// Makes localDb (which must not exist) from localMdb: the base layout of kind (and, for the
// main database, the schema upgrade's fields, so that fields the Windows program added come
// along), then the copy. The file appears only complete.
std::optional<Copia> creaDaAccess(const QString &localMdb, const QString &localDb, schema::Kind kind,
                                  QString *error = nullptr);

// The message that names the copy and its counts.
QString messaggio(const QString &localMdb, const QString &localDb, const Copia &copia);

} // namespace foreignaccess
