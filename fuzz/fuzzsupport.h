#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <QByteArray>
#include <QString>

class Database;

// Shared pieces of the fuzz targets: the Qt application, a scratch folder and a main database
// with a small catalogue, and the check that stops a run when an invariant breaks.
namespace fuzz {

// A folder that lives as long as the process.
QString scratch();

// The main database of the scratch folder (made once): articles 1001-1005 with barcodes.
Database &database();

// The same database put back as database() first made it, for the imports that rewrite the
// catalogue: each run starts from the same state.
Database &pristineDatabase();

// Empties the order tables and the journal of taken files.
void clearOrders(Database &db);

int count(Database &db, const char *table);

// Every row of the tables as text, to tell whether a run changed them.
QString dump(Database &db, std::initializer_list<const char *> tables);

QByteArray readFile(const QString &path);
void writeFile(const QString &path, const QByteArray &bytes);

// The folder's entries, hidden ones included.
QStringList entries(const QString &folder);

// Every file below the folder, as paths relative to it, folders and hidden ones included.
QStringList tree(const QString &folder);

// An empty folder below the scratch folder.
QString emptyFolder(const QString &name);

} // namespace fuzz

#define FUZZ_CHECK(cond)                                                                                     \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "invariant broken: %s (%s:%d)\n", #cond, __FILE__, __LINE__);               \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)
