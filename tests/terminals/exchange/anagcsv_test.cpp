/*
 * Checks the barcode export of the article catalogue at three levels: one record from rigaAnag,
 * the bytes and row count of anagCsv over a seeded database, and the Ord06a window that writes the
 * file when Command1 is clicked. The database tests each build their own CoreTestSession, register
 * the windows and create the database before seeding or showing anything. The window tests make
 * the C:\tarvek folder before the click, then read back the written file or the messages the
 * session recorded.
 */
#include "app/windowcatalog.h"
#include "core/session.h"
#include "platform/db/database.h"
#include "support/controls.h"
#include "support/core_testsession.h"
#include "support/testdata.h"
#include "terminals/exchange/anagcsv.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QLabel>

using namespace terminals;

TEST(AnagCsv, LinesOfTheWorkedExamples)
{
    // The description right after ";", then blanks to 47 characters.
    const struct
    {
        // Leading zeros are dropped but one digit stays: thirteen zeros give "0", and
        // 0000080012348 gives 80012348.
        const char *eanare;
        const char *desart;
        const char *start;
        // Written as a sum: blanks that fill the description to 30 characters, then blanks that
        // fill the record to 47. "ACQUA MINERALE 1,5L" has 19 characters, so 11; code, semicolon
        // and description then take 14 + 30 = 44, so 3 more. The long description is cut at 30 and
        // needs only the last 3.
        int blanks;
    } cases[] = {
        {"8001234567897", "ACQUA MINERALE 1,5L", "8001234567897;ACQUA MINERALE 1,5L", 11 + 3},
        {"0000000000000", "SENZA CODICE", "0;SENZA CODICE", 18 + 15},
        {"0000080012348", "EAN OTTO", "80012348;EAN OTTO", 22 + 8},
        {"8001234567897", "UNA DESCRIZIONE MOLTO LUNGA CHE SUPERA I TRENTA",
         "8001234567897;UNA DESCRIZIONE MOLTO LUNGA CH", 3},
        // A line break in the description stays inside the record.
        {"8001234567897", "ACQUA\r\nMINERALE\n", "8001234567897;ACQUA  MINERALE ", 14 + 3},
    };
    for (const auto &c : cases) {
        const QString line = rigaAnag(QString::fromLatin1(c.eanare), QString::fromLatin1(c.desart));
        EXPECT_EQ(line, QString::fromLatin1(c.start) + QString(c.blanks, u' ')) << c.eanare;
        // The 47 characters exclude the line end; CR LF appears only in the output of anagCsv.
        EXPECT_EQ(line.size(), 47);
    }
}

TEST(AnagCsv, OneLinePerBarcodeOfAnExistingArticleByteExact)
{
    CoreTestSession t;
    app::registerWindows(t.session());
    ASSERT_TRUE(t.creaDatabase());
    Database &db = t.session().dati;
    testdata::articolo(db, {20, QStringLiteral("CAFFÈ"), QStringLiteral("PZ"), 1, 2, 22});
    testdata::ean(db, QStringLiteral("8000000000020"), 20);
    testdata::ean(db, QStringLiteral("0000020000207"), 20);
    testdata::ean(db, QStringLiteral("8000000000099"), 99); // article missing: counted, no line
    // Stored after article 20 yet expected first in the file, so output in plain insertion order
    // would fail.
    testdata::articolo(db, {10, QStringLiteral("PANE"), QStringLiteral("PZ"), 1, 2, 4});
    testdata::ean(db, QStringLiteral("0000000000000"), 10);
    const AnagCsv csv = anagCsv(db);
    // Four barcodes are counted although only three lines are written.
    EXPECT_EQ(csv.rows, 4);
    QByteArray expected;
    expected += QByteArray("0;PANE") + QByteArray(26, ' ') + QByteArray(15, ' ') + "\r\n";
    for (const QByteArray &ean : {QByteArray("8000000000020"), QByteArray("20000207")}) {
        QByteArray l = ean + ";CAFF\xC8" + QByteArray(25, ' ');
        // The two codes differ in length, 13 and 8 digits, so the final padding differs too: 44
        // characters grow by 3, 39 by 8.
        expected += l.leftJustified(47, ' ') + "\r\n";
    }
    // The order of two barcodes of one article is the table's: compare as a set of lines.
    QList<QByteArray> got = csv.bytes.split('\n');
    // Both texts end in a line feed, so each split leaves one empty last element; an extra or
    // repeated line would still break the equality.
    QList<QByteArray> want = expected.split('\n');
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    // Sorting threw the order away, so the place of article 10 is checked on the unsorted bytes.
    EXPECT_TRUE(csv.bytes.startsWith("0;PANE"));
}

TEST(AnagCsv, EmptyCatalogueWritesAnEmptyFileAndSaysSo)
{
    CoreTestSession t;
    app::registerWindows(t.session());
    ASSERT_TRUE(t.creaDatabase());
    t.session().windows().show(QStringLiteral("Ord06a"));
    auto *w = t.session().windows().find<Ord06aWindow>(QStringLiteral("Ord06a"));
    ASSERT_NE(w, nullptr);
    QDir().mkpath(t.local(QStringLiteral("C:\\tarvek")));
    controls::click(*w, "Command1");
    EXPECT_TRUE(t.shown().contains(QStringLiteral("Attenzione archivio vuoto")));
    QFile f(t.local(Ord06aWindow::outputFile()));
    // The file must exist even with nothing to export; size 0 then rules out a header or a stray
    // line end.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.size(), 0);
}

// The window and its message name the file where the clerk finds it on this machine.
TEST(AnagCsv, TheWindowNamesTheFileByItsLocalPath)
{
    CoreTestSession t;
    app::registerWindows(t.session());
    ASSERT_TRUE(t.creaDatabase());
    testdata::articolo(t.session().dati, 1001);
    testdata::ean(t.session().dati, QStringLiteral("8001234567897"), 1001);
    t.session().windows().show(QStringLiteral("Ord06a"));
    auto *w = t.session().windows().find<Ord06aWindow>(QStringLiteral("Ord06a"));
    ASSERT_NE(w, nullptr);
    const QString file = QDir::toNativeSeparators(t.local(Ord06aWindow::outputFile()));
    const QString nota = w->findChild<QLabel *>(QStringLiteral("Label2"))->text();
    EXPECT_TRUE(nota.contains(file)) << nota.toStdString();
    if (const QString grabs = qEnvironmentVariable("TARVEK_GRAB_DIR"); !grabs.isEmpty())
        w->grab().save(grabs + QStringLiteral("/Ord06a.png"));
    QDir().mkpath(t.local(QStringLiteral("C:\\tarvek")));
    controls::click(*w, "Command1");
    // Stops the test here when no message came, because first() needs a list that is not empty.
    ASSERT_EQ(t.shown().size(), 1);
    EXPECT_EQ(t.shown().first(), QStringLiteral("Elaborazione terminata,il file ") + file +
                                     QStringLiteral("  è stato preparato"));
    for (const QString &said : QStringList{nota, t.shown().first()})
        EXPECT_FALSE(said.contains(QStringLiteral("c:\\"), Qt::CaseInsensitive)) << said.toStdString();
}
