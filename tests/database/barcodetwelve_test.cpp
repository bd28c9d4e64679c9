#include "database/barcodetwelve.h"
#include "platform/db/database.h"
#include "support/maindatabase.h"

#include <gtest/gtest.h>

namespace {

using catalogo::holders::Found;
using catalogo::holders::TwelveLookUp;

class BarcodeTwelveTest : public MainDatabaseTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MainDatabaseTest::SetUp());
        db.exec(QStringLiteral("INSERT INTO articolo (codart, desart, umart, imbart, przart, ivart) VALUES "
                               "(1001, 'PASTA', 'PZ', 12, 1.5, 4)"));
    }

    std::optional<Found> find(const char *code, bool inRun = false)
    {
        return twelve.find(db, QString::fromUtf8(code), inRun, rowsRead);
    }

    TwelveLookUp twelve;
    qint64 rowsRead = 0;
};

// The first barcode whose first 12 characters are the code as it stands (case counts): a shorter
// code is a whole barcode, a longer one none; among several, the first added. A barcode of digits
// comes with its article, whether the catalogue holds it and what a line takes of it; one with
// letters without (rows equal to it in other case may come first in the index).
TEST_F(BarcodeTwelveTest, TheFirstBarcodeOfTwelveCharactersAndItsArticle)
{
    for (const char *barcode : {"ABC123456789X", "abc123456789Y", "8001234567891", "12345", "ABC123456789",
                                "8001234567892", "800999999999\u00e8", "8005555555551"})
        ean(QString::fromUtf8(barcode), QByteArray(barcode).startsWith("8005") ? 2002 : 1001);
    const struct
    {
        const char *code;
        const char *found; // nullptr: none
        qint32 article;    // 0: not read along
        bool held;
    } cases[] = {
        {"abc123456789", "abc123456789Y", 0, false},
        {"ABC123456789", "ABC123456789X", 0, false},
        {"800123456789", "8001234567891", 1001, true}, // the first added
        {"800555555555", "8005555555551", 2002, false},
        {"800999999999", "800999999999\u00e8", 1001, true},
        {"12345", "12345", 0, false},
        {"1234", nullptr, 0, false},
        {"8001234567891", nullptr, 0, false},
        {"ABC12345678Z", nullptr, 0, false},
        {"", nullptr, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const auto found = find(c.code);
        EXPECT_EQ(found ? found->barcode.toStdString() : "-", c.found ? c.found : "-");
        if (!found)
            continue;
        EXPECT_EQ(found->article.codart.value_or(0), c.article);
        if (!c.article)
            continue;
        EXPECT_EQ(found->article.tenuto, c.held);
        EXPECT_EQ(found->article.perRiga.has_value(), c.held);
        if (c.held) {
            EXPECT_EQ(found->article.perRiga->codart, 1001);
            EXPECT_EQ(found->article.perRiga->desart, QStringLiteral("PASTA"));
            EXPECT_EQ(found->article.perRiga->imbart, 12);
        }
    }
}

// In a run a code whose look-up reads many rows is read once while nothing is written anywhere
// (a write to another table, or through another connection, reads it again), its article kept
// without what it read of it; alone, and after the run, it is read each time.
TEST_F(BarcodeTwelveTest, ARunReadsACostlyCodeOnceWhileNothingIsWritten)
{
    constexpr int sharers = 50;
    for (int i = 0; i < sharers; ++i)
        ean(QStringLiteral("800555666777") + QString::number(i), i == 0 ? 1001 : 2000 + i);
    ean(QStringLiteral("8001234567897"), 1001);
    const auto reads = [&](const char *code, bool inRun) {
        const qint64 before = rowsRead;
        const auto found = find(code, inRun);
        EXPECT_TRUE(found);
        return rowsRead - before;
    };
    EXPECT_EQ(reads("800555666777", false), sharers);
    EXPECT_EQ(reads("800555666777", false), sharers);
    EXPECT_EQ(reads("800555666777", true), sharers);
    EXPECT_EQ(reads("800555666777", true), 0);
    const auto kept = find("800555666777", true);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->barcode, QStringLiteral("8005556667770"));
    EXPECT_EQ(kept->article.codart, 1001);
    EXPECT_FALSE(kept->article.tenuto);
    EXPECT_FALSE(kept->article.perRiga);
    // A seek's few rows are read again each time.
    EXPECT_EQ(reads("800123456789", true), 1);
    EXPECT_EQ(reads("800123456789", true), 1);

    db.exec(QStringLiteral("INSERT INTO articolo (codart) VALUES (7)"));
    EXPECT_EQ(reads("800555666777", true), sharers);
    EXPECT_EQ(reads("800555666777", true), 0);
    {
        Database other;
        ASSERT_TRUE(other.open(path));
        other.exec(QStringLiteral("UPDATE codean SET codare = 1002 WHERE eanare = '8005556667770'"));
    }
    EXPECT_EQ(reads("800555666777", true), sharers);
    EXPECT_EQ(find("800555666777", true)->article.codart, 1002);
    twelve.forget();
    EXPECT_EQ(reads("800555666777", true), sharers);
}

} // namespace
