#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// Empties the order tables and the journal of taken files.
void clearOrders(Database &db);

int count(Database &db, const char *table);

QByteArray readFile(const QString &path);
void writeFile(const QString &path, const QByteArray &bytes);

// The folder's entries, hidden ones included.
QStringList entries(const QString &folder);

} // namespace fuzz

#define FUZZ_CHECK(cond)                                                                                     \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "invariant broken: %s (%s:%d)\n", #cond, __FILE__, __LINE__);               \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)
