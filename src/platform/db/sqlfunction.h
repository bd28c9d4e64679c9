#pragma once

#include <QVariant>
#include <QVariantList>
#include <string_view>

class Database;

// A deterministic SQL function written in C++, for set-based statements whose per-row rule must
// stay the program's own (exact currency).
namespace sqlfunction {

// The arguments arrive as the generic query layer reads column values (null, qint64, double,
// text, bytes); the result goes back as null, an integer, a double or a text. An exception fails
// the statement.
using Function = QVariant (*)(const QVariantList &arguments);

// Defines the function on the database's connection unless a function of that name and number of
// arguments is there already. Throws DbError when it cannot be defined.
void define(Database &db, const char *name, int argumentCount, Function function);

// A test on texts, for a statement that keeps only the rows a rule of the program picks, at the
// cost of a look at the bytes: the arguments arrive as SQLite's UTF-8 texts, seen in place (a
// null one has no data), and the answer is 1 or 0. It must not throw.
using TextTest = bool (*)(const std::string_view *arguments, int count);
void define(Database &db, const char *name, int argumentCount, TextTest test);

} // namespace sqlfunction
