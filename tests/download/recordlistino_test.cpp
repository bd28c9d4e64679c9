/*
 * Builds fixed-column price list lines with the shared test helpers, reads them back through the
 * record parser and compares the fields. An article starts from the helper's default values and a
 * test overwrites just the columns it is about, so a failure points at those columns. Lines that
 * are refused, too short or too long go through the same parser. The remaining tests cover the
 * choice of list file by code, the percentage of a price change and the progress counter, which
 * alone carries state from one call to the next.
 */
#include "download/importlistino.h"
#include "download/recordlistino.h"
#include "listino_support.h"

#include <gtest/gtest.h>

using namespace download;
using namespace listinotest;

TEST(RecordListino, ReadsEveryFieldAtItsColumns)
{
    Articolo a;
    a.codice = QStringLiteral("   123456");
    a.descrizione = QStringLiteral("SPAGHETTI N.5");
    a.imballo = QStringLiteral(" 24");
    a.iva = QStringLiteral("10");
    const auto r = leggiRecordListino(riga(a));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->codart, 123456);
    // Text fields keep their full column width, trailing blanks included, so expected values are
    // padded: 30 for this description, 20 for the group names, 50 for the long text.
    EXPECT_EQ(r->desart, QStringLiteral("SPAGHETTI N.5").leftJustified(30));
    EXPECT_EQ(r->umart, QStringLiteral("PZ"));
    EXPECT_EQ(r->imbart, 24);
    EXPECT_EQ(r->ivart, 10);
    EXPECT_DOUBLE_EQ(r->prezzo, 1.25);
    EXPECT_EQ(r->ean, QStringLiteral("8001234567895"));
    EXPECT_EQ(r->desgru, QStringLiteral("PASTA E RISO").leftJustified(20));
    EXPECT_EQ(r->dessot, QStringLiteral("PASTA SECCA").leftJustified(20));
    EXPECT_EQ(r->codgru, 101);
    EXPECT_EQ(r->validoDal, QStringLiteral("04/03/2024"));
    EXPECT_EQ(r->validoAl, QStringLiteral("17/03/2024"));
    EXPECT_EQ(r->tipart, QStringLiteral("1"));
    EXPECT_EQ(r->ffmd, QStringLiteral("P"));
    EXPECT_EQ(r->desa50, a.lunga.leftJustified(50));
}

TEST(RecordListino, LinesThatAreNoArticleRecords)
{
    // The code must be a number once its blanks are set aside: letters before or among the digits
    // refuse the whole line, and so does a blank code.
    for (const QString &code :
         {QStringLiteral("ABC123456"), QStringLiteral("         "), QStringLiteral("12345X789")}) {
        Articolo a;
        a.codice = code;
        EXPECT_FALSE(leggiRecordListino(riga(a))) << qPrintable(code);
    }
    EXPECT_FALSE(leggiRecordListino(QString()));
    EXPECT_FALSE(leggiRecordListino(QStringLiteral("TESTATA LISTINO")));
}

TEST(RecordListino, PriceAndNumberFields)
{
    struct Case
    {
        const char *prezzo;
        double atteso;
        bool numerico;
    };
    // The price counts ten-thousandths: 0012500 is 12500 / 10000 = 1.25. With 00125AB the leading
    // digits still give 125 / 10000 = 0.0125, but the field is flagged as not numeric, which also
    // tells a blank price from a real zero.
    for (const Case &c : {Case{"0012500", 1.25, true}, Case{"0000000", 0, true}, Case{"       ", 0, false},
                          Case{"1234567", 123.4567f, true}, Case{"00125AB", 0.0125, false}}) {
        Articolo a;
        a.prezzo = QLatin1String(c.prezzo);
        const auto r = leggiRecordListino(riga(a));
        ASSERT_TRUE(r);
        // The parsed price has float precision, so the expected value is narrowed too; 0.0125 as a
        // plain double would not match.
        EXPECT_DOUBLE_EQ(r->prezzo, float(c.atteso)) << c.prezzo;
        EXPECT_EQ(r->prezzoNumerico, c.numerico) << c.prezzo;
    }
    Articolo a;
    // Unlike a blank code, blank numeric fields here leave the record valid and read as 0.
    a.imballo = QStringLiteral("   ");
    a.iva = QStringLiteral("4 ");
    a.codgru = QStringLiteral("   ");
    const auto r = leggiRecordListino(riga(a));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->imbart, 0);
    EXPECT_EQ(r->ivart, 4);
    EXPECT_EQ(r->codgru, 0);
}

TEST(RecordListino, ShortLinesArePaddedAndLongLinesCutAt256)
{
    const QString corta = riga(Articolo{}).left(60);
    const auto r = leggiRecordListino(corta);
    ASSERT_TRUE(r);
    // The barcode cut short by the line's end is what the line holds of it, by its key.
    EXPECT_EQ(r->ean, QStringLiteral("8001234"));
    EXPECT_EQ(r->desgru, QString(20, u' '));
    EXPECT_EQ(r->desa50, QString(50, u' '));

    QString lunga = riga(Articolo{}).leftJustified(300, u'X');
    // Fills offsets 243 to 255, the last 13 before the cut, to show that the long description does
    // not reach into them.
    lunga.replace(243, 13, QStringLiteral("QQQQQQQQQQQQQ"));
    const auto l = leggiRecordListino(lunga);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->desa50, Articolo{}.lunga.leftJustified(50));
}

TEST(RecordListino, FileNameByListCode)
{
    EXPECT_EQ(fileListino(QStringLiteral("33")), QStringLiteral("agelistarvek.txt"));
    EXPECT_EQ(fileListino(QStringLiteral("04")), QStringLiteral("listarvek4.txt"));
    EXPECT_EQ(fileListino(QStringLiteral("01")), QStringLiteral("listarvek.txt"));
    EXPECT_EQ(fileListino(QStringLiteral("02")), QStringLiteral("listarvek.txt"));
    // The code is compared as text, so "4" without its zero gets the default file.
    EXPECT_EQ(fileListino(QStringLiteral("4")), QStringLiteral("listarvek.txt"));
}

TEST(RecordListino, ChangeInPercentAsTheItalianSystemShowsIt)
{
    // 0.25 / 2 is 12.5 percent; the decimals are dropped toward zero, hence 12, and -12 rather
    // than -13 for the fall.
    EXPECT_DOUBLE_EQ(percentualeVariazione(2.25, 2.0), 12);
    EXPECT_DOUBLE_EQ(percentualeVariazione(1.75, 2.0), -12);
    EXPECT_DOUBLE_EQ(percentualeVariazione(3.0, 1.5), 100);
    EXPECT_DOUBLE_EQ(percentualeVariazione(1.5, 3.0), -50);
    // 0.4 / 3 -> 13,3333 shown, "13,333" kept, 13 read
    EXPECT_DOUBLE_EQ(percentualeVariazione(3.4f, 3.0), 13);
}

TEST(RecordListino, ProgressStepsAndWrapsPast20000)
{
    Avanzamento bar;
    // Each step is 20000 / 4 = 5000; exactly 20000 is still returned, and the step after it gives
    // 0.
    bar.inizia(4);
    for (int expected : {5000, 10000, 15000, 20000, 0})
        EXPECT_EQ(bar.avanza(), expected);
    bar.inizia(3); // step 6666.6667: the third step passes 20000 by a ten-thousandth
    for (int expected : {6666, 13333, 0})
        EXPECT_EQ(bar.avanza(), expected);
}
