#include "platform/vb/currency.h"

#include "platform/vb/format.h"

#include <cmath>
#include <limits>

namespace {

using Wide = __int128;

qint64 saturate(Wide value)
{
    if (value > Wide(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    if (value < Wide(std::numeric_limits<qint64>::min()))
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

Wide powerOfTen(int exponent)
{
    Wide p = 1;
    for (int i = 0; i < exponent; ++i)
        p *= 10;
    return p;
}

// numerator / divisor (divisor > 0) with halves to the even quotient.
Wide divideHalfEven(Wide numerator, Wide divisor)
{
    Wide quotient = numerator / divisor;
    const Wide remainder = numerator % divisor;
    const Wide twice = 2 * (remainder < 0 ? -remainder : remainder);
    if (twice > divisor || (twice == divisor && quotient % 2 != 0))
        quotient += numerator < 0 ? -1 : 1;
    return quotient;
}

// Exact digits of at most 36 places, so that products stay within 128 bits.
bool toWide(const QByteArray &digits, Wide &out)
{
    if (digits.size() > 36)
        return false;
    out = 0;
    for (char c : digits)
        out = out * 10 + (c - '0');
    return true;
}

} // namespace

Currency Currency::fromDouble(double value)
{
    if (std::isnan(value))
        return Currency();
    if (std::isinf(value))
        return Currency(value > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min());
    // Below 1e5 the decimal form (15 significant digits) lies within 5e-7 of a ten-thousandth of the
    // value, and the product within 1e-7 of it: an amount within a quarter of a ten-thousandth of a
    // whole one (a single's price among them) is far from any half, and its decimal form rounds to
    // that ten-thousandth.
    if (std::fabs(value) < 1e5) {
        const double units = value * double(Scale);
        const double nearest = std::nearbyint(units);
        if (std::fabs(units - nearest) < 0.25)
            return Currency(qint64(nearest));
    }
    const vb::DecimalText d = vb::DecimalText::fromDouble(value).rounded(4, vb::DecimalText::Halves::ToEven);
    Wide units = 0;
    if (!toWide(d.digits, units))
        return Currency(value > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min());
    return Currency(saturate(d.negative ? -units : units));
}

Currency Currency::fromScaled(qint64 value, int decimals)
{
    if (decimals <= 4)
        return Currency(saturate(Wide(value) * powerOfTen(4 - decimals)));
    if (decimals > 30)
        return Currency();
    return Currency(saturate(divideHalfEven(value, powerOfTen(decimals - 4))));
}

std::optional<Currency> Currency::fromItalian(QStringView text, int impliedDecimals)
{
    QStringView t = text.trimmed();
    const QChar euro(0x20AC);
    if (t.startsWith(euro))
        t = t.mid(1);
    else if (t.endsWith(euro))
        t.chop(1);
    const std::optional<vb::DecimalText> d = vb::DecimalText::fromItalian(t);
    if (!d)
        return std::nullopt;
    const int scale = d->scale + qMax(0, impliedDecimals);
    qsizetype zeros = 0;
    while (zeros < d->digits.size() && d->digits.at(zeros) == '0')
        ++zeros;
    // Thirty digits and the four places stay well within 128 bits.
    Wide digits = 0;
    if (scale > 30 || d->digits.size() - zeros > 30 || !toWide(d->digits.mid(zeros), digits))
        return std::nullopt;
    const Wide units =
        scale <= 4 ? digits * powerOfTen(4 - scale) : divideHalfEven(digits, powerOfTen(scale - 4));
    if (units > Wide(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return Currency(qint64(d->negative ? -units : units));
}

double Currency::toDouble() const
{
    // One correctly rounded division: the nearest double to the exact amount.
    return double(m_units) / double(Scale);
}

Currency Currency::roundTo(int decimals) const
{
    if (decimals >= 4)
        return *this;
    const Wide step = powerOfTen(4 - qMax(0, decimals));
    return Currency(saturate(divideHalfEven(m_units, step) * step));
}

QString Currency::format(const QString &mask) const
{
    return vb::formatDecimal(toDecimal(), mask);
}

Currency Currency::operator+(Currency other) const
{
    return Currency(saturate(Wide(m_units) + other.m_units));
}

Currency Currency::operator-(Currency other) const
{
    return Currency(saturate(Wide(m_units) - other.m_units));
}

Currency Currency::operator-() const
{
    return Currency(saturate(-Wide(m_units)));
}

Currency Currency::operator*(qint64 factor) const
{
    return Currency(saturate(Wide(m_units) * factor));
}

Currency Currency::times(double factor, int decimals) const
{
    decimals = qBound(0, decimals, 4);
    if (!std::isfinite(factor))
        return fromDouble(toDouble() * factor).roundTo(decimals);
    const Wide step = powerOfTen(4 - decimals);
    // A whole factor (quantities, packs) is its own decimal form.
    if (std::fabs(factor) < 1e15 && factor == std::trunc(factor))
        return Currency(saturate(divideHalfEven(Wide(m_units) * qint64(factor), step) * step));
    vb::DecimalText f = vb::DecimalText::fromDouble(factor);
    while (f.scale > 0 && f.digits.endsWith('0')) {
        f.digits.chop(1);
        --f.scale;
    }
    Wide mantissa = 0;
    // Beyond 18 digits or places the product could leave 128 bits; doubles do then.
    if (f.scale > 18 || f.digits.size() > 18 || !toWide(f.digits, mantissa))
        return fromDouble(toDouble() * factor).roundTo(decimals);
    if (f.negative)
        mantissa = -mantissa;
    return Currency(saturate(divideHalfEven(Wide(m_units) * mantissa, powerOfTen(f.scale) * step) * step));
}
