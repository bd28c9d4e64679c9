/*
 * Checks the core helpers that turn typed decimals and dates into fixed-width text, the one that
 * ends child processes by name, and the day a session gives. A table of inputs and expected texts
 * drives the decimal and date checks, while a fresh CoreTestSession holds the fields, the shown
 * messages and the clock. The clock has to be set before a date is checked, because a date typed
 * without a year takes it from there.
 */
#include "core/helpers.h"
#include "platform/process/processservice.h"
#include "support/core_testsession.h"

#include <gtest/gtest.h>

namespace {

const QString dataErrata = QStringLiteral("La data inserita non è corretta !!!");

struct VirgolaCase
{
    const char *input;
    const char *expected;
};

// The text is cut to ten characters as well as padded: "1234567890.5" loses its point and the 5,
// so no comma shows, while "123456.7890123" gets its comma in seventh place and ends after "789".
TEST(VirgolaDecimale, TurnsEveryPointAmongTheFirstTenIntoACommaAndPadsToTen)
{
    const VirgolaCase cases[] = {
        {"12.50", "12,50     "},          {"1.234.5", "1,234,5   "},      {"", "          "},
        {"123456.7890123", "123456,789"}, {"1234567890.5", "1234567890"}, {"..........x", ",,,,,,,,,,"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(helpers::virgolaDecimale(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected))
            << c.input;
}

TEST(VirgolaDecimale, SessionFormWorksThroughNumeroTesto)
{
    CoreTestSession t;
    t.session().numero_testo = QStringLiteral("3.5");
    helpers::virgola_decimale(t.session());
    EXPECT_EQ(t.session().numero_testo, QStringLiteral("3,5       "));
}

struct DataCase
{
    const char *typed;
    bool valid;
    const char *controllata; // on success; %Y stands for the current year
};

TEST(ControlloData, ChecksEveryShapeOfTypedDate)
{
    // Without slashes the length decides: "0102" is day and month with the clock's 2031 added,
    // "010223" keeps its two-digit year and is padded with two blanks. "3202" has a good length
    // but no month has a day 32, and 31 February fails with or without slashes.
    const DataCase cases[] = {
        {"0102", true, "01/02/%Y"},
        {"01022023", true, "01/02/2023"},
        {"010223", true, "01/02/23  "},
        {"1/2/2023", true, "1/2/2023  "},
        {"01/02/23", true, "01/02/23  "},
        {"29/02/2024", true, "29/02/2024"},
        {"29022000", true, "29/02/2000"},
        {"31022023", false, ""},
        // Slashed texts are checked as well.
        {"31/02/2023", false, ""},
        {"1/13/2023", false, ""},
        {"1/2/202", false, ""},
        {"aa/bb/cccc", false, ""},
        {"", false, ""},
        {"3202", false, ""},
        {"0a022023", false, ""},
    };
    for (const auto &c : cases) {
        CoreTestSession t;
        Session &s = t.session();
        s.setClock([] { return QDateTime(QDate(2031, 5, 6), QTime(10, 0)); });
        // Gives a refused date something to leave alone: the field is ten wide, so it must still
        // read "previous" and two blanks afterwards.
        s.data_controllata = QStringLiteral("previous");
        s.data_digitata = QString::fromUtf8(c.typed);

        const bool ok = helpers::controllo_data(s);

        EXPECT_EQ(ok, c.valid) << c.typed;
        if (c.valid) {
            EXPECT_EQ(s.data_controllata.text(), QString::fromUtf8(c.controllata).replace("%Y", "2031"))
                << c.typed;
            EXPECT_EQ(s.data_digitata.text(), QString(10, u' ')) << c.typed;
            EXPECT_TRUE(t.shown().isEmpty()) << c.typed;
        } else {
            EXPECT_EQ(s.data_controllata.text(), QStringLiteral("previous  ")) << c.typed;
            ASSERT_EQ(t.messages().shown().size(), 1u) << c.typed;
            EXPECT_EQ(t.messages().shown().front().text, dataErrata);
            EXPECT_EQ(t.messages().shown().front().icon, msg::Icon::Information);
        }
    }
}

TEST(ControlloData, FailedDigitCheckLeavesTheRebuiltTextInDataDigitata)
{
    CoreTestSession t;
    Session &s = t.session();
    s.setClock([] { return QDateTime(QDate(2031, 5, 6), QTime(10, 0)); });
    s.data_digitata = QStringLiteral("3202");
    EXPECT_FALSE(helpers::controllo_data(s));
    EXPECT_EQ(s.data_digitata.text(), QStringLiteral("32/02/2031"));
}

TEST(ChiudoProcesso, EndsOnlyOwnChildrenWithExactlyThatName)
{
    CoreTestSession t;
    ProcessService &processes = t.session().processes();
    ASSERT_TRUE(processes.start(QStringLiteral("/bin/sleep"), {QStringLiteral("10")}));
    // Two children of one name show that a single call ends them both, and ten seconds keep them
    // alive through the counts before it.
    ASSERT_TRUE(processes.start(QStringLiteral("/bin/sleep"), {QStringLiteral("10")}));
    ASSERT_EQ(processes.runningCount(), 2);

    // Another case is another name: nothing ends, and nothing is reported.
    helpers::chiudo_processo(t.session(), QStringLiteral("SLEEP"));
    EXPECT_EQ(processes.runningCount(), 2);
    helpers::chiudo_processo(t.session(), QStringLiteral("no-such-program"));
    EXPECT_EQ(processes.runningCount(), 2);

    helpers::chiudo_processo(t.session(), QStringLiteral("sleep"));
    EXPECT_EQ(processes.runningCount(), 0);
    EXPECT_TRUE(t.shown().isEmpty());
}

} // namespace

// Without a clock set, the session's day is the local date of the system.
TEST(SessionClock, TodayIsTheLocalDate)
{
    CoreTestSession t;
    // The system date is read on both sides of the call, so a midnight passing in between does not
    // fail the test.
    const QDate before = QDate::currentDate();
    const QDate today = t.session().today();
    const QDate after = QDate::currentDate();
    EXPECT_TRUE(today == before || today == after) << today.toString(Qt::ISODate).toStdString();
    // A clock set is the day asked.
    t.session().setClock([] { return QDateTime(QDate(2031, 12, 31), QTime(23, 59)); });
    EXPECT_EQ(t.session().today(), QDate(2031, 12, 31));
}
