#include "database/barcodesurvey.h"
#include "platform/db/database.h"
#include "support/maindatabase.h"

#include <gtest/gtest.h>

namespace {

using catalogo::holders::Survey;
using catalogo::holders::TrackedSurvey;

std::string_view bytesOf(const QByteArray &b)
{
    return {b.constData(), size_t(b.size())};
}

// A survey as rows are added and forgotten: the longest counts characters as LIKE reads them, the
// rows beyond ASCII are kept folded and found by their text, the first added first.
TEST(BarcodeSurvey, RowsAddedAndForgotten)
{
    Survey s;
    EXPECT_TRUE(s.allAscii());
    s.add(1, "8001234567897");
    s.reaches(5);
    s.counts(2);
    EXPECT_EQ(s.longest(), 13u);
    EXPECT_EQ(s.rows(), 2u);
    EXPECT_EQ(s.bytes(), 0u);
    const QByteArray accented = QStringLiteral("PROMO\u00c0BC1234567890").toUtf8(); // 18 characters
    const QByteArray kelvin = QStringLiteral("abc\u212Aab").toUtf8();
    s.add(9, bytesOf(accented));
    s.add(4, bytesOf(QStringLiteral("promo\u00e0bc1234567890").toUtf8()));
    s.add(7, bytesOf(kelvin));
    EXPECT_FALSE(s.allAscii());
    EXPECT_EQ(s.longest(), 18u);
    EXPECT_EQ(s.firstFolded(U"promo\u00e0bc1234567890"), 4);
    EXPECT_EQ(s.firstFolded(U"abckab"), 7);
    EXPECT_FALSE(s.firstFolded(U"abcka"));
    const size_t held = s.bytes();
    EXPECT_GT(held, 3 * 6 * sizeof(char32_t));

    s.forget(4);
    EXPECT_EQ(s.firstFolded(U"promo\u00e0bc1234567890"), 9);
    s.forget(9);
    s.forget(9);
    s.forget(1); // an ASCII row: nothing kept of it
    EXPECT_FALSE(s.firstFolded(U"promo\u00e0bc1234567890"));
    EXPECT_LT(s.bytes(), held);
    s.forget(7);
    EXPECT_TRUE(s.allAscii());
    EXPECT_EQ(s.bytes(), 0u);
    // A deletion leaves the longest as it was: a look-up as long may then find nothing.
    EXPECT_EQ(s.longest(), 18u);
}

class TrackedSurveyTest : public MainDatabaseTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MainDatabaseTest::SetUp());
        db.exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                           "INSERT INTO codean (eanare, codare) SELECT '800' || printf('%010d', i * 7919), i "
                           "FROM n"));
        for (const QString &barcode : {QStringLiteral("ABC12345678901234"), QStringLiteral("caff\u00e8")})
            db.exec(QStringLiteral("INSERT INTO codean (eanare, codare) VALUES (?, 1)"), {barcode});
        db.exec(QStringLiteral("INSERT INTO codean (eanare, codare) VALUES (NULL, 2)"));
    }

    TrackedSurvey tracked;
    qint64 rowsRead = 0;
};

// Made from the two indexes, the survey reads only the barcodes not of digits alone; it then
// follows each write by the rows written, and is made again once rows go by unnamed.
TEST_F(TrackedSurveyTest, MadeFromTheIndexesThenFollowsTheWrites)
{
    tracked.refresh(db, rowsRead);
    tracked.makeByIndexes(db, rowsRead);
    ASSERT_TRUE(tracked.made());
    EXPECT_EQ(rowsRead, 2);
    EXPECT_EQ(tracked.survey().rows(), 2003u); // a null barcode counted too
    EXPECT_EQ(tracked.survey().longest(), 17u);
    EXPECT_EQ(tracked.survey().firstFolded(U"caff\u00e8"), 2002);
    const qint64 version = tracked.version();

    // Nothing written: nothing read, the same version.
    tracked.refresh(db, rowsRead);
    EXPECT_EQ(rowsRead, 2);
    EXPECT_EQ(tracked.version(), version);
    // Writes to another table leave it as it was.
    db.exec(QStringLiteral("INSERT INTO articolo (codart) VALUES (5)"));
    tracked.refresh(db, rowsRead);
    EXPECT_EQ(tracked.version(), version);

    // Each row written read again alone.
    db.exec(QStringLiteral("INSERT INTO codean (eanare, codare) VALUES (?, 3)"),
            {QStringLiteral("CAFF\u00c8 LUNGHISSIMO E ANCORA")});
    db.exec(QStringLiteral("UPDATE codean SET eanare = 'ora ascii' WHERE eanare = ?"),
            {QStringLiteral("caff\u00e8")});
    tracked.refresh(db, rowsRead);
    EXPECT_TRUE(tracked.made());
    EXPECT_GT(tracked.version(), version);
    EXPECT_EQ(rowsRead, 4);
    EXPECT_EQ(tracked.survey().longest(), 26u);
    EXPECT_FALSE(tracked.survey().firstFolded(U"caff\u00e8"));
    EXPECT_EQ(tracked.survey().firstFolded(U"caff\u00e8 lunghissimo e ancora"), 2004);
    db.exec(QStringLiteral("DELETE FROM codean WHERE codare = 3"));
    tracked.refresh(db, rowsRead);
    EXPECT_TRUE(tracked.survey().allAscii());

    // Emptied at once: its rows go unnamed, and the survey is made again.
    db.exec(QStringLiteral("DELETE FROM codean"));
    tracked.refresh(db, rowsRead);
    EXPECT_FALSE(tracked.made());
    tracked.makeByIndexes(db, rowsRead);
    ASSERT_TRUE(tracked.made());
    EXPECT_EQ(tracked.survey().rows(), 0u);
    EXPECT_EQ(tracked.survey().longest(), 0u);
}

// Without the indexes (a database made before them) nothing is made: the next pass makes it.
TEST_F(TrackedSurveyTest, WithoutTheIndexesTheNextPassMakesIt)
{
    db.exec(QStringLiteral("DROP INDEX codean_nonnumerico"));
    tracked.refresh(db, rowsRead);
    tracked.makeByIndexes(db, rowsRead);
    EXPECT_FALSE(tracked.made());
    EXPECT_EQ(rowsRead, 0);
    Survey &along = tracked.beginAlong();
    along.counts(1);
    along.reaches(3);
    tracked.endAlong(db);
    EXPECT_TRUE(tracked.made());
    EXPECT_EQ(tracked.survey().rows(), 1u);
    // Followed from then on.
    db.exec(QStringLiteral("INSERT INTO codean (eanare, codare) VALUES ('12345', 4)"));
    tracked.refresh(db, rowsRead);
    EXPECT_TRUE(tracked.made());
    EXPECT_EQ(rowsRead, 1);
    EXPECT_EQ(tracked.survey().longest(), 5u);
}

} // namespace
