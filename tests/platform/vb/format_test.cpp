/*
 * Checks the masks that turn numbers and dates into Italian text, and the way back. In a number
 * mask 0 forces a digit and # shows one only where the number has it; the point marks the decimals
 * and the comma the groups, and the result swaps the two signs. Numbers are rounded on their
 * decimal form of 15 significant digits, with halves away from zero. numberText writes a number
 * without any mask, and unformat reads a masked amount back.
 */
#include "platform/vb/format.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase
{
    double value;
    const char *mask;
    const char *expected;
};

// The zeros of a mask set a least width, not a limit: 1234567 under six zeros keeps its seven
// digits, and the minus of -42 comes on top of the six. Rounding can carry into a new group, as
// 999.999 becomes 1.000,00. A mask of # alone shows nothing for 0.4, which rounds to zero, but 1
// for 0.5.
TEST(Format, MasksOfTheProgram)
{
    const FormatCase cases[] = {
        {1234567.891, "#,###,##0.00", "1.234.567,89"},
        {0, "#,###,##0.00", "0,00"},
        {0.5, "#,###,##0.00", "0,50"},
        {999.999, "#,###,##0.00", "1.000,00"},
        {-1234.5, "#,###,##0.00", "-1.234,50"},
        {12345678901.0, "#,###,##0.00", "12.345.678.901,00"},
        {1.2345, "###,##0.000", "1,235"},
        {123456.7, "###,##0.000", "123.456,700"},
        {8001234567890.0, "0000000000000", "8001234567890"},
        {80012345, "0000000000000", "0000080012345"},
        {42, "000000", "000042"},
        {1234567, "000000", "1234567"},
        {0, "###,###,###", ""},
        {0.4, "###,###,###", ""},
        {0.5, "###,###,###", "1"},
        {1234567, "###,###,###", "1.234.567"},
        {12.3456789, "###,##0.0000", "12,3457"},
        {5, "##0.00", "5,00"},
        {0.125, "0.00", "0,13"},
        {7, "#0", "7"},
        {0, "#0", "0"},
        {3, "00", "03"},
        {123, "00", "123"},
        {12, "0000", "0012"},
        {-42, "000000", "-000042"},
        {0, "000", "000"},
        {-0.0, "00", "00"},
        {999999999999999.0, "0000000000000", "999999999999999"},
        // Past 15 digits a number shows its 15 significant digits.
        {123456789012345678.0, "0000000000000", "123456789012346000"},
        {12.5, "0000", "0013"},
    };
    for (const FormatCase &c : cases)
        EXPECT_EQ(vb::format(c.value, QString::fromUtf8(c.mask)), QString::fromUtf8(c.expected))
            << c.value << " " << c.mask;
}

// 1.005 is stored in binary a little below its written value, so rounding the stored number would
// give 1,00. Taken as the decimal 1.005 it is a true half and gives 1,01. 0.0049 is less than half
// a cent and goes to zero.
TEST(Format, HalvesAwayFromZeroOnTheDecimalForm)
{
    const FormatCase cases[] = {
        {0.125, "0.00", "0,13"},
        {0.135, "0.00", "0,14"},
        {-0.125, "0.00", "-0,13"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {1.005, "0.00", "1,01"},
        {2.675, "0.00", "2,68"},
        {0.0049, "0.00", "0,00"},
        // A negative that rounds to zero shows no sign.
        {-0.001, "#,###,##0.00", "0,00"},
        {-0.4, "###,###,###", ""},
    };
    for (const FormatCase &c : cases)
        EXPECT_EQ(vb::format(c.value, QString::fromUtf8(c.mask)), QString::fromUtf8(c.expected))
            << c.value << " " << c.mask;
}

// An optional decimal vanishes when it is zero, and the comma goes with it if no decimal is left:
// 5 under "#.##" is "5". Other characters in the mask are copied, such as the euro sign or " pz".
// An empty mask writes the plain number, ungrouped.
TEST(Format, OptionalDecimalsLiteralsAndEmptyMask)
{
    const FormatCase cases[] = {
        {1.5, "0.0#", "1,5"}, {1.25, "0.0#", "1,25"},          {5, "#.##", "5"},
        {5, "0.#", "5"},      {12.5, "€ #,##0.00", "€ 12,50"}, {3, "0 pz", "3 pz"},
        {0.5, "", "0,5"},     {-1234.25, "", "-1234,25"},
    };
    for (const FormatCase &c : cases)
        EXPECT_EQ(vb::format(c.value, QString::fromUtf8(c.mask)), QString::fromUtf8(c.expected))
            << c.value << " " << c.mask;
}

// The values have at most two decimals, so the mask drops nothing and the way back can be exact.
// unformat passes over the points and outer blanks and takes the comma as the decimal sign; a null
// text gives 0.
TEST(Format, UnformatReadsTheShownNumberBack)
{
    // What a masked amount shows goes back to the same number.
    for (double v : {0.0, 1234.5, -12.25, 9876543.21})
        EXPECT_DOUBLE_EQ(vb::unformat(vb::format(v, QStringLiteral("#,###,##0.00"))), v) << v;
    EXPECT_DOUBLE_EQ(vb::unformat(QStringLiteral(" 1.234,50 ")), 1234.5);
    EXPECT_DOUBLE_EQ(vb::unformat(QString()), 0.0);
}

// mm is the month in a date but the minutes after hh, and one mask can hold both: "dd/mm/yyyy
// hh:mm" gives 04 and then 05. nn stands for the minutes.
TEST(FormatDate, MasksOfTheProgram)
{
    // Month 4 and minute 5 differ, so mixing them up would show, and the single digits show where
    // a zero is put in front.
    const QDateTime when(QDate(2023, 4, 7), QTime(9, 5, 3));
    const struct
    {
        const char *mask;
        const char *expected;
    } cases[] = {
        {"dd/mm/yyyy", "07/04/2023"}, {"dd/mm/yy", "07/04/23"},
        {"hh:mm:ss", "09:05:03"},     {"yyyymmdd", "20230407"},
        {"ddmmyy", "070423"},         {"d/m/yyyy", "7/4/2023"},
        {"hh:nn", "09:05"},           {"dd/mm/yyyy hh:mm", "07/04/2023 09:05"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vb::formatDate(when, QString::fromUtf8(c.mask)), QString::fromUtf8(c.expected)) << c.mask;
}

} // namespace

// At most 15 significant digits are kept, which hides the binary error: 0.1 + 0.2 reads 0,3. Very
// small and large numbers are written out in full, without grouping.
TEST(Format, NumberTextAtTheEdges)
{
    // Where a 15-digit general form would switch to an exponent or keep a minus zero.
    const std::pair<double, const char *> cases[] = {
        {1234.5, "1234,5"}, {0.5, "0,5"},
        {-2, "-2"},         {0.1 + 0.2, "0,3"},
        {1e-5, "0,00001"},  {1e15, "1000000000000000"},
        {-0.0, "0"},        {123456789.125, "123456789,125"},
        {0, "0"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(vb::numberText(value), QString::fromLatin1(text)) << value;
}
