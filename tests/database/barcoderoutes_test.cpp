#include "database/barcodematcher.h"
#include "database/barcoderoutes.h"
#include "database/barcodesurvey.h"
#include "platform/db/database.h"
#include "support/maindatabase.h"

#include <gtest/gtest.h>
#include <QStringList>

namespace {

using namespace catalogo::holders;

TEST(BarcodeBudget, SpendsUntilItHasSpentMoreThanItHad)
{
    Budget budget(100);
    EXPECT_TRUE(budget.affords(100));
    EXPECT_FALSE(budget.affords(101));
    EXPECT_TRUE(budget.spend(Budget::seekWeight * 3));
    EXPECT_TRUE(budget.spend(100 - Budget::seekWeight * 3));
    EXPECT_FALSE(budget.affords(1));
    EXPECT_FALSE(budget.spend(1));
}

class BarcodeRoutesTest : public MainDatabaseTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MainDatabaseTest::SetUp());
        // Rows holding some fillers further in, added before them; then the fillers ("800" and
        // ten digits), each of its own article.
        qint32 article = 3001;
        for (const char *barcode : {"x800000079190", "XY800000013462", "8A@123456789", "8a[987654321", "8",
                                    "", "Abc1234567", "aBC1234567", "80000000079", "x800000000791x"})
            ean(QString::fromLatin1(barcode), article++);
        db.exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                           "INSERT INTO codean (eanare, codare) SELECT '800' || printf('%010d', i * 7919), i "
                           "FROM n"));
    }

    TrackedSurvey &surveyed()
    {
        tracked.refresh(db, rowsRead);
        tracked.makeByIndexes(db, rowsRead);
        return tracked;
    }

    // A matcher of the codes.
    static CodeMatcher matcherOf(const QStringList &codes)
    {
        CodeMatcher m;
        std::u32string folded;
        for (const QString &code : codes) {
            foldCode(code, folded);
            m.add(folded);
        }
        return m;
    }

    // What each code found: its barcode and article, as "-" where none.
    static QStringList found(const CodeMatcher &m)
    {
        QStringList out;
        for (const CodeMatcher::Code &c : m.codes())
            out << (c.found ? QStringLiteral("%1 %2 %3").arg(m.holder(c)).arg(c.rowid).arg(c.article)
                            : QStringLiteral("-"));
        return out;
    }

    // What LIKE gives for each code: the first row holding it.
    QStringList expected(const QStringList &codes)
    {
        QStringList out;
        for (const QString &code : codes) {
            const auto row =
                db.first(QStringLiteral("SELECT eanare, rowid, codare FROM codean WHERE eanare LIKE "
                                        "'%' || ? || '%' ORDER BY rowid LIMIT 1"),
                         {code});
            out << (row ? QStringLiteral("%1 %2 %3")
                              .arg(row->value(0).toString())
                              .arg(row->value(1).toLongLong())
                              .arg(row->value(2).toInt())
                        : QStringLiteral("-"));
        }
        return out;
    }

    TrackedSurvey tracked;
    qint64 rowsRead = 0;
};

// Each route finds every code's first holder as LIKE does: at a barcode's start or further in,
// held first by a row added before the one it begins, in other case, beside the characters that
// lie between the capitals and the small letters ("@", "["), as long as the longest barcode, and
// none; the index reading a few of its rows, the pass every row.
TEST_F(BarcodeRoutesTest, BothRoutesFindWhatLikeFinds)
{
    QStringList codes = {QStringLiteral("800000079190"),   QStringLiteral("00000079190"),
                         QStringLiteral("xy800000013462"), QStringLiteral("800000013462"),
                         QStringLiteral("@123456789"),     QStringLiteral("A[98765432"),
                         QStringLiteral("123456789"),      QStringLiteral("BC1234567"),
                         QStringLiteral("999999999999"),   QStringLiteral("8000000791900")};
    for (const int i : {1, 17, 25000, 39999}) {
        const QString filler = QStringLiteral("800%1").arg(qint64(i) * 7919, 10, 10, QLatin1Char('0'));
        codes << filler << filler.left(12) << filler.mid(1, 12) << filler.mid(2, 11);
    }
    // A code named twice is one in the matcher.
    codes.removeDuplicates();
    const Survey &survey = surveyed().survey();
    const qint64 rows = qint64(survey.rows());
    const QStringList want = expected(codes);

    CodeMatcher byIndexCodes = matcherOf(codes);
    qint64 before = rowsRead;
    ASSERT_TRUE(byIndex(db, survey, byIndexCodes, Budget(rows), rowsRead));
    EXPECT_EQ(found(byIndexCodes), want);
    EXPECT_LT(rowsRead - before, rows / 10);

    CodeMatcher passed = matcherOf(codes);
    before = rowsRead;
    int alive = 0;
    byPass(db, passed, nullptr, rowsRead, [&alive] { ++alive; });
    EXPECT_EQ(found(passed), want);
    EXPECT_EQ(rowsRead - before, rows);
    // Every 16,384 rows read.
    EXPECT_EQ(alive, rowsRead / 16384 - before / 16384);
    EXPECT_GE(alive, 2);
}

// The index gives up, taking nothing, where it cannot answer as LIKE does or costs more than the
// budget; the pass then answers.
TEST_F(BarcodeRoutesTest, TheIndexGivesUpWhereItCannotAnswer)
{
    // Codes one character shorter than the longest barcode: a seek each, and one for each of the
    // barcodes' few first characters.
    const QStringList codes = {QStringLiteral("8000000079190"), QStringLiteral("y800000013462")};
    const auto answers = [&](const char *why, const QStringList &sought, qint64 budget) {
        SCOPED_TRACE(why);
        CodeMatcher m = matcherOf(sought);
        const bool answered = byIndex(db, surveyed().survey(), m, Budget(budget), rowsRead);
        for (const CodeMatcher::Code &c : m.codes())
            EXPECT_EQ(c.pending, !answered);
        if (!answered)
            byPass(db, m, nullptr, rowsRead, {});
        EXPECT_EQ(found(m), expected(sought));
        return answered;
    };
    const qint64 rows = qint64(surveyed().survey().rows());
    EXPECT_TRUE(answers("the budget of a pass", codes, rows));
    EXPECT_TRUE(answers("a budget just enough", codes, 20 * Budget::seekWeight));
    EXPECT_FALSE(answers("a budget too small for the seeks of each code", codes, Budget::seekWeight * 2 - 1));
    EXPECT_FALSE(answers("a budget too small for the beginnings", codes, 4 * Budget::seekWeight));
    EXPECT_FALSE(answers("a code beyond ASCII", {QStringLiteral("\u00e8")}, rows));
    // A blob, which no range of text holds, added first and holding a code as long as the longest.
    const QStringList longest = {QStringLiteral("XY800000013462")};
    EXPECT_TRUE(answers("a code as long as the longest", longest, rows));
    db.exec(QStringLiteral(
        "INSERT INTO codean (rowid, eanare, codare) VALUES (0, X'7879383030303030303133343632', 9)"));
    EXPECT_FALSE(answers("a barcode of another type than text", longest, rows));
    db.exec(QStringLiteral("DELETE FROM codean WHERE codare = 9"));
    EXPECT_TRUE(answers("the barcodes of text again", longest, rows));
    ean(QStringLiteral("caff\u00e8"), 10);
    EXPECT_FALSE(answers("a barcode beyond ASCII", codes, rows));
}

// A pass made on a database without the barcodes' indexes makes the survey along, as the indexes
// give it.
TEST_F(BarcodeRoutesTest, APassMakesTheSurveyAlong)
{
    ean(QStringLiteral("PROMO\u00c0BC1234567890"), 11);
    const Survey byIndexes = surveyed().survey();
    TrackedSurvey along;
    CodeMatcher m = matcherOf({QStringLiteral("mo\u00e0b")});
    byPass(db, m, &along.beginAlong(), rowsRead, {});
    along.endAlong(db);
    EXPECT_EQ(found(m), expected({QStringLiteral("mo\u00e0b")}));
    EXPECT_EQ(along.survey().rows(), byIndexes.rows());
    EXPECT_EQ(along.survey().longest(), byIndexes.longest());
    EXPECT_EQ(along.survey().firstFolded(U"promo\u00e0bc1234567890"), 40011);
    EXPECT_EQ(along.survey().bytes(), byIndexes.bytes());
}

} // namespace
