#pragma once

#include <optional>
#include <QDate>
#include <QDateTime>
#include <QString>

// Dates as the program stores and reads them.
namespace vb {

// The date-time zero: 30/12/1899 00:00:00.
QDateTime dateZero();

// "YYYY-MM-DD HH:MM:SS", the text of a date field in the database; empty for an invalid value
// (stored as Null).
QString toDbText(const QDateTime &value);
// The same for a date at midnight, built from the date alone: no time zone is consulted, so a
// midnight that a clock change skips is still "00:00:00".
QString toDbText(const QDate &date);

// Reads "YYYY-MM-DD HH:MM:SS" (or "YYYY-MM-DDTHH:MM:SS"), a date alone "YYYY-MM-DD" (midnight),
// or a time alone "HH:MM:SS" on the date zero, so "00:00:00" gives the date zero.
// Anything else, or an impossible date or time, gives nothing.
std::optional<QDateTime> fromDbText(const QString &text);

// A typed date read day first: "dd/mm/yyyy", "d/m/yyyy", "dd/mm/yy", also with "-" or "." between
// the parts (the same separator twice). A two-digit year is the one nearest today's year: from 49
// years before it to 50 years after it (in 2026, "77" is 1977 and "76" is 2076: the tie at 50
// years goes to the future, where delivery and offer dates lie). Four-digit years from 100.
// Impossible dates (31/02/2023) give nothing; day and month are never swapped.
std::optional<QDate> cDate(const QString &text, const QDate &today);

// True when cDate reads the text.
bool isDate(const QString &text, const QDate &today);

// A two-digit year (0-99) in the century that puts it nearest today, as cDate reads it.
int nearestYear(int twoDigits, const QDate &today);

} // namespace vb
