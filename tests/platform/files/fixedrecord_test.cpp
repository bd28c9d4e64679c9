/*
 * Checks how fixed-width records are cut and built. Reading uses positions that count from 1,
 * directly or through a layout, and gives whatever part of a field the line holds, or an empty
 * string. Writing cuts text to its width but lets a number outgrow it.
 */
#include "platform/files/fixedrecord.h"
#include "support/files_print.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(FixedRecord, FieldsNeverReachPastTheLine)
{
    const QString line = "ABCDEFGHIJ";
    const struct
    {
        // A start before 1 still uses up length: {-3, 5} covers positions -3 to 1, so only "A" is
        // left.
        int start;
        int length;
        const char *expected;
    } cases[] = {
        {1, 3, "ABC"},
        {8, 3, "HIJ"},
        {8, 5, "HIJ"},
        {10, 1, "J"},
        {11, 2, ""},
        {40, 6, ""},
        {5, 0, ""},
        {5, -2, ""},
        {0, 2, "A"},
        {-3, 5, "A"},
        {1, 100, "ABCDEFGHIJ"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fixedrecord::field(line, c.start, c.length), c.expected) << c.start << "," << c.length;
    EXPECT_EQ(fixedrecord::field(QString(), 1, 13), "");
}

TEST(FixedRecord, FieldsThroughALayout)
{
    // Barcode at 18-30, quantity at 31-36, as a 40-character reading is laid out.
    const RecordLayout layout{{18, 13}, {31, 6}};
    const FixedRecord full(QString(17, u' ') + "8001234567890" + "000012" + "    ", layout);
    EXPECT_EQ(full.fieldCount(), 2);
    EXPECT_EQ(full.field(1), "8001234567890");
    EXPECT_EQ(full.field(2), "000012");
    EXPECT_EQ(full.field(0), "");
    EXPECT_EQ(full.field(3), "");

    // The line ends at position 22: the first field keeps 5 of its 13 characters and the second,
    // starting at 31, is empty.
    const FixedRecord shortLine(QString(17, u' ') + "80012", layout);
    EXPECT_EQ(shortLine.field(1), "80012");
    EXPECT_EQ(shortLine.field(2), "");
}

TEST(FixedRecord, TextIsLeftAlignedAndNumbersZeroPadded)
{
    EXPECT_EQ(fixedrecord::text("abc", 5), "abc  ");
    EXPECT_EQ(fixedrecord::text("abcdef", 3), "abc");
    EXPECT_EQ(fixedrecord::text("", 2), "  ");
    EXPECT_EQ(fixedrecord::text("abc", 0), "");

    EXPECT_EQ(fixedrecord::number(42, 6), "000042");
    EXPECT_EQ(fixedrecord::number(0, 3), "000");
    EXPECT_EQ(fixedrecord::number(1234567, 6), "1234567");
    // The sign comes on top of the width, giving four characters here.
    EXPECT_EQ(fixedrecord::number(-5, 3), "-005");
    // The lowest qint64 has no positive counterpart, so simply negating it to get the digits would
    // overflow.
    EXPECT_EQ(fixedrecord::number(std::numeric_limits<qint64>::min(), 1), "-9223372036854775808");
}

TEST(FixedRecord, BuilderJoinsFieldsInOrder)
{
    FixedRecordBuilder record;
    record.text("ART", 5).number(12, 4).raw("X").text("descrizione lunga", 4);
    EXPECT_EQ(record.toString(), "ART  0012Xdesc");
    EXPECT_EQ(fixedrecord::field(record.toString(), 6, 4), "0012");
}

} // namespace
