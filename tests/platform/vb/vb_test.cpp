/*
 * Checks small conversions between numbers and text, with tables of inputs and expected results
 * for most of them. Odd input gives a plain result instead of an error: text without a number
 * reads as 0, cuts beyond the end of a text give what is there, and whole-number conversions stop
 * at the limits of their type. val knows only the decimal point, valComma takes the comma as well,
 * and isNumeric accepts only text whose outer blanks leave the valComma result unchanged. Rounding
 * works on the decimal form of a number, with halves to the even digit.
 */
#include "platform/vb/fixedtext.h"
#include "platform/vb/vb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct ValCase
{
    const char *text;
    double expected;
};

// Blanks, tabs and line feeds are skipped even inside the number, so "1 2 3" is 123 and "12E+ 2"
// is 1200. Reading stops at the first character that does not fit, which is why "1,5" gives 1 and
// "+-1" gives 0. E and D both start an exponent, but without digits after it the letter is
// ignored. A number too large for a double gives 0.
TEST(Val, ReadsTheLeadingNumber)
{
    const ValCase cases[] = {
        {"3", 3},         {" 2", 2},      {"", 0},         {"abc", 0},     {"12abc", 12},    {"000012", 12},
        {"1.5", 1.5},     {"1,5", 1},     {"1.2.3", 1.2},  {".5", 0.5},    {"-3.25", -3.25}, {"+7", 7},
        {" - 5", -5},     {"1 2 3", 123}, {"\t4\n2", 42},  {"-", 0},       {".", 0},         {"-.", 0},
        {"+-1", 0},       {"2E3", 2000},  {"2e-1", 0.2},   {"1.5D2", 150}, {"3E", 3},        {"3Ex", 3},
        {"12E+ 2", 1200}, {"1E999", 0},   {"  0012 ", 12}, {"7,9", 7},     {"x12", 0},       {"0.1", 0.1},
    };
    for (const ValCase &c : cases)
        EXPECT_DOUBLE_EQ(vb::val(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(Val, KeepsLongDigitRunsExact)
{
    EXPECT_EQ(vb::val(QStringLiteral("8001234567890")), 8001234567890.0);
    EXPECT_EQ(vb::val(QStringLiteral("0.3")), 0.3); // the nearest double, not 3 * 0.1
    // Past 15 digits a whole number is read as a decimal one: the nearest double.
    EXPECT_EQ(vb::val(QStringLiteral("999999999999999")), 999999999999999.0);
    EXPECT_EQ(vb::val(QStringLiteral("12345678901234567890")), 12345678901234567890.0);
    // 2 to the power 53 plus 1 has no double of its own. It lies halfway between two of them, and
    // the even one, ending in 992, is taken.
    EXPECT_EQ(vb::val(QStringLiteral(" 9007199254740993 ")), 9007199254740992.0);
    // Minus zero compares equal to zero, so only its sign bit can tell that the minus was kept.
    EXPECT_TRUE(std::signbit(vb::val(QStringLiteral("-0"))));
}

TEST(Val, CommaReadsAsTheDecimalPointForItalianText)
{
    // Text after the number is ignored, as val does, and a point still works as the decimal sign.
    EXPECT_EQ(vb::valComma(QStringLiteral("2,5")), 2.5);
    EXPECT_EQ(vb::valComma(QStringLiteral(" 12,75 kg")), 12.75);
    EXPECT_EQ(vb::valComma(QStringLiteral("3.5")), 3.5);
    EXPECT_EQ(vb::valComma(QStringLiteral("x")), 0.0);
}

// A number with blanks around it, as val reads it: before it only what val passes over (blanks,
// tabs, line feeds), after it any blank. A text it takes reads, by val, as that very number.
TEST(IsNumeric, ANumberAsValReadsIt)
{
    // Stricter than val in places: "1 2" and "1e3" are refused although val reads 12 and 1000 from
    // them. A no-break space may follow the number but not lead it, because val does not pass over
    // it and would find no number.
    const struct
    {
        const char *text;
        bool expected;
    } cases[] = {
        {"12", true},        {" 12 ", true},       {"-1,5", true},       {"+1.5", true},
        {".5", true},        {"5,", true},         {"", false},          {"  ", false},
        {"-", false},        {",", false},         {"1.234,5", false},   {"12a", false},
        {"1 2", false},      {"1e3", false},       {"--1", false},       {"\t12\t", true},
        {"\n12", true},      {"12\u00a0", true},   {"12\u2007", true},   {"12\r", true},
        {"\u00a012", false}, {"\u200712", false},  {" \u00a012", false}, {"\r12", false},
        {"\u202f12", false}, {"-\u00a012", false}, {"\u00a0", false},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(vb::isNumeric(text), c.expected) << c.text;
        if (c.expected) {
            // trimmed drops every kind of blank at both ends, so equal results show that the
            // blanks in an accepted text did not change its number.
            EXPECT_EQ(vb::valComma(text), vb::valComma(text.trimmed())) << c.text;
        }
    }
}

// An empty text does not count as digits, and neither a sign, a point nor a blank at either end is
// let through.
TEST(SoloCifre, AsciiDigitsOnly)
{
    const struct
    {
        const char *text;
        bool expected;
    } cases[] = {
        {"0123", true},
        {"", false},
        {" 12", false},
        {"12 ", false},
        {"-1", false},
        {"1.5", false},
        // Other scripts' digits are digits to Unicode, not to the files the shop reads.
        {"\u0661\u0662", false},
        {"\uff11", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vb::soloCifre(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// fixed fills with blanks on the right or cuts to the width. Positions in mid count from 1, so mid
// of "abcdef" from 2 for 3 is "bcd".
TEST(Texts, FixedMidLeftRightNeverFail)
{
    EXPECT_EQ(vb::fixed(QStringLiteral("abc"), 5), QStringLiteral("abc  "));
    EXPECT_EQ(vb::fixed(QStringLiteral("abcdef"), 4), QStringLiteral("abcd"));
    EXPECT_EQ(vb::fixed(QStringLiteral("abc"), 0), QString());
    EXPECT_EQ(vb::fixed(QString(), 3), QStringLiteral("   "));

    const QString t = QStringLiteral("abcdef");
    EXPECT_EQ(vb::mid(t, 2, 3), QStringLiteral("bcd"));
    EXPECT_EQ(vb::mid(t, 4), QStringLiteral("def"));
    EXPECT_EQ(vb::mid(t, 5, 10), QStringLiteral("ef"));
    EXPECT_EQ(vb::mid(t, 7, 2), QString());
    EXPECT_EQ(vb::mid(t, 40), QString());
    // A start of 0 gives the same as a start of 1, and a negative length for left gives an empty
    // text.
    EXPECT_EQ(vb::mid(t, 0, 2), QStringLiteral("ab"));
    EXPECT_EQ(vb::left(t, 2), QStringLiteral("ab"));
    EXPECT_EQ(vb::left(t, 10), t);
    EXPECT_EQ(vb::left(t, -1), QString());
    EXPECT_EQ(vb::right(t, 2), QStringLiteral("ef"));
    EXPECT_EQ(vb::right(t, 10), t);
    EXPECT_EQ(vb::right(t, 0), QString());
}

// Before the first store the text is empty rather than ten blanks. Each store then replaces the
// whole content: "PDT" gets seven blanks, and twelve letters lose the last two.
TEST(FixedText, HoldsNothingUntilStoredThenItsWidth)
{
    FixedText<10> tipo;
    EXPECT_EQ(tipo.text().size(), 0);
    tipo = QStringLiteral("PDT");
    EXPECT_EQ(tipo.text(), QStringLiteral("PDT       "));
    tipo = QStringLiteral("ABCDEFGHIJKL");
    EXPECT_EQ(tipo.text(), QStringLiteral("ABCDEFGHIJ"));
}

struct RoundCase
{
    double value;
    int decimals;
    double expected;
};

// At two decimals 0.125 goes down to 0.12 and 0.375 up to 0.38, since 2 and 8 are even, while
// 0.1251 is past the half and goes up. Negative decimals count as none. A number with fewer
// decimals than asked for comes back unchanged, and the comparison is exact, so the result must be
// the very double of the expected decimal.
TEST(RoundHalfEven, HalvesGoToTheEvenDigitOfTheDecimalForm)
{
    const RoundCase cases[] = {
        {0.125, 2, 0.12},
        {0.375, 2, 0.38},
        {2.5, 0, 2},
        {3.5, 0, 4},
        {-2.5, 0, -2},
        {-0.125, 2, -0.12},
        {0.5, 0, 0},
        {1.5, 0, 2},
        {1.005, 2, 1.0},
        {1.015, 2, 1.02},
        {2.675, 2, 2.68},
        {0.126, 2, 0.13},
        {0.1251, 2, 0.13},
        {9.995, 2, 10.0},
        {0.004, 2, 0},
        {123.456, 5, 123.456},
        {1e20, 2, 1e20},
        {0.05, 1, 0},
        {0.15, 1, 0.2},
        {2.5, -1, 2},
        // A product computed in binary rounds as its decimal form: 3 x 1.005 = 3.015.
        {3 * 1.005, 2, 3.02},
    };
    for (const RoundCase &c : cases)
        EXPECT_EQ(vb::roundHalfEven(c.value, c.decimals), c.expected) << c.value << " @" << c.decimals;
}

// There is no tolerance: a fraction of 1e-9 is enough to fail. Infinities and NaN are not whole
// either.
TEST(WholeNumbers, IsWholeOnlyForFiniteNumbersWithoutAFraction)
{
    for (const double whole : {0.0, -0.0, 3.0, -3.0, 99999.0, 1e15})
        EXPECT_TRUE(vb::isWhole(whole)) << whole;
    for (const double broken : {0.5, -2.5, 1e-9, 99999.000001, std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_FALSE(vb::isWhole(broken)) << broken;
}

// cLng gives 32 bits and cInt 16, so 40000 stays as it is in the first and stops at 32767 in the
// second. NaN becomes 0 in both.
TEST(WholeNumbers, CLngAndCIntRoundHalfEvenAndSaturate)
{
    const struct
    {
        double value;
        qint32 lng;
        qint16 integer;
    } cases[] = {
        {2.5, 2, 2},
        {3.5, 4, 4},
        {-2.5, -2, -2},
        {2.4999, 2, 2},
        {-0.5, 0, 0},
        {32767.4, 32767, 32767},
        {40000, 40000, 32767},
        {-40000, -40000, -32768},
        {3e10, std::numeric_limits<qint32>::max(), 32767},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(vb::cLng(c.value), c.lng) << c.value;
        EXPECT_EQ(vb::cInt(c.value), c.integer) << c.value;
    }
}

TEST(ToSingle, HoldsTheFloatValue)
{
    EXPECT_EQ(vb::toSingle(0.1), double(0.1f));
    EXPECT_NE(vb::toSingle(0.1), 0.1);
    // A float has 24 significant bits, so 2 to the power 24 plus 1 cannot be held and falls back
    // to 16777216. 2.5 fits exactly and is not changed.
    EXPECT_EQ(vb::toSingle(16777217.0), 16777216.0);
    EXPECT_EQ(vb::toSingle(2.5), 2.5);
}

// The first place belongs to the sign, a blank for zero and above, and minus zero counts as zero.
// 15 digits are still written out, but 1e15 needs 16 and changes to an exponent of two digits; at
// the small end 0.0001 stays plain and 1e-5 does not. The sum 0.1 + 0.2 shows .3 because only 15
// significant digits are kept.
TEST(Str, LeadingBlankPointAndNoLeadingZero)
{
    const struct
    {
        double value;
        const char *expected;
    } cases[] = {
        {5, " 5"},
        {-5, "-5"},
        {0, " 0"},
        {-0.0, " 0"},
        {0.5, " .5"},
        {-0.5, "-.5"},
        {12.25, " 12.25"},
        {1e15, " 1E+15"},
        {1e-5, " 1E-05"},
        {0.0001, " .0001"},
        {123456789012345.0, " 123456789012345"},
        {0.1 + 0.2, " .3"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vb::str(c.value), QString::fromUtf8(c.expected)) << c.value;
}

} // namespace
