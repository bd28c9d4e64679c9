#pragma once

#include <QString>
#include <QtGlobal>

// The runtime rules of the original program's language that the shop's data relies on:
// numeric value of a text, fixed-width texts, half-even rounding, single precision.
namespace vb {

// Numeric value of the leading number of a text ('.' decimal point, a comma ends the number);
// 0 when the text does not start with a number. As the original runtime's Val: blanks, tabs and
// line feeds are skipped anywhere ("1 2" -> 12, " - 5" -> -5), an exponent "E"/"D" is read
// ("2E3" -> 2000), reading stops at the first other character. A value out of range gives 0.
double val(const QString &text);
// Val of a text typed the Italian way: a decimal comma reads as the point ("2,5" -> 2.5).
double valComma(const QString &text);

// True when the text is an optionally signed number of digits with at most one decimal separator,
// '.' or ',' ("12", "-1,5", ".5"), with blanks around it: before it only those val passes over
// (blanks, tabs, line feeds), so that val (valComma) reads that very number. No thousands
// separators, no exponent.
bool isNumeric(const QString &text);

// True when the text is not empty and holds only the ASCII digits 0-9 (no blanks, no sign).
bool soloCifre(QStringView text);

// The text without the blanks (spaces only, not tabs) at both ends, as the runtime's Trim.
QString trim(const QString &text);

// The text cut to width, or filled with blanks on the right.
QString fixed(const QString &text, int width);

// 1-based substring that never fails: positions past the end give an empty or shorter text.
QString mid(const QString &text, int start, int length = -1);
QString left(const QString &text, int length);
QString right(const QString &text, int length);

// Rounds halves to the even digit (0.125 -> 0.12, 2.5 -> 2). The double is first taken as its
// 15-significant-digit decimal form, so 1.015 rounds as written (1.02), not as the binary
// 1.01499... would. Negative decimals count as 0; not-a-number and infinities come back unchanged.
double roundHalfEven(double value, int decimals = 0);

// The value is a whole number: finite, without a fraction (a quantity, a factor the clerk typed).
bool isWhole(double value);

// Whole-number conversions as the original runtime makes them (half-even). Where the runtime
// stops with an overflow these saturate at the type's limits; not-a-number gives 0.
qint32 cLng(double value);
qint16 cInt(double value);

// The value as a 4-byte float holds it, widened back.
double toSingle(double value);

// The runtime's Str: '.' decimal point, a leading blank for non-negative numbers, no zero before
// the point (" .5", "-.5"), 15 significant digits, exponent form "1E+15" from 1e15 and below 1e-4.
QString str(double value);

} // namespace vb
