/*
 * Checks the generated demo list and offers first as raw text, column by column, then by what the
 * importers make of them in a temporary database. The fixture gives each test a fresh folder and
 * database. importa writes one week's list and imports it; a second call works on the rows the
 * first one left, which is how the changes between weeks are measured.
 */
#include "../../bench/listinodemo.h"
#include "database/schema.h"
#include "download/importlistino.h"
#include "platform/db/database.h"
#include "platform/print/ean.h"
#include "promotions/importofferte.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QSet>
#include <QTemporaryDir>

using namespace download;

namespace {

class ListinoDemoTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on an open
    // database holding list 01.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(schema::createDatabase(dir.filePath(QStringLiteral("dati.db")), schema::Kind::Main));
        ASSERT_TRUE(db.open(dir.filePath(QStringLiteral("dati.db"))));
        db.exec(QStringLiteral("INSERT INTO listini (codlis) VALUES ('01')"));
        ASSERT_TRUE(
            textfile::writeLines(dir.filePath(QStringLiteral("darurazavev.txt")), {QStringLiteral("x")}));
    }

    // The write is checked with EXPECT because a gtest ASSERT can't be used in a function that
    // returns a value. Each call overwrites the same listarvek.txt.
    ImportListinoOutcome importa(int settimana)
    {
        listinodemo::Options o;
        o.articoli = articoli;
        o.settimana = settimana;
        const QString path = dir.filePath(QStringLiteral("listarvek.txt"));
        EXPECT_TRUE(listinodemo::scrivi(path, o));
        ImportListinoJob job;
        job.localPath = job.shownPath = path;
        job.codiceListino = QStringLiteral("01");
        job.codiceCedi = 1;
        job.partecipazioneLocal = job.partecipazioneShown = dir.filePath(QStringLiteral("darurazavev.txt"));
        return importaListino(db, job);
    }

    const int articoli = 400;
    // Declared before db, so db is destroyed first and the folder is removed only afterwards.
    QTemporaryDir dir;
    Database db;
};

TEST_F(ListinoDemoTest, RecordsAreWholeAndBarcodesCarryTheirCheckDigit)
{
    listinodemo::Options o;
    o.articoli = articoli;
    const QStringList righe = listinodemo::righe(o);
    EXPECT_EQ(righe.size(), articoli * 3 / 2);
    QSet<QString> unita;
    QSet<int> iva;
    for (const QString &r : righe) {
        ASSERT_EQ(r.size(), 242);
        const auto rec = leggiRecordListino(r);
        ASSERT_TRUE(rec);
        EXPECT_EQ(ean13CheckDigit(rec->ean.left(12)), rec->ean.right(1).toInt()) << qPrintable(rec->ean);
        EXPECT_GT(rec->prezzo, 0);
        EXPECT_GT(rec->imbart, 0);
        unita << rec->umart;
        iva << rec->ivart;
    }
    // Comparing whole sets demands that each of these units and rates appears at least once and
    // that no other does.
    EXPECT_EQ(unita, QSet<QString>({"CT", "PZ", "FR", "BS", "PD"}));
    EXPECT_EQ(iva, QSet<int>({4, 10, 22}));
}

TEST_F(ListinoDemoTest, OffersAndParticipationInTheirColumns)
{
    listinodemo::Options o;
    o.articoli = articoli;
    const QStringList offerte = listinodemo::righeOfferte(o);
    EXPECT_EQ(offerte.size(), 2 * articoli / 50);
    // Columns counted from 1, hence the i + 1 below. The whole list is compared, so a stray
    // semicolon inside a text field fails just as a missing one does.
    const QList<int> separatori{5,   11,  20,  30,  44,  75,  80,  83,  86,  93,  101, 111, 122,
                                133, 135, 145, 151, 202, 218, 319, 330, 341, 367, 372, 374};
    for (const QString &r : offerte) {
        ASSERT_EQ(r.size(), 374);
        QList<int> trovati;
        for (int i = 0; i < r.size(); ++i)
            if (r.at(i) == u';')
                trovati << i + 1;
        EXPECT_EQ(trovati, separatori) << qPrintable(r);
        // mid counts from 0: index 133 is column 134, the single character between the separators
        // at 133 and 135.
        EXPECT_TRUE(r.mid(133, 1) == QStringLiteral("L") || r.mid(133, 1) == QStringLiteral("V"));
        // Columns 31-42 carry the first twelve digits and column 43 the check digit, just before
        // the separator at 44.
        EXPECT_EQ(ean13CheckDigit(r.mid(30, 12)), r.mid(42, 1).toInt());
    }
    EXPECT_EQ(listinodemo::righeAdesioni(o, 123), QStringList({"202400012000123S", "202400013000123S"}));
}

// The demo's offers are what the distributor sends: every line is taken, none refused.
TEST_F(ListinoDemoTest, TheDemoOffersAreAllImported)
{
    ASSERT_TRUE(importa(0).done());
    listinodemo::Options o;
    o.articoli = articoli;
    ASSERT_TRUE(listinodemo::scriviOfferte(dir.path(), o, 123));
    double ricarico = 0;
    const promozioni::EsitoImport esito =
        promozioni::elabora(db, dir.filePath(QStringLiteral("voriradura.txt")),
                            dir.filePath(QStringLiteral("darurazavev.txt")), ricarico, QDate::currentDate());
    EXPECT_TRUE(esito.illeggibile.isEmpty()) << esito.illeggibile.toStdString();
    EXPECT_TRUE(esito.scartate.empty())
        << esito.messaggioScarti(QStringLiteral("voriradura.txt")).toStdString();
    EXPECT_EQ(esito.importate, listinodemo::righeOfferte(o).size());
    EXPECT_EQ(esito.promozioni, int(listinodemo::promozioni().size()));
}

TEST_F(ListinoDemoTest, TheNextWeekRepricesDropsAddsAndMovesBarcodes)
{
    const ImportListinoOutcome prima = importa(0);
    ASSERT_TRUE(prima.done()) << qPrintable(prima.messaggio);
    EXPECT_EQ(prima.nuovi, articoli);
    EXPECT_EQ(prima.barcode, articoli * 3 / 2);

    const ImportListinoOutcome dopo = importa(1);
    ASSERT_TRUE(dopo.done()) << qPrintable(dopo.messaggio);
    // An article is repriced when its index is 3 modulo 20, unless it is dropped, being 7 modulo
    // 50. The first kind ends in 3 and the second in 7, so they never meet and 400 articles give
    // 20.
    int riprezzati = 0;
    for (int i = 0; i < articoli; ++i)
        riprezzati += i % 20 == 3 && i % 50 != 7;
    EXPECT_EQ(dopo.nuovi, articoli / 50);
    EXPECT_EQ(dopo.eliminati, articoli / 50);
    EXPECT_EQ(dopo.variati, riprezzati);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM articolo")).toInt(), articoli);
    // The second barcode of 110 must now lead to 111: the import has to reassign a barcode it
    // already knows.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT codare FROM codean WHERE eanare = ?"),
                        {listinodemo::barcode(110, 2)})
                  .toInt(),
              listinodemo::codice(111));
    // 107 is 7 modulo 50, so it is dropped, and its barcodes must go with it.
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT count(*) FROM codean WHERE codare = ?"), {listinodemo::codice(107)})
            .toInt(),
        0);
}

} // namespace
