/*
 * Checks dates going to and from text in two forms: the year-first form of the database and the
 * day-first form that people type. Text that is no date gives an empty optional, and an invalid
 * date gives an empty string. Reading typed dates takes today as a parameter, so the expected
 * century of a two-digit year does not hang on the clock. The last test sets the time zone of the
 * whole process and takes the setting away again.
 */
#include "platform/vb/dates.h"

#include <ctime>
#include <gtest/gtest.h>

namespace {

TEST(Dates, DateZeroAndDatabaseText)
{
    EXPECT_EQ(vb::dateZero(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    EXPECT_EQ(vb::toDbText(vb::dateZero()), QStringLiteral("1899-12-30 00:00:00"));
    EXPECT_EQ(vb::toDbText(QDateTime(QDate(2023, 4, 7), QTime(9, 5, 3))),
              QStringLiteral("2023-04-07 09:05:03"));
    EXPECT_EQ(vb::toDbText(QDateTime()), QString());
}

// A date alone gets midnight, and a time alone gets day zero, 30 December 1899. Blanks around the
// text are passed over, but between date and time there must be a blank or a T. 31 February and
// hour 25 are refused rather than carried over into the next month or day.
TEST(Dates, FromDbText)
{
    const struct
    {
        const char *text;
        QDateTime expected; // invalid = nothing
    } cases[] = {
        {"2023-04-07 09:05:03", QDateTime(QDate(2023, 4, 7), QTime(9, 5, 3))},
        {"2023-04-07T09:05:03", QDateTime(QDate(2023, 4, 7), QTime(9, 5, 3))},
        {"2023-04-07", QDateTime(QDate(2023, 4, 7), QTime(0, 0))},
        {"00:00:00", QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {"12:30:00", QDateTime(QDate(1899, 12, 30), QTime(12, 30))},
        {" 1899-12-30 00:00:00 ", QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {"", QDateTime()},
        {"2023-02-31 00:00:00", QDateTime()},
        {"2023-04-07 25:00:00", QDateTime()},
        {"07/04/2023", QDateTime()},
        {"2023-04-0709:05:03", QDateTime()},
        {"rubbish", QDateTime()},
    };
    for (const auto &c : cases) {
        const auto read = vb::fromDbText(QString::fromUtf8(c.text));
        EXPECT_EQ(read.has_value(), c.expected.isValid()) << c.text;
        // EXPECT_EQ does not stop the test, so the value is only read when there is one.
        if (read && c.expected.isValid()) {
            EXPECT_EQ(*read, c.expected) << c.text;
        }
    }
    // The last second of a leap day has to survive the round trip. It has no milliseconds, which
    // the text could not carry.
    const QDateTime now(QDate(2024, 2, 29), QTime(23, 59, 59));
    EXPECT_EQ(vb::fromDbText(vb::toDbText(now)), now);
}

// Day, month and year need the same separator twice, a slash, hyphen or point. The year may have
// one, two or four digits; three digits or a year such as 0099 are refused, as is a time after the
// date.
TEST(Dates, CDateReadsDayFirst)
{
    const struct
    {
        const char *text;
        QDate expected; // invalid = not a date
    } cases[] = {
        {"07/04/2023", QDate(2023, 4, 7)},
        {"7/4/2023", QDate(2023, 4, 7)},
        {"07/04/23", QDate(2023, 4, 7)},
        {"1/1/29", QDate(2029, 1, 1)},
        {"1/1/30", QDate(2030, 1, 1)},
        {"31/12/99", QDate(1999, 12, 31)},
        {"1/1/00", QDate(2000, 1, 1)},
        {"29/02/00", QDate(2000, 2, 29)},
        {"1/1/5", QDate(2005, 1, 1)},
        {"1/1/76", QDate(2076, 1, 1)}, // 50 years either way: the later
        {"1/1/77", QDate(1977, 1, 1)},
        {"07-04-2023", QDate(2023, 4, 7)},
        {"07.04.2023", QDate(2023, 4, 7)},
        {" 29/02/2024 ", QDate(2024, 2, 29)},
        {"31/02/2023", QDate()},
        {"29/02/2023", QDate()},
        {"13/13/2023", QDate()},
        {"04/31/2023", QDate()},
        {"00/01/2023", QDate()},
        {"07/04-2023", QDate()},
        {"07/04/202", QDate()},
        {"07/04/0099", QDate()},
        {"07/04", QDate()},
        {"", QDate()},
        {"abc", QDate()},
        {"070423", QDate()},
        {"07/04/2023 10:00", QDate()},
    };
    // Fixes the window for short years: 76 could be 1976 or 2076, both 50 years away, and the
    // later wins, while 77 is 49 years back as 1977 but 51 ahead as 2077.
    const QDate today(2026, 12, 15);
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const auto read = vb::cDate(text, today);
        EXPECT_EQ(read.has_value(), c.expected.isValid()) << c.text;
        // isDate must accept exactly the texts that cDate can read.
        EXPECT_EQ(vb::isDate(text, today), c.expected.isValid()) << c.text;
        if (read && c.expected.isValid()) {
            EXPECT_EQ(*read, c.expected) << c.text;
        }
    }
}

// A two-digit year is the one nearest today's year, 49 years back to 50 ahead, whatever the
// century of today.
TEST(Dates, TwoDigitYearsAreNearestToday)
{
    const struct
    {
        // Only the year of today counts. In 2099 the year 00 is 2100, one ahead, and 50 is 2050,
        // 49 back; in 1999 the year 49 is 2049, exactly 50 ahead.
        QDate today;
        const char *text;
        int year;
    } cases[] = {
        {QDate(2029, 12, 31), "1/1/30", 2030}, {QDate(2030, 1, 1), "31/12/29", 2029},
        {QDate(2030, 6, 1), "1/1/80", 2080},   {QDate(2030, 6, 1), "1/1/81", 1981},
        {QDate(2099, 1, 1), "1/1/00", 2100},   {QDate(2099, 1, 1), "1/1/50", 2050},
        {QDate(1999, 1, 1), "1/1/00", 2000},   {QDate(1999, 1, 1), "1/1/49", 2049},
        {QDate(1999, 1, 1), "1/1/50", 1950},
    };
    for (const auto &c : cases) {
        const auto read = vb::cDate(QString::fromLatin1(c.text), c.today);
        // Stops the test here, because the next line reads the value.
        ASSERT_TRUE(read) << c.text;
        EXPECT_EQ(read->year(), c.year) << c.text << " on " << c.today.toString(Qt::ISODate).toStdString();
    }
}

} // namespace

TEST(Dates, DateTextIsMidnightEvenWhereTheClockSkipsIt)
{
    // Sao Paulo moved its clocks from 00:00 to 01:00 on 4 November 2018.
    qputenv("TZ", "America/Sao_Paulo");
    // Makes the C library read TZ again; changing the variable alone may go unnoticed once the
    // zone has been set up.
    tzset();
    // Local midnight does not exist on this day, so the text must not depend on a local date-time
    // at 00:00. The day after it in the list is an ordinary one for comparison.
    EXPECT_EQ(vb::toDbText(QDate(2018, 11, 4)), QStringLiteral("2018-11-04 00:00:00"));
    EXPECT_EQ(vb::toDbText(QDate(2024, 3, 5)), QStringLiteral("2024-03-05 00:00:00"));
    EXPECT_EQ(vb::toDbText(QDate()), QString());
    // The variable belongs to the process, so leaving it set would run later tests in Sao Paulo
    // time.
    qunsetenv("TZ");
    tzset();
}
