#include "platform/workbook/numberformat.h"

#include <gtest/gtest.h>

using workbook::formatNumber;

// Number formats shown the Italian way.
TEST(NumberFormat, ItalianShownText)
{
    struct Case
    {
        double value;
        const char *code;
        const char *shown;
    } cases[] = {
        {1234.5, "General", "1234,5"},
        {12, "General", "12"},
        {1234567.891, "#,##0.00", "1.234.567,89"},
        {1234.5, "0", "1235"},
        {0.256, "0.0%", "25,6%"},
        {-5, "#,##0.00;[Red]\\(#,##0.00\\)", "(5,00)"},
        {0, "#,##0;-#,##0;\"zero\"", "zero"},
        {12.5, "\"€ \"#,##0.00", "€ 12,50"},
        {45356, "d mmmm yyyy", "5 marzo 2024"},
        {0.5, "hh:mm:ss", "12:00:00"},
        {1, "dd/mm/yyyy", "01/01/1900"},
        {61, "dd/mm/yyyy", "01/03/1900"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatNumber(c.value, QString::fromUtf8(c.code)), QString::fromUtf8(c.shown)) << c.code;
}

// Which codes and built-in ids are dates: what decides whether a cell reads as a date.
TEST(NumberFormat, DateCodesAndBuiltInIds)
{
    struct Code
    {
        const char *code;
        bool date;
    } codes[] = {
        {"dd/mm/yyyy", true},         {"[$-410]d mmmm yyyy;@", true}, {"hh:mm", true}, {"General", false},
        {"#,##0.00", false},          {"\"days\" 0", false}, // letters of a literal are no date
        {"[Red]0.00", false},                                // nor those of a colour
        {"0;[h]:mm", false},                                 // only the first section counts
        {"0.00_);\\(0.00\\)", false},
    };
    for (const Code &c : codes)
        EXPECT_EQ(workbook::isDateCode(QString::fromUtf8(c.code)), c.date) << c.code;

    for (int id : {14, 22, 45, 47}) {
        EXPECT_TRUE(workbook::isBuiltInDate(id)) << id;
        EXPECT_TRUE(workbook::isDateCode(workbook::builtInFormat(id))) << id;
    }
    for (int id : {0, 1, 4, 10, 37, 49}) {
        EXPECT_FALSE(workbook::isBuiltInDate(id)) << id;
        EXPECT_FALSE(workbook::isDateCode(workbook::builtInFormat(id))) << id;
    }
    EXPECT_EQ(workbook::builtInFormat(999), "General");
}
