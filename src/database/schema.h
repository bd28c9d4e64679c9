#pragma once

#include <QString>

class Database;

// The program's three database files and their base layout (every table with the keys and
// indexes that the shop's databases come with).
namespace schema {

enum class Kind
{
    Main,
    Settings,
    Inventory
};

// The mark (SQLite's user_version) of a main database whose data this program reads as its own: a
// main database it makes carries it from birth, and a database without it (the old program's) is
// settled once at its first start (schemaupgrade::primaApertura).
inline constexpr int versioneDati = 1;

// Creates a new database file of the given kind with its base layout (a main one with the mark
// versioneDati). False (with the reason) when the file cannot be made.
bool createDatabase(const QString &localPath, Kind kind, QString *error = nullptr);

// The SQL script of the base layout of a kind (compiled into the program).
QString baseScript(Kind kind);

// The rows a new main database comes with: the price lists the price-list import knows ("01",
// "33", "04"), each added only when missing.
void seedMain(Database &db);

// Opens the database at localPath, creating it from the base layout first when it is missing.
bool openOrCreate(Database &db, const QString &localPath, Kind kind, QString *error = nullptr);

} // namespace schema
