#pragma once

#include <QDateTime>
#include <QString>

// The number and date formats of a workbook's cells: what a format code makes of a value, shown
// the Italian way, and which codes are dates.
namespace workbook {

// The text of a value under an Excel number format code, Italian separators ("#,##0.00" ->
// "1.234,50", "dd/mm/yyyy", "0%"; "General" gives up to 10 significant digits).
QString formatNumber(double value, const QString &code, bool date1904 = false);

// The code of a built-in number format id ("General" for one without a code of its own), and
// whether the id is a built-in date or time format.
QString builtInFormat(int id);
bool isBuiltInDate(int id);

// True when the code's first section shows a date or a time.
bool isDateCode(const QString &code);

// The moment of a date serial in the 1900 or the 1904 system; invalid beyond 1 January 1900 ..
// 31 December 9999.
QDateTime fromSerial(double serial, bool date1904);

} // namespace workbook
