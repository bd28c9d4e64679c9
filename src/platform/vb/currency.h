#pragma once

#include "platform/vb/decimaltext.h"

#include <compare>
#include <optional>
#include <QString>

// An exact amount of money: a 64-bit count of ten-thousandths, as the runtime's Currency.
// Results outside the 64-bit range saturate at its limits.
class Currency
{
public:
    static constexpr qint64 Scale = 10000;

    constexpr Currency() = default;

    // From a double rounded half-even to 4 decimals (its 15-digit decimal form, so 0.00005 -> 0.0000
    // and 1.00015 -> 1.0002).
    static Currency fromDouble(double value);
    // From a whole number of ten-thousandths.
    static constexpr Currency fromRaw(qint64 units) { return Currency(units); }
    // From an integer that carries `decimals` implied decimals (prices in files: 4 or 3);
    // more than 4 decimals round half-even.
    static Currency fromScaled(qint64 value, int decimals);
    // An amount written the Italian way (vb::DecimalText::fromItalian), the euro sign before or
    // after it ("2,50 €", "€ 1.234,50"), its digits read exactly; `impliedDecimals` more of them
    // are decimals ("250" with 2 is 2,50). More than 4 decimals round half-even. Nothing when
    // the text is no such amount or the amount is beyond the range.
    static std::optional<Currency> fromItalian(QStringView text, int impliedDecimals = 0);

    constexpr qint64 raw() const { return m_units; }
    double toDouble() const;
    vb::DecimalText toDecimal() const { return vb::DecimalText::fromScaled(m_units, 4); }

    // Rounded half-even to 0..4 decimals.
    Currency roundTo(int decimals) const;

    // The amount through a format mask of vb::format ("#,###,##0.00").
    QString format(const QString &mask) const;

    Currency operator+(Currency other) const;
    Currency operator-(Currency other) const;
    Currency operator-() const;
    Currency &operator+=(Currency other) { return *this = *this + other; }
    Currency &operator-=(Currency other) { return *this = *this - other; }
    Currency operator*(qint64 factor) const;
    // Rounded half-even to 4 decimals; the factor counts as its 15-digit decimal form (1.22 as 1.22).
    Currency operator*(double factor) const { return times(factor, 4); }
    // The same product rounded half-even once, straight to 0..4 decimals (no rounding to 4 first).
    Currency times(double factor, int decimals) const;

    constexpr auto operator<=>(const Currency &) const = default;

private:
    constexpr explicit Currency(qint64 units) : m_units(units) {}
    qint64 m_units = 0;
};
