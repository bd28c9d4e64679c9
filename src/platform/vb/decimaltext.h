#pragma once

#include <optional>
#include <QByteArray>
#include <QStringView>
#include <QtGlobal>

namespace vb {

// A number held as decimal digits: |value| = digits / 10^scale. Rounding works on these digits, so
// 0.125 and 2.675 round as written, not as their binary neighbours.
struct DecimalText
{
    enum class Halves
    {
        ToEven,
        AwayFromZero
    };

    bool negative = false;
    QByteArray digits = "0"; // ASCII digits, no sign
    int scale = 0;           // digits after the decimal point

    // The double's shortest faithful form with 15 significant digits, as the runtime shows doubles.
    // Not-a-number and infinities give 0.
    static DecimalText fromDouble(double value);
    // value / 10^scale exactly.
    static DecimalText fromScaled(qint64 value, int scale);
    // A number written the Italian way, as the whole text: blanks around, a sign, the digits
    // grouped by "." in threes ("1.234.567") or not grouped, then "," and the decimals
    // ("1.234,50", ",5", "3,"). Nothing for any other text ("2.5", "1.2345", "3 pezzi", "abc",
    // ""): a number is never read as another one.
    static std::optional<DecimalText> fromItalian(QStringView text);

    // Rounded to exactly `decimals` digits after the point (decimals >= 0).
    DecimalText rounded(int decimals, Halves halves) const;

    QByteArray integerDigits() const;  // without leading zeros; empty when the whole part is 0
    QByteArray fractionDigits() const; // exactly `scale` digits
    bool isZero() const;
    double toDouble() const;
};

} // namespace vb
