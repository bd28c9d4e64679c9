#pragma once

#include <QString>
#include <QtGlobal>

// The runtime rules of the original program's language that the shop's data relies on:
// numeric value of a text, fixed-width texts, half-even rounding, single precision.
namespace vb {

// Numeric value of the leading number of a text ('.' decimal point, a comma ends the number);
// 0 when the text does not start with a number. Leading blanks are skipped.
double val(const QString &text);

// True when the whole text (blanks around allowed) reads as a number.
bool isNumeric(const QString &text);

// The text cut to width, or filled with blanks on the right.
QString fixed(const QString &text, int width);

// 1-based substring that never fails: positions past the end give an empty or shorter text.
QString mid(const QString &text, int start, int length = -1);
QString left(const QString &text, int length);
QString right(const QString &text, int length);

// Rounds halves to the even digit (0.125 -> 0.12, 2.5 -> 2).
double roundHalfEven(double value, int decimals = 0);

// Whole-number conversions as the original runtime makes them (half-even).
qint32 cLng(double value);
qint16 cInt(double value);

// The value as a 4-byte float holds it, widened back.
double toSingle(double value);

} // namespace vb
