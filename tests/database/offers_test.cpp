/*
 * Runs the sweep that ends expired offers on a main database and checks which articles it clears.
 * The tests with articles write them through addOffer, call offers::controllo_art with a fixed day
 * and read the rows back through the inherited db. The call returns how many articles it cleared,
 * and a cleared article stays in the table with its offer fields reset. The day comes in as an
 * argument, so the results do not depend on the clock.
 */
#include "database/offers.h"
#include "platform/db/database.h"
#include "support/files_print.h"
#include "support/maindatabase.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

namespace {

// Day zero of OLE and Access dates. As an end date it counts as a day long past, not as a missing
// date.
const QString dateZero = QStringLiteral("1899-12-30 00:00:00");
const QDate today(2024, 3, 15);

class OffersTest : public MainDatabaseTest
{
protected:
    // data2 is 10 March in every row, already before today, so an article that keeps its offer
    // shows that data2I decides and not data2.
    void addOffer(int codart, int numoff, const QVariant &data2I)
    {
        db.exec(QStringLiteral(
                    "INSERT INTO articolo (codart, desart, fl1art, przoff, tipoff, numoff, data1, data2, "
                    "data1I, data2I) VALUES (?, 'TONNO', 1, 2.5, 'L', ?, '2024-03-01 00:00:00', "
                    "'2024-03-10 00:00:00', '2024-02-20 00:00:00', ?)"),
                {codart, numoff, data2I});
    }

    // A missing row counts as not cleared, so an article the sweep deleted would fail the cases
    // that expect clearing.
    bool cleared(int codart)
    {
        const auto r = db.first(QStringLiteral("SELECT * FROM articolo WHERE codart = ?"), {codart});
        return r && r->value(QStringLiteral("numoff")).toInt() == 0;
    }
};

struct ExpiryCase
{
    const char *what;
    int numoff;
    QVariant data2I;
    bool clears;
};

TEST_F(OffersTest, ClearsOnlyOffersEndedBeforeToday)
{
    // Whole days count: 14 March 23:59:59 goes, 15 March 00:00:00 stays. As text, 2024-03-15 sorts
    // before 2024-03-15 00:00:00, so a plain text comparison with midnight would end that offer a
    // day early.
    const ExpiryCase cases[] = {
        {"ended yesterday", 7, QStringLiteral("2024-03-14 00:00:00"), true},
        {"ended yesterday night", 7, QStringLiteral("2024-03-14 23:59:59"), true},
        {"ended long ago", 3, QStringLiteral("2023-12-31 00:00:00"), true},
        {"negative number", -2, QStringLiteral("2024-03-14 00:00:00"), true},
        {"date zero", 4, dateZero, true},
        {"ends today at midnight", 7, QStringLiteral("2024-03-15 00:00:00"), false},
        {"ends today in the evening", 7, QStringLiteral("2024-03-15 23:59:59"), false},
        {"ends today, date only", 7, QStringLiteral("2024-03-15"), false},
        {"ends tomorrow", 7, QStringLiteral("2024-03-16 00:00:00"), false},
        {"no end date", 7, QVariant(), false},
        {"empty end date", 7, QString(), false},
        {"blank end date", 7, QStringLiteral(" "), false},
    };
    int codart = 0;
    for (const ExpiryCase &c : cases)
        addOffer(++codart, c.numoff, c.data2I);
    // Each true adds 1: five of the twelve cases clear.
    int expected = 0;
    for (const ExpiryCase &c : cases)
        expected += c.clears;

    EXPECT_EQ(offers::controllo_art(db, today), expected);
    codart = 0;
    for (const ExpiryCase &c : cases)
        EXPECT_EQ(cleared(++codart), c.clears) << c.what;
    EXPECT_EQ(offers::controllo_art(db, today), 0) << "a second run changes nothing";
}

TEST_F(OffersTest, ClearedArticleLosesEveryOfferField)
{
    addOffer(1, 7, QStringLiteral("2024-03-14 12:00:00"));
    ASSERT_EQ(offers::controllo_art(db, today), 1);
    const auto r = db.first(QStringLiteral("SELECT * FROM articolo WHERE codart = 1"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->value(QStringLiteral("numoff")).toInt(), 0);
    EXPECT_EQ(r->value(QStringLiteral("przoff")).toDouble(), 0.0);
    EXPECT_EQ(r->value(QStringLiteral("fl1art")).toDouble(), 0.0);
    // The type goes back to one blank, while the dates below become NULL.
    EXPECT_EQ(r->value(QStringLiteral("tipoff")).toString(), QStringLiteral(" "));
    for (const char *date : {"data1", "data2", "data1I", "data2I"})
        EXPECT_TRUE(r->value(QLatin1String(date)).isNull()) << date;
    EXPECT_EQ(r->value(QStringLiteral("desart")).toString(), QStringLiteral("TONNO")) << "the rest stays";
}

TEST_F(OffersTest, ArticlesWithoutOfferAndOtherTablesAreLeftAlone)
{
    // numoff 0 is never examined, whatever its dates and price.
    addOffer(1, 0, QStringLiteral("2020-01-01 00:00:00"));
    // locte has a data2I too, here long past, so the row would be at risk if the sweep reached
    // beyond articolo.
    db.exec(
        QStringLiteral("INSERT INTO locte (anno, numero, data2I) VALUES (2024, 7, '2024-01-01 00:00:00')"));
    EXPECT_EQ(offers::controllo_art(db, today), 0);
    const auto r = db.first(QStringLiteral("SELECT przoff, tipoff, data2I FROM articolo WHERE codart = 1"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->value(0).toDouble(), 2.5);
    EXPECT_EQ(r->value(1).toString(), QStringLiteral("L"));
    EXPECT_EQ(r->value(2).toString(), QStringLiteral("2020-01-01 00:00:00"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM locte")).toInt(), 1);
}

TEST_F(OffersTest, EmptyCatalogueChangesNothing)
{
    EXPECT_EQ(offers::controllo_art(db, today), 0);
}

} // namespace
