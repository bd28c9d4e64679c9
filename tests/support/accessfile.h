#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <vector>

// Access databases (Jet 4, the "Access 2000" form) as another shop program keeps them, for the tests
// of what the program reads through mdbtools. Nothing on this machine writes an Access file, so the
// tests write their own: one table of the columns and rows given, the bytes laid out as the format
// lays them (database page, catalogue, table definition, data and usage pages), no index, no
// properties. mdbtools reads them as it reads a file Access wrote.
namespace accessfile {

// The kinds of column a table holds, as Access names them.
enum class Kind
{
    Text,     // Text(255)
    Long,     // Number, Long Integer
    Double,   // Number, Double
    Currency, // Currency: four decimals, exact
    Decimal   // Number, Decimal: precision 18, the scale given
};

struct Column
{
    QString name;
    Kind kind = Kind::Text;
    int scale = 0; // Decimal only
};

// A row's values in the columns' order: a null QVariant is NULL, a number column takes its value
// as the decimal text ("258", "-3", "258.5").
using Row = std::vector<QVariant>;

// The bytes of a database whose one table holds the rows.
QByteArray database(const QString &table, const std::vector<Column> &columns, const std::vector<Row> &rows);

} // namespace accessfile
