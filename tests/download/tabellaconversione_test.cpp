/*
 * Runs tabella_conversione on a real database file in a temporary folder and reads back what it
 * wrote to the price and barcode tables. Each test starts from article 10 at 1.25 with one
 * barcode, adds eanconv rows, makes the call and compares the tables and the returned counts. The
 * second argument acts as the price switch: with 1 the sale price is rewritten, with 0 it stays,
 * while alternative barcodes are added in the tests of either kind that expect them.
 */
#include "database/schema.h"
#include "download/tabellaconversione.h"
#include "platform/db/database.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using namespace download;

namespace {

class TabellaConversioneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(schema::createDatabase(dir.filePath(QStringLiteral("dati.db")), schema::Kind::Main));
        ASSERT_TRUE(db.open(dir.filePath(QStringLiteral("dati.db"))));
        articolo(10, 1.25);
        ean(QStringLiteral("8000000000010"), 10);
    }

    // Sale price and list price start equal, so a test that needs to tell them apart has to change
    // one of them afterwards.
    void articolo(int codart, double przori)
    {
        db.exec(QStringLiteral("INSERT INTO articolo (codart, przart, przori) VALUES (?, ?, ?)"),
                {codart, przori, przori});
    }
    void ean(const QString &eanare, int codare)
    {
        db.exec(QStringLiteral("INSERT INTO codean (eanare, codare) VALUES (?, ?)"), {eanare, codare});
    }
    // Fills the alternatives up to four with null variants, so the eight placeholders get a value
    // each and unused columns hold NULL. Entries after the fourth are ignored.
    void conversione(int codfor, const QVariant &ean, const QVariant &azione, const QVariant &fatconv,
                     const QVariantList &alternativi = {})
    {
        QVariantList alt = alternativi;
        while (alt.size() < 4)
            alt << QVariant();
        db.exec(QStringLiteral(
                    "INSERT INTO eanconv (codfor, ean, azione, fatconv, eanalternativo, eanalternativo2, "
                    "eanalternativo3, eanalternativo4) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {codfor, ean, azione, fatconv, alt[0], alt[1], alt[2], alt[3]});
    }
    double prezzo(int codart)
    {
        return db.scalar(QStringLiteral("SELECT przart FROM articolo WHERE codart = ?"), {codart}).toDouble();
    }
    // Rows come in rowid order, so a comparison checks the order of insertion and would also show
    // a barcode added twice.
    QStringList barcode()
    {
        QStringList out;
        QSqlQuery q = db.exec(QStringLiteral("SELECT eanare, codare FROM codean ORDER BY rowid"));
        while (q.next())
            out << q.value(0).toString() + u'|' + q.value(1).toString();
        return out;
    }

    // Declared before db: members are destroyed in reverse order, so the database goes before its
    // folder is removed.
    QTemporaryDir dir;
    Database db;
};

TEST_F(TabellaConversioneTest, PricesFromTheListPriceByActionAndFactor)
{
    struct Case
    {
        const char *what;
        double przori;
        QVariant azione;
        QVariant fatconv;
        double atteso;
    };
    // An upper-case M or a null action multiplies; other texts divide, even a blank. A null factor
    // copies the list price, and factor 0 gives 0 both ways, with no division by zero. The last
    // expected value is a float widened to double: the comparison is exact, so a plain 0.3333
    // would not match.
    const QList<Case> cases{
        {"multiply", 1.25, QStringLiteral("M"), 6, 7.5},
        {"divide", 10, QStringLiteral("D"), 4, 2.5},
        {"factor 0 multiplied", 10, QStringLiteral("M"), 0, 0},
        {"factor 0 divided", 10, QStringLiteral("D"), 0, 0},
        {"lower-case m divides", 10, QStringLiteral("m"), 4, 2.5},
        {"blank divides", 10, QStringLiteral(" "), 4, 2.5},
        {"no action multiplies", 1.25, QVariant(), 2, 2.5},
        {"no factor copies", 3.5, QStringLiteral("D"), QVariant(), 3.5},
        {"rounded half-even to 4 decimals", 1, QStringLiteral("D"), 3, float(0.3333)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db.exec(QStringLiteral("DELETE FROM eanconv"));
        // The sale price of 99 exposes a calculation that starts from the wrong column: the first
        // case would give 594 instead of 7.5.
        db.exec(QStringLiteral("UPDATE articolo SET przori = ?, przart = 99 WHERE codart = 10"), {c.przori});
        conversione(1, QStringLiteral("8000000000010"), c.azione, c.fatconv);
        const ConversioneOutcome out = tabella_conversione(db, 1);
        ASSERT_TRUE(out.done) << qPrintable(out.error);
        EXPECT_EQ(prezzo(10), c.atteso);
        EXPECT_EQ(out.prezzi, 1);
    }
}

TEST_F(TabellaConversioneTest, AlternativeBarcodesAreAddedOnceEvenWithoutPrices)
{
    // Stored with its leading zeros, so the short 777 below has to be padded to 13 digits before
    // it is recognised as present.
    ean(QStringLiteral("0000000000777"), 55); // already there, for another article
    // ABC is not a number and the last alternative is empty: neither becomes a barcode.
    conversione(1, QStringLiteral("8000000000010"), QStringLiteral("M"), 6,
                {QStringLiteral("123"), QStringLiteral("777"), QStringLiteral("ABC"), QString()});
    conversione(2, QStringLiteral("8000000000010"), QStringLiteral("M"), 9, {QStringLiteral("456")});
    // Repeats 123 from the first row. By then it belongs to article 10, so it is neither added
    // again nor moved to article 0.
    conversione(1, QStringLiteral("8009999999999"), QStringLiteral("M"), 9,
                {QStringLiteral("888"), QStringLiteral("123")});

    const ConversioneOutcome out = tabella_conversione(db, 0);
    ASSERT_TRUE(out.done);
    EXPECT_EQ(out.prezzi, 0);
    EXPECT_EQ(prezzo(10), 1.25); // the setting is not 1: no price written
    // 123 for article 10; 777 stays with 55; supplier 2 is never applied; an unknown barcode gives
    // its alternatives article 0.
    EXPECT_EQ(barcode(),
              QStringList({"8000000000010|10", "0000000000777|55", "0000000000123|10", "0000000000888|0"}));

    const QStringList prima = barcode();
    const ConversioneOutcome again = tabella_conversione(db, 0);
    ASSERT_TRUE(again.done);
    EXPECT_EQ(again.barcode, 0);
    EXPECT_EQ(barcode(), prima);
}

// The list price is the base each time: 1.25 x 6 = 7.5. Working from the sale price would give 45
// on the second run.
TEST_F(TabellaConversioneTest, ApplyingTwiceGivesTheSamePrices)
{
    conversione(1, QStringLiteral("8000000000010"), QStringLiteral("M"), 6);
    ASSERT_TRUE(tabella_conversione(db, 1).done);
    ASSERT_TRUE(tabella_conversione(db, 1).done);
    EXPECT_EQ(prezzo(10), 7.5);
}

TEST_F(TabellaConversioneTest, NoSupplierOneRowsChangeNothing)
{
    // Supplier 3, so neither the price nor the alternative barcode may be applied, even with the
    // price switch on.
    conversione(3, QStringLiteral("8000000000010"), QStringLiteral("M"), 6, {QStringLiteral("1")});
    const ConversioneOutcome out = tabella_conversione(db, 1);
    ASSERT_TRUE(out.done);
    EXPECT_EQ(prezzo(10), 1.25);
    EXPECT_EQ(barcode(), QStringList({"8000000000010|10"}));
}

} // namespace
