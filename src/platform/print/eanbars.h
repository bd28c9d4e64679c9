#pragma once

#include <QList>
#include <QRectF>
#include <QString>

// EAN-13 and EAN-8 bar patterns, for drawing the strings of the "Code EAN13" barcode font as real
// bars. The font draws one character per digit: set A (odd parity, "A"-"J"), set B (even parity,
// "K"-"T") and set C (right half, "a"-"j"), plus "*" centre guard, "+" end guard and ":" EAN-8 start.
namespace eanbars {

// Sets of digits 2 to 7 of an EAN-13 ("A" odd, "B" even) chosen by its first digit; empty for a
// value outside 0-9.
QString leftParity(int firstDigit);

// One barcode ready to draw.
struct Pattern
{
    QString digits;    // the human-readable digits: 13 (EAN-13) or 8 (EAN-8)
    QString modules;   // '1' bar, '0' space: 95 (EAN-13) or 67 (EAN-8) modules, guards included
    QList<bool> guard; // per module: part of a guard bar (drawn longer)

    bool isValid() const { return !modules.isEmpty(); }
    bool isEan8() const { return digits.size() == 8; }
};

// The pattern that a "Code EAN13" font string draws (as ean13/ean8 build it); invalid when
// the text is not such a string. Each character draws its own set, as the font would.
Pattern fromFontText(const QString &text);

// A bar: a run of dark modules.
struct Bar
{
    int x = 0;     // first module, from the left end of the start guard
    int width = 0; // in modules
    bool guard = false;
    bool operator==(const Bar &) const = default;
};

QList<Bar> bars(const Pattern &pattern);

// Where a barcode's parts go, from the top-left corner of its character box: a quiet zone of
// seven modules (where an EAN-13 shows its first digit), then the bars; the digits stand under
// the bars, which the guard bars reach down into.
struct Layout
{
    QList<QRectF> bars;
    QList<QRectF> digitBoxes; // one per human-readable digit
    QString digitTexts;       // the digit of each box
    QSizeF size;
};

inline constexpr int quietModules = 7;

Layout layout(const Pattern &pattern, double module, double height);

} // namespace eanbars
