#include "platform/vb/decimaltext.h"

#include <cmath>

namespace vb {

DecimalText DecimalText::fromDouble(double value)
{
    DecimalText d;
    // Zero keeps the default digits "0" and no sign, so minus zero becomes plain zero.
    if (!std::isfinite(value) || value == 0.0)
        return d;
    d.negative = value < 0;
    // "d.dddddddddddddde+XX": 15 significant digits and the exponent of the first one.
    const QByteArray text = QByteArray::number(std::fabs(value), 'e', 14);
    const qsizetype e = text.indexOf('e');
    QByteArray mantissa = text.left(e);
    mantissa.remove(1, 1); // the point
    const int exponent = text.mid(e + 1).toInt();
    d.digits = mantissa;
    // The point stood after the first of 15 digits: 2.675 becomes 267500000000000 with scale 14.
    // For 1e20 the scale would be -6, so six zeros are appended and it becomes 0.
    d.scale = 14 - exponent;
    if (d.scale < 0) {
        d.digits.append(QByteArray(-d.scale, '0'));
        d.scale = 0;
    }
    return d;
}

DecimalText DecimalText::fromScaled(qint64 value, int scale)
{
    DecimalText d;
    d.negative = value < 0;
    // Unsigned magnitude so that the lowest 64-bit value does not overflow.
    const quint64 magnitude = d.negative ? quint64(0) - quint64(value) : quint64(value);
    d.digits = QByteArray::number(magnitude);
    d.scale = qMax(0, scale);
    return d;
}

std::optional<DecimalText> DecimalText::fromItalian(QStringView text)
{
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    const auto digitsAt = [&t](qsizetype from) {
        qsizetype end = from;
        while (end < t.size() && t[end] >= u'0' && t[end] <= u'9')
            ++end;
        return end - from;
    };
    DecimalText d;
    // The default "0" must go, or the check for empty digits at the end would never catch a text
    // without digits.
    d.digits.clear();
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        d.negative = t[i++] == u'-';
    qsizetype run = digitsAt(i);
    d.digits += t.mid(i, run).toLatin1();
    i += run;
    // Thousands groups: one to three digits first, then threes only.
    if (i < t.size() && t[i] == u'.') {
        if (run == 0 || run > 3)
            return std::nullopt;
        while (i < t.size() && t[i] == u'.') {
            // Exactly three digits must follow each point: "2.5" has one and "1.2345" has four, so
            // both are refused.
            if (digitsAt(i + 1) != 3)
                return std::nullopt;
            d.digits += t.mid(i + 1, 3).toLatin1();
            i += 4;
        }
    }
    if (i < t.size() && t[i] == u',') {
        run = digitsAt(++i);
        d.digits += t.mid(i, run).toLatin1();
        d.scale = int(run);
        i += run;
    }
    // Refuses leftover characters, and a lone sign or comma.
    if (i != t.size() || d.digits.isEmpty())
        return std::nullopt;
    return d;
}

DecimalText DecimalText::rounded(int decimals, Halves halves) const
{
    DecimalText r = *this;
    decimals = qMax(0, decimals);
    if (r.scale <= decimals) {
        r.digits.append(QByteArray(decimals - r.scale, '0'));
        r.scale = decimals;
        return r;
    }
    const int cut = r.scale - decimals;
    // Leaves at least one digit to keep, which kept.back() needs. Digits "40" with scale 4,
    // rounded to 0 places, become "00040": "0" is kept and "0040" dropped.
    if (r.digits.size() < cut + 1)
        r.digits.prepend(QByteArray(cut + 1 - r.digits.size(), '0'));
    QByteArray kept = r.digits.left(r.digits.size() - cut);
    const QByteArray dropped = r.digits.mid(r.digits.size() - cut);
    const char first = dropped.at(0);
    bool beyondHalf = false;
    for (qsizetype i = 1; i < dropped.size(); ++i)
        beyondHalf = beyondHalf || dropped.at(i) != '0';
    // Decides only an exact tie under ToEven: 1.00015 to 4 places keeps 10001, which is odd, and
    // goes up to 10002.
    const bool lastOdd = (kept.back() - '0') % 2 == 1;
    const bool up =
        first > '5' || (first == '5' && (beyondHalf || halves == Halves::AwayFromZero || lastOdd));
    if (up) {
        // The carry turns nines into zeros and may add a digit: 9.995 to 2 places, halves away
        // from zero, goes from 999 to 1000, which is 10.00.
        qsizetype i = kept.size() - 1;
        while (i >= 0 && kept[i] == '9')
            kept[i--] = '0';
        if (i < 0)
            kept.prepend('1');
        else
            ++kept[i];
    }
    // The sign stays even when the digits are now all zeros, so code that writes a minus checks
    // isZero() too.
    r.digits = kept;
    r.scale = decimals;
    return r;
}

QByteArray DecimalText::integerDigits() const
{
    QByteArray whole = digits.size() > scale ? digits.left(digits.size() - scale) : QByteArray();
    qsizetype zeros = 0;
    while (zeros < whole.size() && whole.at(zeros) == '0')
        ++zeros;
    return whole.mid(zeros);
}

QByteArray DecimalText::fractionDigits() const
{
    if (digits.size() >= scale)
        return digits.right(scale);
    // Puts back the zeros between the point and the first digit: "40" with scale 4 gives "0040".
    return QByteArray(scale - digits.size(), '0') + digits;
}

bool DecimalText::isZero() const
{
    for (char c : digits) {
        if (c != '0')
            return false;
    }
    return true;
}

double DecimalText::toDouble() const
{
    // Returns early so that a negative value rounded to nothing does not come out as minus zero.
    if (isZero())
        return 0.0;
    QByteArray whole = integerDigits();
    QByteArray text = (negative ? "-" : "") + (whole.isEmpty() ? QByteArray("0") : whole);
    if (scale > 0)
        text += '.' + fractionDigits();
    // QByteArray::toDouble reads the C locale and rounds to the nearest double.
    return text.toDouble();
}

} // namespace vb
