#pragma once

#include "platform/vb/decimaltext.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace vb {

// A number through a format mask of the original runtime, with Italian separators: in the mask ","
// stands for the thousands separator and "." for the decimal point; the text shows "." for
// thousands and "," for decimals. "0" always prints a digit, "#" only where the number has one
// (0 under "###,###,###" prints nothing); decimal "#" positions drop trailing zeros. Halves are
// rounded away from zero, as the runtime's Format does (unlike Round, which sends them to even).
// Negative numbers get a leading "-", unless they round to zero. Characters before the first and
// after the last placeholder are copied. An empty mask gives the number plainly ("0,5").
QString format(double value, const QString &mask);

// A number as grids, prints and boxes show a number field: its 15 significant digits, the decimal
// comma, no thousands separator and never an exponent ("1234,5", "0,00001", "-2"); -0 shows "0".
// The one renderer of plain numbers: the same as format() with an empty mask.
QString numberText(double value);

// Whether a field's value is held as a number (an integer or a floating type), which grids and prints
// show through numberText; a number held as text is text.
bool holdsNumber(const QVariant &value);

// The same as numberText for a number already held as exact decimal digits (money).
QString formatDecimal(const DecimalText &value, const QString &mask);

// The number that a text made by format() shows ("1.234,50" -> 1234.5); 0 when it is none.
double unformat(const QString &text);

// A date and time through a mask: "dd"/"d" day, "mm"/"m" month, or minutes right after an hour,
// "nn"/"n" minutes, "yyyy"/"yy" year, "hh"/"h" hour, "ss"/"s" seconds; other characters are copied.
// Examples: "dd/mm/yyyy", "dd/mm/yy", "hh:mm:ss", "yyyymmdd", "ddmmyy".
QString formatDate(const QDateTime &value, const QString &mask);

} // namespace vb
