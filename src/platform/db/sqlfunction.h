#pragma once

#include <QVariant>
#include <QVariantList>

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

} // namespace sqlfunction
