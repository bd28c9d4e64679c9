/*
 * Checks a money type that keeps an amount as a 64-bit count of ten-thousandths, so 1.5 has the
 * raw value 15000. Amounts come in from doubles, scaled integers or Italian text, pass through
 * sums, products and rounding, and leave as raw counts, doubles or masked text. Conversions,
 * products and roundTo take an exact half to the even digit, while format takes it away from zero.
 * Numbers too large for the count stop at its limit, but text that is too large is refused.
 */
#include "platform/vb/currency.h"
#include "platform/vb/decimaltext.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

// Halves are judged on the decimal form of the double: 0.00005 is half a unit and goes to 0,
// 0.00015 is one and a half and goes to 2. 1e30 stops at the largest count, and NaN becomes 0.
TEST(Currency, FromDoubleRoundsHalfEvenToFourDecimals)
{
    const struct
    {
        double value;
        qint64 raw;
    } cases[] = {
        {1.5, 15000},
        {0.00005, 0},
        {0.00015, 2},
        {1.00015, 10002},
        {-0.00015, -2},
        {2.675, 26750},
        {0.1, 1000},
        {-12.34567, -123457},
        {0, 0},
        {1e30, std::numeric_limits<qint64>::max()},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Currency::fromDouble(c.value).raw(), c.raw) << c.value;
}

// A price stored as a single, read back as a double, rounds as its 15-digit decimal form does, on
// either side of each ten-thousandth and of each half of one.
TEST(Currency, FromDoubleOfSinglesRoundsAsTheirDecimalForm)
{
    // Walks from -200 to just under 100000 in money, finely up to 200 and coarsely after it.
    // Neither step is a multiple of ten, so the last digits keep changing.
    for (qint64 units = -2000000; units <= 999999999; units += units < 2000000 ? 331 : 999983) {
        // Fractions of one unit: 0.5 is the half itself, 0.4999 and 0.5001 lie just beside it,
        // where a wrong rounding would show first.
        for (const double offset : {0.0, 0.2, 0.26, 0.4999, 0.5, 0.5001}) {
            const double value = (double(units) + offset) / 10000;
            // Each value is tried as it is and after a trip through float, which keeps only about
            // seven significant digits and so moves it off its round decimal form.
            for (const double v : {value, double(float(value))}) {
                const vb::DecimalText d =
                    vb::DecimalText::fromDouble(v).rounded(4, vb::DecimalText::Halves::ToEven);
                // Rounded to four places, the digits read as a count of ten-thousandths. The sign
                // is kept apart in negative, and an empty digit string stands for zero.
                const qint64 raw = d.digits.isEmpty() ? 0 : d.digits.toLongLong();
                ASSERT_EQ(Currency::fromDouble(v).raw(), d.negative ? -raw : raw) << v;
            }
        }
    }
}

TEST(Currency, FromFileIntegersScaledBy10000Or1000)
{
    // The second argument tells how many of the integer's digits are decimals. With 3 the number
    // is multiplied by ten to reach four, with 5 it is divided by ten, so 125 gives 12.5 and then
    // the even 12. The largest integer times ten would overflow and stays at the limit.
    EXPECT_EQ(Currency::fromScaled(12345, 4).raw(), 12345);  // 1,2345
    EXPECT_EQ(Currency::fromScaled(12345, 3).raw(), 123450); // 12,345
    EXPECT_EQ(Currency::fromScaled(-7, 3).raw(), -70);
    EXPECT_EQ(Currency::fromScaled(5, 0).raw(), 50000);
    EXPECT_EQ(Currency::fromScaled(125, 5).raw(), 12); // 0,00125 -> 0,0012
    EXPECT_EQ(Currency::fromScaled(135, 5).raw(), 14); // 0,00135 -> 0,0014
    EXPECT_EQ(Currency::fromScaled(std::numeric_limits<qint64>::max(), 3).raw(),
              std::numeric_limits<qint64>::max());
}

// Amounts as an Italian writes them, read digit by digit; anything that could be read as another
// number ("2.50" as 250 or 2,50) is no amount.
TEST(Currency, FromItalianTextExactlyOrNothing)
{
    const struct
    {
        const char *text;
        // Decimals the text leaves out. The number is divided by that power of ten even when it
        // has a comma of its own: "1,5" with 2 is 0.015, raw 150.
        int implied;
        // No value means that the text must be refused.
        std::optional<qint64> raw;
    } cases[] = {
        {"2,50 €", 0, 25000},
        {"€ 2,50", 0, 25000},
        {"€2,5", 0, 25000},
        {"1.234,50", 0, 12345000},
        {" 1.234.567,8912 ", 0, 12345678912},
        {"1.000", 0, 10000000},
        {"-4,5", 0, -45000},
        {"+3", 0, 30000},
        {",5", 0, 5000},
        {"3,", 0, 30000},
        {"0,00", 0, 0},
        {"0,123456", 0, 1235}, // 0,12346 -> 0,1235
        {"0,00005", 0, 0},     // a half: to the even 0,0000
        {"12345", 2, 1234500}, // a list's 123,45 without its comma
        {"1,5", 2, 150},       // 0,015
        {"922.337.203.685.477,5807", 0, std::numeric_limits<qint64>::max()},
        {"922.337.203.685.477,5808", 0, std::nullopt},
        {"2.50", 0, std::nullopt},
        {"1.2345", 0, std::nullopt},
        {"12.34.567", 0, std::nullopt},
        {"1234.567", 0, std::nullopt},
        {".5", 0, std::nullopt},
        {"1,234,5", 0, std::nullopt},
        {"2,50 € €", 0, std::nullopt},
        {"€", 0, std::nullopt},
        {"2,50 EUR", 0, std::nullopt},
        {"3 pezzi", 0, std::nullopt},
        {"1 000", 0, std::nullopt},
        {"abc", 0, std::nullopt},
        {"", 0, std::nullopt},
        {"-", 0, std::nullopt},
        {"1e3", 0, std::nullopt},
        {"\u0663", 0, std::nullopt}, // an Arabic-Indic three
    };
    for (const auto &c : cases) {
        const std::optional<Currency> a = Currency::fromItalian(QString::fromUtf8(c.text), c.implied);
        // Compares optionals of the raw count, so a refused text matches nullopt without an empty
        // result being dereferenced.
        EXPECT_EQ(a ? std::optional<qint64>(a->raw()) : std::nullopt, c.raw) << c.text;
    }
    // The same digits as a plain number: "1.000" is a thousand, "1,000" one.
    EXPECT_EQ(vb::DecimalText::fromItalian(u"1.000")->toDouble(), 1000.0);
    EXPECT_EQ(vb::DecimalText::fromItalian(u"1,000")->toDouble(), 1.0);
    EXPECT_EQ(vb::DecimalText::fromItalian(u"-12.345.678,25")->toDouble(), -12345678.25);
    // The euro sign is accepted by Currency::fromItalian only; the plain number reader refuses it.
    EXPECT_FALSE(vb::DecimalText::fromItalian(u"2,50 €"));
}

TEST(Currency, SumsAreExactWhereDoublesDrift)
{
    Currency total;
    double drifting = 0;
    // Each 0.1 enters as exactly 1000 units, so ten of them make 10000. The double sum carries the
    // binary error of 0.1 along and ends just short of 1.
    for (int i = 0; i < 10; ++i) {
        total += Currency::fromDouble(0.1);
        drifting += 0.1;
    }
    EXPECT_EQ(total, Currency::fromRaw(10000));
    EXPECT_NE(drifting, 1.0);
    EXPECT_EQ(total.toDouble(), 1.0);
    EXPECT_EQ((Currency::fromRaw(5) - Currency::fromRaw(8)).raw(), -3);
    EXPECT_EQ((-Currency::fromRaw(5)).raw(), -5);
    Currency c = Currency::fromRaw(100);
    c -= Currency::fromRaw(30);
    EXPECT_EQ(c.raw(), 70);
}

// The factor counts as the decimal number it is written as, and the product is rounded once: 12345
// units x 0.5 = 6172.5, which goes to the even 6172. A product beyond the range stops at the
// largest count.
TEST(Currency, MultiplicationRoundsHalfEvenToFourDecimals)
{
    const struct
    {
        qint64 raw;
        double factor;
        qint64 expected;
    } cases[] = {
        {10050, 3, 30150},    // 1,005 x 3 = 3,015 exactly
        {12345, 0.5, 6172},   // 0,61725 -> 0,6172
        {12355, 0.5, 6178},   // 0,61775 -> 0,6178
        {10000, 1.22, 12200}, // 1,22 taken as written
        {33333, 1.1, 36666},  // 3,66663
        {-12345, 0.5, -6172},
        {10000, 1e-10, 0},
        {std::numeric_limits<qint64>::max(), 2.0, std::numeric_limits<qint64>::max()},
    };
    for (const auto &c : cases)
        EXPECT_EQ((Currency::fromRaw(c.raw) * c.factor).raw(), c.expected) << c.raw << " x " << c.factor;
    // The cast passes a whole-number factor; 1,2345 x 3 = 3,7035 fits in four decimals, so nothing
    // is rounded.
    EXPECT_EQ((Currency::fromRaw(12345) * qint64(3)).raw(), 37035);
}

// The result stays in ten-thousandths whatever the number of decimals: 1250 is 0,125, which at two
// decimals becomes 0,12, raw 1200. One unit more, 1251, is past the half and gives 1300. Negative
// decimals count as none, so 12345 at -1 is 10000.
TEST(Currency, RoundToAndComparisons)
{
    const struct
    {
        qint64 raw;
        int decimals;
        qint64 expected;
    } cases[] = {
        {1250, 2, 1200},   {3750, 2, 3800},   {-1250, 2, -1200}, {1251, 2, 1300},   {25000, 0, 20000},
        {35000, 0, 40000}, {12345, 4, 12345}, {12345, 3, 12340}, {12355, 3, 12360}, {12345, -1, 10000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Currency::fromRaw(c.raw).roundTo(c.decimals).raw(), c.expected)
            << c.raw << " @" << c.decimals;
    EXPECT_LT(Currency::fromRaw(1), Currency::fromRaw(2));
    EXPECT_GT(Currency::fromRaw(0), Currency::fromRaw(-1));
    EXPECT_EQ(Currency::fromDouble(1.5), Currency::fromScaled(15, 1));
}

TEST(Currency, FormatsItsExactDigits)
{
    // The mask writes the point for decimals and the comma for groups; the text has them the
    // Italian way round.
    EXPECT_EQ(Currency::fromRaw(12345678901234).format(QStringLiteral("#,###,##0.00")),
              QStringLiteral("1.234.567.890,12"));
    // 1,2345 is a half at three decimals and goes away from zero to 1,235, where roundTo would
    // give 1,234. The next line shows the same for a negative: -0,0050 becomes -0,01.
    EXPECT_EQ(Currency::fromRaw(12345).format(QStringLiteral("###,##0.000")), QStringLiteral("1,235"));
    EXPECT_EQ(Currency::fromRaw(-50).format(QStringLiteral("#,###,##0.00")), QStringLiteral("-0,01"));
    EXPECT_EQ(Currency::fromRaw(0).format(QStringLiteral("###,###,###")), QString());
    // Digits beyond the 15 of a double stay exact.
    EXPECT_EQ(Currency::fromRaw(9223372036854775807).format(QStringLiteral("0.0000")),
              QStringLiteral("922337203685477,5807"));
}

} // namespace
