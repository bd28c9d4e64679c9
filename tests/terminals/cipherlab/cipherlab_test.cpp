#include "app/windowcatalog.h"
#include "database/barcodeholders.h"
#include "database/catalogue.h"
#include "database/schemaupgrade.h"
#include "orders/linetotal.h"
#include "platform/db/database.h"
#include "platform/db/progresshandler.h"
#include "platform/print/recordingprinter.h"
#include "readings/readings.h"
#include "spreadsheets/foglio_support.h"
#include "spreadsheets/foglioordine.h"
#include "support/terminals_support.h"
#include "terminals/engine/aggiunge.h"
#include "terminals/engine/dispatcher.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/importwindow.h"
#include "terminals/engine/notfoundreport.h"
#include "terminals/engine/readingimport.h"
#include "terminals/engine/sources.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>
#include <tuple>

using namespace terminals;
using namespace readings;
using namespace terminalstest;
namespace holders = catalogo::holders;

namespace {

// The barcode a look-up found, or "-".
QString barcodeOf(const std::optional<holders::Found> &found)
{
    return found ? found->barcode : QStringLiteral("-");
}

// The article of a barcode a look-up found, as a reading's ladder gives it.
qint32 articleOf(Database &db, const std::optional<holders::Found> &found)
{
    return found ? catalogo::catalogoDi(db).articoloDelBarcode(found->barcode, found->article).value_or(0)
                 : 0;
}

class Family20 : public TerminalWindowsTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TerminalWindowsTest::SetUp());
        Database &db = t.session().dati;
        // 1234 holds the barcode 0000000012340; 5678 has a barcode whose article is missing.
        testdata::articolo(db, {1234, QStringLiteral("PASTA"), QStringLiteral("PZ"), 2, 1.5, 10});
        testdata::ean(db, QStringLiteral("0000000012340"), 1234);
        testdata::ean(db, QStringLiteral("8009999999990"), 5678);
    }

    // The barcodes of the long files, in the order they are added: the 14-character ones are the
    // longest, one is held by the one before, letters of other case and accents, a Kelvin sign
    // (a K), then 300 fillers that a scan for each reading would read through (every fifth
    // article exists), which it gives back.
    QStringList longCatalogue()
    {
        Database &db = t.session().dati;
        for (const qint32 code : {2001, 2002, 2003, 4567897})
            testdata::articolo(db, {code, QStringLiteral("ART %1").arg(code), QStringLiteral("PZ"), 1, 1, 4});
        testdata::ean(db, QStringLiteral("29000000000019"), 2001);
        testdata::ean(db, QStringLiteral("2900000000001"), 2002);
        testdata::ean(db, QStringLiteral("promoàbc12345x"), 2003);
        testdata::ean(db, QStringLiteral("\u212Aab004567897zz"), 2004);
        QStringList fillers;
        for (int i = 0; i < 300; ++i) {
            fillers << QStringLiteral("77%1").arg((qint64(i) * 7919 + 13) % 100000000000LL, 11, 10,
                                                  QLatin1Char('0'));
            testdata::ean(db, fillers.last(), 3000 + i);
            if (i % 5 == 0)
                testdata::articolo(db, {3000 + i, QStringLiteral("F"), QStringLiteral("PZ"), 1, 1, 4});
        }
        return fillers;
    }

    // The import of a reading file of the root, kept, by that layout into order 1 of 2024.
    ImportJob fileJob(const char *layout, const QString &file)
    {
        ImportJob job;
        job.layout = tracciato(QString::fromLatin1(layout));
        job.localPath = t.local(file);
        job.shownPath = job.localPath;
        job.deletion = DeletionRule::Keep;
        job.order = {2024, 1, QDate(2024, 3, 20), 1, QStringLiteral("ROSSI"), QStringLiteral("01")};
        // The cases take a file again on purpose: the clerk says so.
        job.again = [](const QString &, TakeAgainOffer) { return TakeAgain::All; };
        return job;
    }

    // The readings of the lines, looked up and written as a new order.
    ImportOutcome run(const char *layout, const QStringList &lines)
    {
        std::vector<Record> rows;
        for (qsizetype i = 0; i < lines.size(); ++i)
            rows.push_back({int(i + 1), lines.at(i), {}});
        const ReadingSource source = sources::fixedRows(rows);
        ImportJob job;
        job.layout = tracciato(QString::fromLatin1(layout));
        job.source = &source;
        job.deletion = DeletionRule::Keep;
        job.order = {2024, 1, QDate(2024, 3, 20), 1, QStringLiteral("ROSSI"), QStringLiteral("01")};
        return importReadings(t.session().dati, job);
    }
};

QStringList codes(const std::vector<NotFound> &list)
{
    QStringList out;
    for (const NotFound &n : list)
        out << (n.kind == NotFound::Kind::Barcode ? QStringLiteral("1:") : QStringLiteral("2:")) + n.code;
    return out;
}

} // namespace

// The C8001 ladder: the first 12 digits anywhere in a barcode, then the article of those 12
// digits as a number (12345 asks for 1234), then the barcode found.
TEST_F(Family20, C8001Ladder)
{
    const struct
    {
        QString line;
        qint32 article; // 0: not found
        const char *eanrig;
    } cases[] = {
        {QStringLiteral("R8001234567897  0006"), 1001, "8001234567897"},
        {QStringLiteral("R8001234567890  0001"), 1001, "8001234567897"}, // wrong check digit
        {QStringLiteral("R12345          0002"), 1234, "0000000012340"}, // codare 1234, not 12345
        {QStringLiteral("R8009999999990  0001"), 0, ""},                 // article missing
        {QStringLiteral("R12'4           0001"), 0, ""},                 // no number: reported
    };
    for (const auto &c : cases) {
        t.session().dati.exec(QStringLiteral("DELETE FROM movimenti"));
        t.session().dati.exec(QStringLiteral("DELETE FROM testa"));
        const ImportOutcome out = run("C8001", {c.line, QStringLiteral("X ignored")});
        if (!c.article) {
            // Nothing read: no order, the reading named.
            EXPECT_FALSE(out.done()) << c.line.toStdString();
            EXPECT_TRUE(out.reason.contains(c.line.trimmed())) << out.reason.toStdString();
            continue;
        }
        ASSERT_TRUE(out.done()) << out.reason.toStdString();
        EXPECT_EQ(value(QStringLiteral("SELECT articoli FROM movimenti")).toInt(), c.article)
            << c.line.toStdString();
        EXPECT_EQ(value(QStringLiteral("SELECT eanrig FROM movimenti")).toString(),
                  QString::fromLatin1(c.eanrig));
    }
}

// C8000: 8-character codes gain five zeros, characters 4-12 as an article code, the two forms.
TEST_F(Family20, C8000CodesAndForms)
{
    const ImportOutcome out =
        run("C8000", {QStringLiteral("8001234567897,0"), // known: quantity 0 is 1
                      QStringLiteral("12345678,3"),      // 0000012345678: article 1234567
                      QStringLiteral("XYZ000001234X,2"), // characters 4-12: article 1234
                      QStringLiteral("ABC00000999Z9,1"), // article 999 missing
                      QStringLiteral("ABC'x,1"),         // no whole number: second form
                      QStringLiteral("   "),             // blank: passed over
                      QStringLiteral("8001234567897")}); // no comma: listed, not read
    ASSERT_TRUE(out.done()) << out.reason.toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM movimenti")).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT quantita FROM movimenti WHERE bns = 1")).toDouble(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT eanrig FROM movimenti WHERE bns = 2")).toString(),
              QStringLiteral("0000000012340"));
    EXPECT_EQ(codes(out.notFound),
              (QStringList{QStringLiteral("2:0000012345678"), QStringLiteral("2:ABC00000999Z9"),
                           QStringLiteral("2:ABC'x")}));
    ASSERT_EQ(out.cut.size(), 1u);
    EXPECT_EQ(out.cut[0].code.trimmed(), QStringLiteral("8001234567897"));
    std::vector<NotFound> described = out.notFound;
    described[0].kind = NotFound::Kind::Barcode;
    described[0].description = QStringLiteral("BISCOTTI");
    const auto lines = reportLines(reportForm(*tracciato(QStringLiteral("C8000"))), described, false);
    EXPECT_EQ(lines[0][0].text, QStringLiteral("Articolo non Trovato !!!!!!!  ->>0000012345678 BISCOTTI"));
    EXPECT_EQ(lines[1][0].text, QStringLiteral("Articolo non Trovato !!!!!!!  ->>ABC00000999Z9"));
}

// C8200: field 1 as 13 digits, quantity in field 3, lines of fewer fields reported; C8002 units.
TEST_F(Family20, C8200LinesAndC8002Units)
{
    ImportOutcome out = run("C8200", {QStringLiteral("8001234567897,x,3"), QStringLiteral("1234,,7"),
                                      QStringLiteral("8001234567897,5"), QStringLiteral("8001234567897,,0")});
    ASSERT_TRUE(out.done());
    EXPECT_EQ(value(QStringLiteral("SELECT GROUP_CONCAT(quantita) FROM movimenti")).toString(),
              QStringLiteral("3.0,0.0"));
    EXPECT_EQ(codes(out.notFound), QStringList{QStringLiteral("1:0000000001234")});
    ASSERT_EQ(out.cut.size(), 1u);
    EXPECT_EQ(out.cut[0].code.trimmed(), QStringLiteral("8001234567897,5"));
    const auto lines = reportLines(reportForm(*tracciato(QStringLiteral("C8200"))), {out.notFound[0]}, false);
    EXPECT_EQ(lines[0][0].text, QStringLiteral("Articolo non Trovato !!!!!!!  ->>0000000001234  7"));

    t.session().dati.exec(QStringLiteral("DELETE FROM movimenti"));
    t.session().dati.exec(QStringLiteral("DELETE FROM testa"));
    out = run("C8002", {QStringLiteral("8001234567897,012"), QStringLiteral("8001234567897,005"),
                        QStringLiteral("8001234567897,12"), QStringLiteral("ABC,1")});
    ASSERT_TRUE(out.done());
    EXPECT_EQ(value(QStringLiteral("SELECT GROUP_CONCAT(unitam || quantita, ' ') FROM movimenti")).toString(),
              QStringLiteral("BS12.0 PZ5.0 CT12.0"));
    EXPECT_EQ(out.notFound.size(), 1u);
}

// WCE: 7 characters when column 8 is blank, else 12, found anywhere in a barcode.
TEST_F(Family20, WceCodes)
{
    const auto r = readingsOf(*tracciato(QStringLiteral("DLWCE")),
                              QStringList{QStringLiteral("1234567             000012"),
                                          QStringLiteral("8001234567897       12345 "),
                                          QStringLiteral("80012345            1     ")});
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].barcode, QStringLiteral("1234567"));
    EXPECT_EQ(r[0].quantity, 12);
    EXPECT_EQ(r[1].barcode, QStringLiteral("800123456789"));
    EXPECT_EQ(r[1].quantity, 12345); // carried whole
    EXPECT_EQ(r[2].barcode, QStringLiteral("80012345    "));
    const ImportOutcome out = run("DLWCE", {QStringLiteral("1234567             000001"),
                                            QStringLiteral("8001234567890       000002"),
                                            QStringLiteral("12'%_67             000003")});
    ASSERT_TRUE(out.done());
    EXPECT_EQ(value(QStringLiteral("SELECT GROUP_CONCAT(eanrig, ' ') FROM movimenti")).toString(),
              QStringLiteral("8001234567897 8001234567897"));
    EXPECT_EQ(out.notFound.size(), 1u); // wildcards in the code match nothing
}

// DOLC: the blank-separated form when the second piece is a number, else the fixed form.
TEST_F(Family20, DolcTwoForms)
{
    const struct
    {
        QString line;
        const char *code;
        double quantity;
    } cases[] = {
        {QStringLiteral("8001234567897 12"), "8001234567897", 12},
        {QStringLiteral("123 4"), "0000000000123", 4},
        {QStringLiteral("8001234567897012"), "8001234567897", 12},
        {QStringLiteral("80012345678971234"), "8001234567897", 123},
        {QStringLiteral("8001234567897  12"), "8001234567897", 1},
        {QStringLiteral("8001234567897 0"), "8001234567897", 1},
        {QStringLiteral("ABC 5"), "ABC", 5},
    };
    for (const auto &c : cases) {
        const auto r = readingsOf(*tracciato(QStringLiteral("DOLC")), QStringList{c.line});
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].barcode, QString::fromLatin1(c.code)) << c.line.toStdString();
        EXPECT_EQ(r[0].quantity, c.quantity) << c.line.toStdString();
    }
    const auto blank = readingsOf(*tracciato(QStringLiteral("DOLC")), QStringList{QString()});
    EXPECT_FALSE(blank[0].codeValid);
    const auto lines = reportLines(reportForm(*tracciato(QStringLiteral("DOLC"))),
                                   {{NotFound::Kind::Barcode, 5, QStringLiteral("ABC")},
                                    {NotFound::Kind::Article, 5, QStringLiteral("8009999999990")}},
                                   false);
    EXPECT_EQ(lines[0][0].text, QStringLiteral("Articolo non Trovato !!!!!!!  ->>ABC "));
    EXPECT_EQ(lines[1][0].text, QStringLiteral("Articolo non Trovato !!!!!!!  ->>8009999999990"));
}

// "Aggiunge a Ordine" of the BHT window: the window's own reader, equal barcodes merged into the
// year's last order.
TEST_F(Family20, CosvalAddsToTheLastOrder)
{
    Database &db = t.session().dati;
    t.scriviFile(QStringLiteral("C:\\bht\\orders\\a.dat"), crlf({QStringLiteral("xxxxx800123456789700002")}));
    auto *w = qobject_cast<TerminalImportWindow *>(t.session().windows().show(QStringLiteral("trxcosval")));
    ASSERT_NE(w, nullptr);
    w->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    ASSERT_EQ(value(QStringLiteral("SELECT quantita FROM movimenti")).toDouble(), 2);

    t.scriviFile(QStringLiteral("C:\\bht\\orders\\b.dat"), crlf({QStringLiteral("xxxxx800123456789700003"),
                                                                 QStringLiteral("xxxxx000000001234000001")}));
    w = qobject_cast<TerminalImportWindow *>(t.session().windows().show(QStringLiteral("trxcosval")));
    ASSERT_NE(w, nullptr);
    auto *check1 = w->findChild<QCheckBox *>(QStringLiteral("Check1"));
    ASSERT_TRUE(check1->isEnabled());
    check1->click();
    auto *command2 = w->findChild<QPushButton *>(QStringLiteral("Command2"));
    EXPECT_FALSE(command2->isHidden());
    EXPECT_TRUE(w->findChild<QPushButton *>(QStringLiteral("Command1"))->isHidden());
    command2->click();
    EXPECT_EQ(count(db, QStringLiteral("testa")), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT GROUP_CONCAT(quantita, ' ') FROM movimenti")).toString(),
              QStringLiteral("5.0 1.0"));
    EXPECT_FALSE(t.esiste(QStringLiteral("C:\\bht\\orders\\b.dat")));
}

// No file at load: the message, then only "Uscita"; the dispatcher opens every window of the group.
TEST_F(Family20, DispatcherAndUnsetWindows)
{
    Session &s = t.session();
    expectDispatcherOpens(t, {
                                 {"C8001", "C:\\cipherlab\\8001\\prova.txt", "trxc8001", nullptr},
                                 {"C8000", "C:\\cipherlab\\dati.txt", "trxc8000", nullptr},
                                 {"C8200", "C:\\cipherlab\\2024a.txt", "trxc8200", nullptr},
                                 {"DLWCE", "C:\\term\\movim.txt", "trxwce", nullptr},
                                 {"COSVALDE", "C:\\bht\\orders\\x.dat", "trxcosval", nullptr},
                                 {"DOLC", "C:\\rufopdv\\ff\\ordine\\ORDINE1.txt", "trxdolcavia", nullptr},
                             });
    for (const char *window : {"trxdolcavia", "trxcosval", "trxc8001"}) {
        auto *w = qobject_cast<TerminalImportWindow *>(s.windows().show(QString::fromLatin1(window)));
        ASSERT_NE(w, nullptr) << window;
        EXPECT_EQ(t.shown().last(), QStringLiteral("File Dati Terminalino non esiste ..."));
        EXPECT_TRUE(w->findChild<QPushButton *>(QStringLiteral("Command1"))->isHidden());
        EXPECT_TRUE(w->findChild<QPushButton *>(QStringLiteral("Command2"))->isHidden());
        EXPECT_FALSE(w->findChild<QPushButton *>(QStringLiteral("Annulla"))->isHidden());
        w->close();
    }
}

// C8200's report is a PDF of its own under the root, named after the order; the system printer
// stays the one the user chose.
TEST_F(Family20, C8200ReportIsAPdfOfItsOwn)
{
    Session &s = t.session();
    const QString before = s.printers().defaultName();
    t.scriviFile(QStringLiteral("C:\\cipherlab\\2024a.txt"),
                 crlf({QStringLiteral("8001234567897,,2"), QStringLiteral("1234,,7")}));
    auto *w = qobject_cast<TerminalImportWindow *>(s.windows().show(QStringLiteral("trxc8200")));
    ASSERT_NE(w, nullptr);
    w->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    ASSERT_EQ(printers->documents().size(), 1);
    const RecordedDocument &doc = printers->documents().front();
    EXPECT_EQ(doc.deviceName, QStringLiteral("PDFCreator"));
    EXPECT_TRUE(doc.pdfFile.startsWith(t.root())) << doc.pdfFile.toStdString();
    EXPECT_TRUE(doc.pdfFile.contains(QStringLiteral("2024_1"))) << doc.pdfFile.toStdString();
    EXPECT_TRUE(
        doc.texts().join(u'|').contains(QStringLiteral("Articolo non Trovato !!!!!!!  ->>0000000001234  7")));
    EXPECT_EQ(s.printers().defaultName(), before);
    EXPECT_TRUE(t.shown().join(u'|').contains(QFileInfo(doc.pdfFile).fileName()))
        << t.shown().join(u'|').toStdString();
}

// C8001: an article code of the first twelve digits (here 4321), whose barcode holds no such
// digits, finds its barcode by the code.
TEST_F(Family20, C8001ArticleOfTheFirstTwelveDigits)
{
    testdata::articolo(t.session().dati, {4321, QStringLiteral("PANE"), QStringLiteral("PZ"), 1, 1, 4});
    testdata::ean(t.session().dati, QStringLiteral("8001111111113"), 4321);
    t.scriviFile(QStringLiteral("C:\\cipherlab\\8001\\prova.txt"),
                 crlf({QStringLiteral("R43210          0002")}));
    auto *w = qobject_cast<TerminalImportWindow *>(t.session().windows().show(QStringLiteral("trxc8001")));
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    EXPECT_EQ(value(QStringLiteral("SELECT articoli || '/' || eanrig || '/' || quantita FROM movimenti"))
                  .toString(),
              QStringLiteral("4321/8001111111113/2.0"));
}

// C8000 "Aggiunge a Ordine": a quantity of 0 adds 0 (a new order reads it as 1).
TEST_F(Family20, C8000AppendKeepsAZeroQuantity)
{
    const QString file = QStringLiteral("C:\\cipherlab\\dati.txt");
    t.scriviFile(file, crlf({QStringLiteral("8001234567897,2")}));
    auto *w = qobject_cast<TerminalImportWindow *>(t.session().windows().show(QStringLiteral("trxc8000")));
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    ASSERT_EQ(value(QStringLiteral("SELECT quantita FROM movimenti")).toDouble(), 2);

    t.scriviFile(file, crlf({QStringLiteral("8001234567897,0")}));
    w = qobject_cast<TerminalImportWindow *>(t.session().windows().show(QStringLiteral("trxc8000")));
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->findChild<QCheckBox *>(QStringLiteral("Check1")), Qt::LeftButton);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Command2")), Qt::LeftButton);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) || '/' || TOTAL(quantita) FROM movimenti")).toString(),
              QStringLiteral("1/2.0"));
    EXPECT_FALSE(t.esiste(file)) << t.shown().join(u'|').toStdString();
}

// C8000 "Aggiunge a Ordine" books the article of the first barcode added that holds the code, as
// the new orders' ladders find it, not the first in the index's order; each file appended in turn
// to the order the window made.
TEST_F(Family20, C8000AppendTakesTheFirstBarcodeAdded)
{
    Database &db = t.session().dati;
    for (const qint32 code : {100406, 104739, 2003, 5555, 4001, 4002})
        testdata::articolo(db, {code, QStringLiteral("ART %1").arg(code), QStringLiteral("PZ"), 1, 1, 4});
    // In the order they are added; the index gives "1053..." before "8000...".
    testdata::ean(db, QStringLiteral("8000536200017"), 100406);
    testdata::ean(db, QStringLiteral("1053620000000"), 104739);
    testdata::ean(db, QStringLiteral("9912345678000"), 5555); // holds "12345678", not "0000012345678"
    testdata::ean(db, QStringLiteral("0000012345678"), 1234);
    testdata::ean(db, QStringLiteral("promoàbc12345x"), 2003);
    // A blank in front makes another barcode, here of another article.
    testdata::ean(db, QStringLiteral("810123456789"), 4001);
    testdata::ean(db, QStringLiteral(" 810123456789"), 4002);
    testdata::ean(db, QStringLiteral("830000000005"), 4001);
    const QString file = QStringLiteral("C:\\cipherlab\\dati.txt");
    t.scriviFile(file, crlf({QStringLiteral("8001234567897,1")}));
    auto *w = open("trxc8000");
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    ASSERT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM movimenti")).toInt(), 1);

    const struct
    {
        QString line;
        qint32 article;
        QString eanrig;
        qint32 nowOf = 0; // the article the barcode is given to before the reading, if any
    } cases[] = {
        {QStringLiteral("05362,2"), 100406, QStringLiteral("8000536200017")},
        {QStringLiteral("10536,3"), 104739, QStringLiteral("1053620000000")},
        {QStringLiteral("12345678,4"), 1234, QStringLiteral("0000012345678")}, // five zeros in front
        {QStringLiteral("MOÀB,5"), 2003, QStringLiteral("promoàbc12345")},
        {QStringLiteral("mo\u00e0bc1,6"), 2003, QStringLiteral("promoàbc12345")},
        {QStringLiteral("6053620,7"), 0, QString()}, // none holds it: nothing added, the file kept
        {QStringLiteral("810123456789,2"), 4001, QStringLiteral("810123456789")},
        // The order's line of that barcode but for its blank is another article's: a line of its own.
        {QStringLiteral(" 810123456789,3"), 4002, QStringLiteral("810123456789")},
        // The order's line of the barcode is of the article that held it then.
        {QStringLiteral("830000000005,4"), 4001, QStringLiteral("830000000005")},
        {QStringLiteral("830000000005,5"), 4002, QStringLiteral("830000000005"), 4002},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        if (c.nowOf)
            db.exec(QStringLiteral("UPDATE codean SET codare = ? WHERE eanare = ?"),
                    {c.nowOf, c.line.section(u',', 0, 0)});
        t.scriviFile(file, crlf({c.line}));
        w = open("trxc8000");
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w->findChild<QCheckBox *>(QStringLiteral("Check1")), Qt::LeftButton);
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Command2")), Qt::LeftButton);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(DISTINCT bnumer) FROM movimenti")).toInt(), 1);
        const QString last = value(QStringLiteral("SELECT articoli || '/' || TRIM(eanrig) || '/' || quantita "
                                                  "FROM movimenti ORDER BY bns DESC LIMIT 1"))
                                 .toString();
        if (c.article == 0) {
            EXPECT_TRUE(last.startsWith(QStringLiteral("2003/"))) << last.toStdString();
            EXPECT_TRUE(t.esiste(file));
            continue;
        }
        EXPECT_EQ(last,
                  QStringLiteral("%1/%2/%3.0").arg(c.article).arg(c.eanrig).arg(c.line.section(u',', 1)));
        EXPECT_FALSE(t.esiste(file));
    }
}

namespace {

// What one reading of the long file gives: a line (article, line barcode), or a not-found entry
// (article 0) of that kind ("1": code, "2": article) and code.
struct LadderCase
{
    QString code;
    qint32 article;
    QString eanrig; // a line's barcode, or a not-found entry's kind and code
};

} // namespace

// The ladders that look for the first barcode holding the code, on 30,000 readings of a file as
// the terminal writes it (Windows-1252, CR LF): a code as long as the longest barcode, shorter
// ones held in longer barcodes, codes that no barcode holds, a barcode held by an earlier and
// longer one, letters of other case and accent case (the Kelvin sign is a K).
TEST_F(Family20, ContainmentLaddersOnALongFile)
{
    Database &db = t.session().dati;
    const QStringList fillers = longCatalogue();

    const std::vector<LadderCase> c8000 = {
        {QStringLiteral("29000000000019"), 2001, QStringLiteral("2900000000001")}, // longest, cut to 13
        {QStringLiteral("2900000000001"), 2002, QStringLiteral("2900000000001")},
        {QStringLiteral("promoàbc12345x"), 2003, QStringLiteral("promoàbc12345")},
        {QStringLiteral("PROMOÀBC12345X"), 0, QStringLiteral("1:PROMOÀBC12345X")},
        {QStringLiteral("KAB004567897ZZ"), 0, QStringLiteral("1:KAB004567897ZZ")},
        {QStringLiteral("1234567897"), 0, QStringLiteral("1:1234567897")}, // in 8001234567897
        {QStringLiteral("12340"), 0, QStringLiteral("1:12340")},           // in 0000000012340
        {QStringLiteral("9000000000001"), 0, QStringLiteral("1:9000000000001")},
        // No barcode holds them: the article of characters 4 to 12.
        {QStringLiteral("5554567897"), 4567897, QStringLiteral("")},
        {QStringLiteral("12345678"), 0, QStringLiteral("2:0000012345678")},
        {QStringLiteral("%1234"), 0, QStringLiteral("2:%1234")},
        {QStringLiteral("ABCDEFGHIJKLMN"), 0, QStringLiteral("2:ABCDEFGHIJKLMN")},
        {QStringLiteral("8001234567897"), 1001, QStringLiteral("8001234567897")},
    };
    // DLWCE takes the article of the barcode found: 7 or 12 characters.
    const std::vector<LadderCase> wce = {
        {QStringLiteral("290000000000"), 2001, QStringLiteral("29000000000019")},
        // Only the Kelvin one holds it; its article is missing.
        {QStringLiteral("AB004567897Z"), 0, QStringLiteral("2:\u212Aab004567897zz")},
        {QStringLiteral("PROMOÀB"), 2003, QStringLiteral("promoàbc12345x")},
        {QStringLiteral("1234567"), 1001, QStringLiteral("8001234567897")},
        {QStringLiteral("5554567"), 0, QStringLiteral("1:5554567")},
    };

    const auto expectSame = [&](const char *layout, const std::vector<LadderCase> &cases, bool commas) {
        SCOPED_TRACE(layout);
        db.exec(QStringLiteral("DELETE FROM movimenti"));
        db.exec(QStringLiteral("DELETE FROM testa"));
        QStringList lines;
        QStringList wantLines;
        QStringList wantMissing;
        for (int i = 0; i < 30000; ++i) {
            LadderCase c;
            const QString &filler = fillers.at((i * 37) % fillers.size());
            if (i % 3 != 2) {
                c = cases.at(size_t(i) % cases.size());
            } else if (commas) {
                // A filler whole (the article when it exists) or its middle, held by it.
                c = i % 2 ? LadderCase{filler, (i * 37) % 300 % 5 ? 0 : 3000 + (i * 37) % 300, filler}
                          : LadderCase{filler.mid(2, 9), 0, QStringLiteral("1:") + filler.mid(2, 9)};
                if (i % 2 && !c.article)
                    c.eanrig = QStringLiteral("2:") + filler;
            } else {
                c = {filler.left(12), (i * 37) % 300 % 5 ? 0 : 3000 + (i * 37) % 300, filler};
                if (!c.article)
                    c.eanrig = QStringLiteral("2:") + filler;
            }
            const int quantity = 1 + i % 9;
            lines << (commas ? c.code + QStringLiteral(",%1").arg(quantity)
                             : c.code.leftJustified(20) +
                                   QStringLiteral("%1").arg(quantity, 6, 10, QLatin1Char('0')));
            if (c.article)
                wantLines << QStringLiteral("%1 %2 %3").arg(c.article).arg(c.eanrig).arg(quantity);
            else
                wantMissing << c.eanrig;
        }
        t.scriviFile(QStringLiteral("C:\\letture.txt"), crlf(lines));
        const ImportOutcome out = importReadings(db, fileJob(layout, QStringLiteral("C:\\letture.txt")));
        ASSERT_TRUE(out.done()) << out.reason.toStdString();
        QStringList gotLines;
        QSqlQuery q =
            db.exec(QStringLiteral("SELECT articoli, TRIM(eanrig), quantita FROM movimenti ORDER BY bns"));
        while (q.next())
            gotLines << QStringLiteral("%1 %2 %3")
                            .arg(q.value(0).toInt())
                            .arg(q.value(1).toString())
                            .arg(q.value(2).toDouble());
        EXPECT_EQ(gotLines.size(), wantLines.size());
        for (qsizetype i = 0; i < std::min(gotLines.size(), wantLines.size()); ++i)
            ASSERT_EQ(gotLines.at(i).toStdString(), wantLines.at(i).toStdString()) << "line " << i;
        QStringList gotMissing = codes(out.notFound);
        for (QString &m : gotMissing)
            m = m.trimmed();
        EXPECT_EQ(gotMissing.size(), wantMissing.size());
        for (qsizetype i = 0; i < std::min(gotMissing.size(), wantMissing.size()); ++i)
            ASSERT_EQ(gotMissing.at(i).toStdString(), wantMissing.at(i).toStdString()) << "entry " << i;
    };
    expectSame("C8000", c8000, true);
    expectSame("DLWCE", wce, false);
}

namespace {

// An order's lines as "article barcode quantity", the barcode as a line of 13 characters holds it.
QStringList orderLines(Database &db, const char *where)
{
    QStringList out;
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT articoli, TRIM(SUBSTR(eanrig, 1, 13)), quantita FROM movimenti "
                               "WHERE %1 ORDER BY bns")
                    .arg(QLatin1String(where)));
    while (q.next())
        out << QStringLiteral("%1 %2 %3")
                   .arg(q.value(0).toInt())
                   .arg(q.value(1).toString())
                   .arg(q.value(2).toDouble());
    return out;
}

std::vector<int> linesOf(const std::vector<NotFound> &list)
{
    std::vector<int> out;
    for (const NotFound &n : list)
        out.push_back(n.line);
    return out;
}

} // namespace

// "Aggiunge a Ordine" looks a code up as a new order's ladder does: over 30,000 DLWCE readings of
// the long file (codes of 7 and 12 characters held by a barcode, by an earlier and longer one, with
// letters of other case, or by none), the append books the articles and barcodes that the DLWCE
// ladder (the barcode holding the code, then its article) finds, the quantities of one barcode on
// one line, and lists the same readings as not found.
TEST_F(Family20, AppendFindsWhatTheNewOrderFinds)
{
    Database &db = t.session().dati;
    const QStringList fillers = longCatalogue();
    const QStringList special = {QStringLiteral("290000000000"), QStringLiteral("AB004567897Z"),
                                 QStringLiteral("PROMOÀB"),      QStringLiteral("1234567"),
                                 QStringLiteral("5554567"),      QStringLiteral("900000000000")};
    QStringList lines;
    for (int i = 0; i < 30000; ++i) {
        const QString &filler = fillers.at((i * 37) % fillers.size());
        const QString code = i % 3 == 0   ? special.at((i / 3) % special.size())
                             : i % 3 == 1 ? filler.left(12)
                                          : filler.mid(2 + i % 5, 7);
        lines << code.leftJustified(20) + QStringLiteral("%1").arg(1 + i % 9, 6, 10, QLatin1Char('0'));
    }
    t.scriviFile(QStringLiteral("C:\\letture.txt"), crlf(lines));
    ImportJob job = fileJob("DLWCE", QStringLiteral("C:\\letture.txt"));
    const ImportOutcome asNew = importReadings(db, job);
    ASSERT_TRUE(asNew.done()) << asNew.reason.toStdString();
    ASSERT_EQ(asNew.numero, 1);

    // The new order's lines, those of one barcode summed in the order they first come.
    QStringList summed;
    std::map<QString, qsizetype> at;
    for (const QString &line : orderLines(db, "bnumer = 1")) {
        const QString key = line.section(u' ', 0, 1);
        const double quantity = line.section(u' ', 2).toDouble();
        if (const auto it = at.find(key); it != at.end()) {
            summed[it->second] =
                key + u' ' + QString::number(summed[it->second].section(u' ', 2).toDouble() + quantity);
        } else {
            at.emplace(key, summed.size());
            summed << line;
        }
    }
    ASSERT_GE(summed.size(), 30);

    testdata::testa(db, 2024, 2);
    job.order.numero = 2;
    job.target = &targets::aggiungeAOrdine();
    const ImportOutcome appended = importReadings(db, job);
    ASSERT_TRUE(appended.done()) << appended.reason.toStdString();
    const QStringList added = orderLines(db, "bnumer = 2 AND articoli <> 999999");
    EXPECT_EQ(added.size(), summed.size());
    for (qsizetype i = 0; i < std::min(added.size(), summed.size()); ++i)
        ASSERT_EQ(added.at(i).toStdString(), summed.at(i).toStdString()) << "line " << i;
    EXPECT_EQ(linesOf(appended.notFound), linesOf(asNew.notFound));
    // The readings not found are written as the missing article, those of one barcode on one line.
    double missing = 0;
    for (const NotFound &n : appended.notFound)
        missing += n.quantity;
    EXPECT_EQ(
        value(QStringLiteral("SELECT TOTAL(quantita) FROM movimenti WHERE bnumer = 2 AND articoli = 999999"))
            .toDouble(),
        missing);
}

// What an import keeps to find its codes inside the barcodes is sized by the codes it asks, the
// same on a catalogue twice as large, and goes with the import; between imports only the barcodes
// beyond ASCII are kept. Codes of every length from 1 to 13 (one in ten held by none) through a
// new order (C8000) and the append, whose lines are those of LIKE '%code%' on the rows in the
// order they were added (an 8-character code with five zeros in front), the quantities of one
// barcode on one line.
TEST_F(Family20, AnImportKeepsWhatItsCodesNeedAndNoLonger)
{
    Database &db = t.session().dati;
    // Barcodes beyond ASCII first, then the digits ones, each of an article of its own.
    for (int i = 0; i < 40; ++i)
        testdata::ean(
            db,
            QStringLiteral("\u00c0%1\u00e8").arg(qint64(i) * 7346141 % 100000000, 8, 10, QLatin1Char('0')),
            800000000 + i);
    const auto addBarcodes = [&db](int from, int to) {
        db.exec(
            QStringLiteral("INSERT INTO codean (eanare, codare) WITH RECURSIVE n(i) AS (SELECT ? UNION ALL "
                           "SELECT i + 1 FROM n WHERE i < ?) SELECT printf('77%011d', i * 2654435761 % "
                           "100000000000), 900000000 + i FROM n"),
            {from, to - 1});
        db.exec(
            QStringLiteral("INSERT OR IGNORE INTO articolo (codart, desart, umart, imbart, przart, ivart) "
                           "SELECT codare, 'F', 'PZ', 1, 1, 4 FROM codean WHERE codare >= 800000000"));
    };
    addBarcodes(0, 20000);
    QStringList codes;
    for (int i = 0; i < 1200; ++i) {
        const int length = 1 + i % 13;
        const QString barcode = QStringLiteral("77%1").arg(
            qint64((i * 37) % 20000) * 2654435761 % 100000000000LL, 11, 10, QLatin1Char('0'));
        codes << (i % 10 == 9 ? QString(length, u'6') : barcode.mid(i % (14 - length), length));
    }
    QStringList lines;
    for (int i = 0; i < codes.size(); ++i)
        lines << codes.at(i) + QStringLiteral(",%1").arg(1 + i % 9);
    t.scriviFile(QStringLiteral("C:\\letture.txt"), crlf(lines));

    const auto importing = [&](const char *layout, const TargetRule *target, qint32 numero) {
        ImportJob job = fileJob(layout, QStringLiteral("C:\\letture.txt"));
        job.target = target;
        job.order.numero = numero;
        size_t most = 0;
        job.progress = [&db, &most](int) { most = std::max(most, holders::held(db).search); };
        const ImportOutcome out = importReadings(db, job);
        EXPECT_TRUE(out.done()) << out.reason.toStdString();
        EXPECT_EQ(holders::held(db).search, 0u) << layout;
        return most;
    };
    // The append's lines as the rule gives them.
    const auto expected = [&db, &codes] {
        std::map<QString, QString> holders;
        QStringList want;
        std::map<QString, qsizetype> at;
        for (int i = 0; i < codes.size(); ++i) {
            const QString code =
                codes.at(i).size() == 8 ? QStringLiteral("00000") + codes.at(i) : codes.at(i);
            // A code of zeros is no code.
            if (std::all_of(code.begin(), code.end(), [](QChar c) { return c == u'0'; }))
                continue;
            if (!holders.count(code)) {
                // The line of an article the catalogue lacks is one of the article 999999.
                const auto row = db.first(
                    QStringLiteral(
                        "SELECT eanare, COALESCE((SELECT codart FROM articolo WHERE codart = codare), "
                        "999999) FROM codean WHERE eanare LIKE ? ESCAPE '\\' ORDER BY rowid LIMIT 1"),
                    {QStringLiteral("%") + escapeLike(code) + QStringLiteral("%")});
                holders[code] =
                    row ? QStringLiteral("%1 %2").arg(row->value(1).toInt()).arg(row->value(0).toString())
                        : QString();
            }
            const QString &holder = holders[code];
            const int quantity = 1 + i % 9;
            if (holder.isEmpty()) {
                // Its line keeps the code read.
                want << QStringLiteral("999999 %1 %2").arg(code).arg(quantity);
            } else if (const auto it = at.find(holder); it != at.end()) {
                want[it->second] =
                    holder + u' ' + QString::number(want[it->second].section(u' ', 2).toInt() + quantity);
            } else {
                at.emplace(holder, want.size());
                want << holder + QStringLiteral(" %1").arg(quantity);
            }
        }
        return want;
    };

    std::vector<size_t> kept;
    std::vector<size_t> between;
    for (const int barcodes : {20000, 40000}) {
        SCOPED_TRACE(barcodes);
        if (barcodes > 20000)
            addBarcodes(20000, barcodes);
        db.exec(QStringLiteral("DELETE FROM movimenti"));
        db.exec(QStringLiteral("DELETE FROM testa"));
        kept.push_back(importing("C8000", nullptr, 1));
        EXPECT_GT(kept.back(), 0u);
        between.push_back(holders::held(db).barcodes);
        EXPECT_GT(between.back(), 0u);

        testdata::testa(db, 2024, 2);
        importing("C8000 aggiunge", &targets::aggiungeAOrdine(), 2);
        const QStringList want = expected();
        const QStringList got = orderLines(db, "bnumer = 2");
        EXPECT_EQ(got.size(), want.size());
        for (qsizetype i = 0; i < std::min(got.size(), want.size()); ++i)
            ASSERT_EQ(got.at(i).toStdString(), want.at(i).toStdString()) << "line " << i;
    }
    EXPECT_EQ(kept.front(), kept.back());
    EXPECT_EQ(between.front(), between.back());
}

// A click on the import button that reaches the window while the import runs (as the window
// system delivers it), the button hidden, does nothing then nor once the import has returned and
// shows the button again: the import runs once.
TEST_F(Family20, AClickDuringTheImportIsNotRun)
{
    QStringList lines;
    for (int i = 0; i < 50; ++i)
        lines << QStringLiteral("5555555555555,1"); // no article: nothing written, the button back
    t.scriviFile(QStringLiteral("C:\\cipherlab\\dati.txt"), crlf(lines));
    auto *w = open("trxc8000");
    ASSERT_NE(w, nullptr);
    auto *command1 = w->findChild<QPushButton *>(QStringLiteral("Command1"));
    auto *bar = w->findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
    int clicks = 0;
    QObject::connect(bar, &QProgressBar::valueChanged, command1, [command1, &clicks] {
        // While the import runs (the bar set to 0 before it is not yet the run).
        if (!command1->isVisible() && clicks++ < 3)
            QTest::mouseClick(command1, Qt::LeftButton);
    });
    const qsizetype before = t.shown().size();
    QTest::mouseClick(command1, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_GT(clicks, 0);
    EXPECT_TRUE(command1->isVisible());
    // The report of the codes not found, then why nothing was written: once.
    EXPECT_EQ(t.shown().size() - before, 2) << t.shown().join(u'|').toStdString();
}

// The first barcode whose first 12 characters are the code as it stands (case counts): a shorter
// code is a whole barcode, a longer one none; among several, the first added.
TEST_F(Family20, FirstBarcodeOfTwelveCharacters)
{
    Database &db = t.session().dati;
    for (const char *barcode :
         {"ABC123456789X", "abc123456789Y", "8001234567891", "12345", "ABC123456789", "8001234567892"})
        testdata::ean(db, QString::fromLatin1(barcode), 1001);
    const struct
    {
        const char *code;
        const char *found; // nullptr: none
    } cases[] = {
        {"abc123456789", "abc123456789Y"},
        {"ABC123456789", "ABC123456789X"},
        {"800123456789", "8001234567897"}, // the first added
        {"12345", "12345"},
        {"1234", nullptr},
        {"8001234567891", nullptr},
        {"ABC12345678Z", nullptr},
    };
    for (const auto &c : cases) {
        const auto found = holders::firstBarcodeOfTwelve(db, QString::fromLatin1(c.code));
        EXPECT_EQ(barcodeOf(found).toStdString(), c.found ? c.found : "-") << c.code;
    }
}

// On a catalogue of many ASCII barcodes the codes are found through the index, reading a few of
// its rows instead of every barcode, and each is the first barcode added holding it, LIKE-compared:
// held further in by a row added before the one it begins, in other case, next to the characters
// that lie between the capitals and the small letters ("@", "["), inside a code sought too; alone
// and a run's codes together; the article as the catalogue's look-up gives it.
TEST_F(Family20, CodesInsideManyBarcodesAreFoundThroughTheIndex)
{
    Database &db = t.session().dati;
    // Before the fillers ("800" and ten digits): rows holding some of them further in.
    const char *first[] = {"x800000079190", "XY800000013462", "8A@123456789", "8a[987654321",  "8", "",
                           "Abc1234567",    "aBC1234567",     "80000000079",  "x800000000791x"};
    qint32 article = 3001;
    for (const char *barcode : first)
        testdata::ean(db, QString::fromLatin1(barcode), article++);
    testdata::articolo(db, {3002, QStringLiteral("B"), QStringLiteral("PZ"), 1, 1, 4});
    testdata::articolo(db, {3007, QStringLiteral("G"), QStringLiteral("PZ"), 1, 1, 4});
    db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                           "INSERT INTO codean (eanare, codare) SELECT '800' || printf('%010d', i * 7919), i "
                           "FROM n"));
    testdata::articolo(db, {100, QStringLiteral("F"), QStringLiteral("PZ"), 1, 1, 4});
    const qint64 rows = db.scalar(QStringLiteral("SELECT count(*) FROM codean")).toLongLong();

    QStringList codes = {
        QStringLiteral("800000079190"), QStringLiteral("00000079190"),     QStringLiteral("xy800000013462"),
        QStringLiteral("800000013462"), QStringLiteral("@123456789"),      QStringLiteral("A[98765432"),
        QStringLiteral("123456789"),    QStringLiteral("987654321"),       QStringLiteral("BC1234567"),
        QStringLiteral("999999999999"), QStringLiteral("0000000000000000")};
    for (const int i : {1, 100, 17, 25000, 39999}) {
        const QString filler = db.scalar(QStringLiteral("SELECT eanare FROM codean WHERE codare = ? AND "
                                                        "eanare LIKE '800%' ORDER BY rowid LIMIT 1"),
                                         {i})
                                   .toString();
        codes << filler << filler.left(12) << filler.left(11) << filler.mid(1, 12) << filler.mid(2, 11);
    }
    const auto expected = [&db](const QString &code) {
        return db
            .scalar(QStringLiteral("SELECT eanare FROM codean WHERE eanare LIKE '%' || ? || '%' "
                                   "ORDER BY rowid LIMIT 1"),
                    {code})
            .toString();
    };
    const auto rowsRead = [&db] { return holders::held(db).rowsRead; };
    // The first look-up learns what the barcodes are from their indexes: it reads the few not of
    // digits alone, not every barcode, to find that none is as long as the code; nor does the
    // database read them for it (a scan of 40,000 rows takes some 200,000 steps).
    int thousandSteps = 0;
    {
        ProgressHandler steps(db, 1000, [&thousandSteps] { ++thousandSteps; });
        EXPECT_FALSE(holders::firstBarcodeHolding(db, QStringLiteral("zzzzzzzzzzzzzzzzzzzz")));
    }
    EXPECT_LT(rowsRead(), 20);
    EXPECT_LT(thousandSteps, 5);
    EXPECT_FALSE(holders::firstBarcodeHolding(db, QStringLiteral("zzz")));

    for (const bool together : {false, true}) {
        const qint64 before = rowsRead();
        std::optional<holders::Search> search;
        if (together)
            search.emplace(db, std::vector<QString>(codes.begin(), codes.end()));
        for (const QString &code : codes) {
            const auto found = holders::firstBarcodeHolding(db, code);
            EXPECT_EQ(found ? found->barcode.toStdString() : std::string(), expected(code).toStdString())
                << code.toStdString() << (together ? " together" : " alone");
            if (found) {
                EXPECT_EQ(articleOf(db, found), catalogo::articoloDelBarcode(db, found->barcode).value_or(0))
                    << code.toStdString();
            }
        }
        EXPECT_LT(rowsRead() - before, rows / 10) << (together ? "together" : "alone");
    }
}

// A run's codes as long as the longest barcode give, looked up inside the run, what each gives
// alone: the first row of the barcode in the index's order (in other case too), none, a barcode
// beyond ASCII added before that folds to the code, the article and what a line takes of it; a code
// the run did not name, and a barcode written during the run. The run reads the barcodes of its
// codes in one statement, not one for each code.
TEST_F(Family20, ARunsCodesReadTogetherAreAnsweredAsEachAlone)
{
    Database &db = t.session().dati;
    db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                           "INSERT INTO codean (eanare, codare) SELECT '800' || printf('%010d', i * 7919), i "
                           "FROM n"));
    db.exec(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                       "INSERT OR IGNORE INTO articolo (codart, desart, umart, imbart, przart, ivart) "
                       "SELECT i, 'ART ' || i, iif(i % 2, 'CT', 'PZ'), i % 7, i / 10.0, iif(i % 2, 10, 22) "
                       "FROM n"));
    // The same barcode twice, its first row's article missing; a mixed case one; one beyond ASCII
    // added before an ASCII one it folds to.
    testdata::ean(db, QStringLiteral("8000000000001"), 4001);
    testdata::ean(db, QStringLiteral("8000000000001"), 6);
    testdata::ean(db, QStringLiteral("AbCdEfGh12345"), 9);
    testdata::ean(db, QStringLiteral("abc\u212Aab0045678"), 12);
    testdata::ean(db, QStringLiteral("ABCKAB0045678"), 15);
    QStringList codes = {QStringLiteral("8000000000001"), QStringLiteral("abcdefgh12345"),
                         QStringLiteral("ABCDEFGH12345"), QStringLiteral("abckab0045678"),
                         QStringLiteral("8009999999999"), QStringLiteral("8000000000001"),
                         QStringLiteral("8009999999990")};
    for (const int i : {1, 2, 3, 6, 10, 300, 1500, 2999, 3000})
        codes << QStringLiteral("800%1").arg(qint64(i) * 7919, 10, 10, QLatin1Char('0'));
    const QString unnamed = QStringLiteral("800%1").arg(qint64(33) * 7919, 10, 10, QLatin1Char('0'));

    // What a line takes of the code's article: its barcode, article, words, unit, pack, price, VAT.
    const auto line = [&db](const QString &code) {
        const auto found = holders::firstBarcodeHolding(db, code);
        const qint32 article = articleOf(db, found);
        const auto a = article ? catalogo::catalogoDi(db).perRiga(article) : std::nullopt;
        return QStringLiteral("%1 %2 %3")
            .arg(barcodeOf(found))
            .arg(article)
            .arg(a ? QStringLiteral("%1|%2|%3|%4|%5")
                         .arg(a->desart.value_or(QString()), a->umart.value_or(QString()))
                         .arg(a->imbart.value_or(-1))
                         .arg(a->przart.value_or(-1))
                         .arg(a->ivart.value_or(-1))
                   : QStringLiteral("-"));
    };
    std::map<QString, QString> alone;
    for (const QString &code : codes)
        alone[code] = line(code);
    alone[unnamed] = line(unnamed);
    EXPECT_EQ(alone[QStringLiteral("8000000000001")].section(u' ', 1, 1), QStringLiteral("6"));
    EXPECT_EQ(alone[QStringLiteral("abckab0045678")],
              QStringLiteral("abc\u212Aab0045678 12 ART 12|PZ|5|1.2|22"));
    EXPECT_EQ(alone[QStringLiteral("8009999999999")], QStringLiteral("- 0 -"));

    // The statements that read the barcodes, counted: the run's codes in one, not one each (a barcode
    // whose first row's article is missing still walks its rows, the one beyond ASCII is read by its
    // row).
    int barcodeReads = 0;
    sqlite3_trace_v2(
        db.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void *count, void *, void *sql) {
            if (std::strstr(static_cast<const char *>(sql), "codean"))
                ++*static_cast<int *>(count);
            return 0;
        },
        &barcodeReads);
    {
        const holders::Search search(db, std::vector<QString>(codes.begin(), codes.end()));
        for (const QString &code : codes)
            EXPECT_EQ(line(code).toStdString(), alone[code].toStdString()) << code.toStdString();
        EXPECT_LT(barcodeReads, int(codes.size()) / 2);
        EXPECT_EQ(line(unnamed).toStdString(), alone[unnamed].toStdString());
        testdata::ean(db, QStringLiteral("8009999999999"), 3);
        EXPECT_EQ(line(QStringLiteral("8009999999999")).toStdString(), "8009999999999 3 ART 3|CT|3|0.3|10");
        EXPECT_EQ(line(codes.front()).toStdString(), alone[codes.front()].toStdString());
    }
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
}

// What the look-ups must know of every barcode (the longest, and those beyond ASCII) is learnt from
// the barcodes' indexes as a pass over every row learns it, on a database that lacks them too: the
// longest barcode of letters, beyond ASCII, of digits or a blob of digits, and a barcode beyond ASCII
// that a plain code is held by only as LIKE folds it (a Kelvin sign is a K). With the indexes the
// first look-up reads only the barcodes not of digits alone.
TEST_F(Family20, WhatTheBarcodesAreIsLearntFromTheirIndexesAsFromEveryRow)
{
    Database &db = t.session().dati;
    struct Case
    {
        const char *what;
        QStringList rows;                                 // SQL values, added before the fillers
        std::vector<std::pair<QString, QString>> lookUps; // a code, and the barcode holding it
        bool ascii = true;                                // every row ASCII: the index finds them
    };
    const std::vector<Case> cases = {
        {"letters, longest",
         {QStringLiteral("'ABCDEFGHIJKLMNOPQRSTU'")},
         {{QStringLiteral("CDEFGHIJKLMNOPQRST"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTU")},
          {QStringLiteral("abcdefghijklmnopqrstu"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTU")},
          {QStringLiteral("ABCDEFGHIJKLMNOPQRSTUV"), QStringLiteral("-")},
          {QStringLiteral("0000079190"), QStringLiteral("8000000079190")}}},
        {"beyond ASCII, longest",
         {QStringLiteral("'promo\u00e0bc1234567890123'")},
         {{QStringLiteral("OMO\u00c0BC12345678901"), QStringLiteral("promo\u00e0bc1234567890123")},
          {QStringLiteral("PROMO\u00c0BC1234567890123"), QStringLiteral("promo\u00e0bc1234567890123")},
          {QStringLiteral("0000079190"), QStringLiteral("8000000079190")}},
         false},
        // The ASCII rows after it would be the index's answers.
        {"a Kelvin sign held first",
         {QStringLiteral("'abc\u212Aab0045678'"), QStringLiteral("'xyzkab0045678'"),
          QStringLiteral("'ABCKAB0045678'")},
         {{QStringLiteral("KAB0045678"), QStringLiteral("abc\u212Aab0045678")},
          {QStringLiteral("abckab0045678"), QStringLiteral("abc\u212Aab0045678")},
          {QStringLiteral("YZKAB004567"), QStringLiteral("xyzkab0045678")}},
         false},
        {"digits, longest",
         {QStringLiteral("'12345678901234567890'")},
         {{QStringLiteral("3456789012345678"), QStringLiteral("12345678901234567890")},
          {QStringLiteral("123456789012345678901"), QStringLiteral("-")},
          {QStringLiteral("0000079190"), QStringLiteral("8000000079190")}}},
        {"a blob of digits, longest",
         {QStringLiteral("X'3939393939393939393939393939393939'")},
         {{QStringLiteral("9999999999999999"), QStringLiteral("99999999999999999")},
          {QStringLiteral("999999999999999999"), QStringLiteral("-")}}},
    };
    const auto rowsRead = [&db] { return holders::held(db).rowsRead; };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Rows gone unnamed: what the look-ups knew goes.
        db.exec(QStringLiteral("DELETE FROM codean"));
        for (const QString &row : c.rows)
            db.exec(QStringLiteral("INSERT INTO codean (eanare, codare) VALUES (%1, 7)").arg(row));
        db.exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                           "INSERT INTO codean (eanare, codare) SELECT '800' || printf('%010d', i * 7919), i "
                           "FROM n"));
        const qint64 rows = db.scalar(QStringLiteral("SELECT count(*) FROM codean")).toLongLong();
        for (const bool indexed : {true, false}) {
            // Dropping an index changes the schema: what was learnt goes too.
            if (!indexed) {
                db.exec(QStringLiteral("DROP INDEX codean_lunghezza"));
                db.exec(QStringLiteral("DROP INDEX codean_nonnumerico"));
            }
            const qint64 before = rowsRead();
            for (const auto &[code, holder] : c.lookUps) {
                EXPECT_EQ(barcodeOf(holders::firstBarcodeHolding(db, code)).toStdString(),
                          holder.toStdString())
                    << code.toStdString() << (indexed ? " with the indexes" : " without them");
                if (code != c.lookUps.front().first)
                    continue;
                if (!indexed) {
                    EXPECT_GE(rowsRead() - before, rows);
                } else if (c.ascii) {
                    EXPECT_LT(rowsRead() - before, rows / 10);
                }
            }
        }
        ASSERT_EQ(schemaupgrade::indiciDelloSchema(db),
                  (QStringList{QStringLiteral("codean_lunghezza"), QStringLiteral("codean_nonnumerico")}));
    }
}

// What the look-ups read of the barcodes holds only until a barcode is written: each write in
// turn, then the answers the look-ups give after it.
TEST_F(Family20, LookUpsFollowTheBarcodesWritten)
{
    Database &db = t.session().dati;
    const auto holding = [&db](const char *code) {
        return barcodeOf(holders::firstBarcodeHolding(db, QString::fromLatin1(code)));
    };
    // Read once before any write: the barcodes are taken in, the code's article remembered.
    EXPECT_EQ(holding("99912"), QStringLiteral("-"));
    EXPECT_EQ(holding("0000000012340"), QStringLiteral("0000000012340"));
    EXPECT_EQ(barcodeOf(holders::firstBarcodeOfTwelve(db, QStringLiteral("800123456789"))),
              QStringLiteral("8001234567897"));

    // A row written is read again alone; a barcode as long as the longest goes to the index.
    const auto rowsRead = [&db] { return holders::held(db).rowsRead; };
    qint64 before = rowsRead();
    testdata::ean(db, QStringLiteral("5559991234"), 1234);
    EXPECT_EQ(holding("8001234567897"), QStringLiteral("8001234567897"));
    EXPECT_EQ(rowsRead() - before, 1);
    EXPECT_EQ(holding("99912"), QStringLiteral("5559991234"));
    db.exec(QStringLiteral("UPDATE codean SET eanare = '5550001234' WHERE eanare = '5559991234'"));
    EXPECT_EQ(holding("99912"), QStringLiteral("-"));
    EXPECT_EQ(holding("50001"), QStringLiteral("5550001234"));

    // The article a look-up gives with the barcode it found, alone and in a run: that of the first
    // row equal to it, case aside, as the index gives it; once a row is written, as written.
    testdata::ean(db, QStringLiteral("XYZ77712Q"), 41);
    testdata::ean(db, QStringLiteral("xyz77712q"), 42);
    testdata::ean(db, QStringLiteral("XYZ77712Q"), 43);
    const auto article = [&db](const char *code) {
        return articleOf(db, holders::firstBarcodeHolding(db, QString::fromLatin1(code)));
    };
    const auto ofTwelve = [&db] {
        return articleOf(db, holders::firstBarcodeOfTwelve(db, QStringLiteral("800123456789")));
    };
    const qint32 twelveArticle =
        catalogo::articoloDelBarcode(db, QStringLiteral("8001234567897")).value_or(0);
    ASSERT_NE(twelveArticle, 0);
    for (const bool inRun : {false, true}) {
        SCOPED_TRACE(inRun ? "in a run" : "alone");
        std::optional<holders::Search> search;
        if (inRun)
            search.emplace(db, std::vector<QString>{QStringLiteral("z7771"), QStringLiteral("Z77712q"),
                                                    QStringLiteral("0000000012340")});
        EXPECT_EQ(holding("z7771"), QStringLiteral("XYZ77712Q"));
        EXPECT_EQ(article("z7771"), 41);
        EXPECT_EQ(article("Z77712q"), 41);
        EXPECT_EQ(article("0000000012340"), 1234);
        EXPECT_EQ(ofTwelve(), twelveArticle);
        db.exec(QStringLiteral("UPDATE codean SET codare = 44 WHERE codare = 41"));
        db.exec(QStringLiteral("UPDATE codean SET codare = 77 WHERE eanare = '0000000012340'"));
        db.exec(QStringLiteral("UPDATE codean SET codare = 78 WHERE eanare = '8001234567897'"));
        EXPECT_EQ(article("Z77712q"), 44);
        EXPECT_EQ(article("0000000012340"), 77);
        EXPECT_EQ(ofTwelve(), 78);
        db.exec(QStringLiteral("UPDATE codean SET codare = 41 WHERE codare = 44"));
        db.exec(QStringLiteral("UPDATE codean SET codare = 1234 WHERE eanare = '0000000012340'"));
        db.exec(QStringLiteral("UPDATE codean SET codare = ? WHERE eanare = '8001234567897'"),
                {twelveArticle});
    }

    // Rows beyond ASCII added, changed and deleted are read again alone: the first that folds to
    // a code as long as the longest barcode is found, not the index's first.
    const auto beyond = [&db](const QString &code) {
        return barcodeOf(holders::firstBarcodeHolding(db, code));
    };
    EXPECT_EQ(holding("8001234567897"), QStringLiteral("8001234567897"));
    before = rowsRead();
    testdata::ean(db, QStringLiteral("800123456789\u212A"), 51);
    testdata::ean(db, QStringLiteral("800123456789\u00c8"), 52);
    testdata::ean(db, QStringLiteral("800123456789k"), 53);
    EXPECT_EQ(holding("800123456789K"), QStringLiteral("800123456789\u212A"));
    db.exec(QStringLiteral("UPDATE codean SET eanare = '800123456789x' WHERE codare = 51"));
    EXPECT_EQ(holding("800123456789K"), QStringLiteral("800123456789k"));
    EXPECT_EQ(holding("800123456789X"), QStringLiteral("800123456789x"));
    db.exec(QStringLiteral("DELETE FROM codean WHERE codare = 53"));
    EXPECT_EQ(holding("800123456789K"), QStringLiteral("-"));
    EXPECT_EQ(rowsRead() - before, 5);
    EXPECT_EQ(beyond(QStringLiteral("00123456789\u00e8")), QStringLiteral("800123456789\u00c8"));
    db.exec(QStringLiteral("DELETE FROM codean WHERE codare = 52"));
    EXPECT_EQ(beyond(QStringLiteral("800123456789\u00e8")), QStringLiteral("-"));

    // A barcode longer than any other holds pieces all along it, beyond ASCII too.
    const QString longest = QString(70, u'q') + QStringLiteral("\u00e8zz77");
    testdata::ean(db, longest, 61);
    EXPECT_EQ(beyond(QStringLiteral("Q\u00c8ZZ7")), longest);
    EXPECT_EQ(beyond(longest.toUpper()), longest);
    EXPECT_EQ(holding("8001234567897"), QStringLiteral("8001234567897"));

    // Rows gone unnamed: all read again.
    db.exec(QStringLiteral("DELETE FROM codean"));
    before = rowsRead();
    EXPECT_EQ(holding("50001"), QStringLiteral("-"));
    EXPECT_EQ(holding("0000000012340"), QStringLiteral("-"));
    EXPECT_EQ(rowsRead() - before, 0); // none left to read
    testdata::ean(db, QStringLiteral("0000000012340"), 1234);
    EXPECT_EQ(holding("0000000012340"), QStringLiteral("0000000012340"));
}

namespace {

// What one road adds to the year's last order: a reading file through a window's "Aggiunge a
// Ordine" (C8000's comma reading and search inside the barcodes, the BHT record and its own
// look-up, the Meteor record by its article code, which names the line by the code's barcode), or
// a workbook through "Aggiunge a ultimo" (the layout whose rows ask in the article's unit).
enum class Strada
{
    C8000,
    Cosval,
    Meteor,
    Foglio
};

} // namespace

// Every road that adds to an order's lines keeps what each reading or row asks (a quantity in its
// article's unit): into the article's line of that unit as asked; into a line of cartons or pieces
// converted when its pieces make a whole quantity of it; else as a line of its own, in its own
// unit, which the next of the same unit joins. KEFIR is sold by the piece (pack 8, 0,25 a piece),
// FUSILLI by the carton (pack 12, 2,50 a piece); their lines may stand in another unit (the clerk
// typed or changed them so). Each line's total follows its unit (the order editor, which the
// terminals' append opens, totals the order).
TEST_F(Family20, EveryRoadAddsToALineOfAnotherUnitWhatWasAsked)
{
    Database &db = t.session().dati;
    testdata::articolo(db, {104, QStringLiteral("KEFIR"), QStringLiteral("PZ"), 8, 0.25, 4});
    testdata::articolo(db, {105, QStringLiteral("FUSILLI"), QStringLiteral("CT"), 12, 2.50, 4});
    const QString kefir = QStringLiteral("8000000000055"), fusilli = QStringLiteral("8000000000062");
    testdata::ean(db, kefir, 104);
    testdata::ean(db, fusilli, 105);
    const qint32 anno = t.session().today().year();
    const struct
    {
        const char *caso;
        QStringList prima;   // the order's lines, "article unit quantity" ("-": a line of no unit)
        QStringList letture; // "article quantity", in the article's unit
        QStringList dopo;    // the order's lines after the append
        QStringList totali;  // their totals, as the order's totalling leaves a line of its unit
    } casi[] = {
        {"CT in CT", {"105 CT 1"}, {"105 2"}, {"105 CT 3"}, {"90.00"}},
        {"CT in PZ", {"105 PZ 5"}, {"105 2"}, {"105 PZ 29"}, {"72.50"}},
        {"PZ in PZ", {"104 PZ 4"}, {"104 3"}, {"104 PZ 7"}, {"1.75"}},
        {"PZ in CT, cartoni interi", {"104 CT 1"}, {"104 16"}, {"104 CT 3"}, {"6.00"}},
        {"PZ in CT, non interi", {"104 CT 1"}, {"104 5"}, {"104 CT 1", "104 PZ 5"}, {"2.00", "1.25"}},
        {"CT in BS: nessun imballo la converte",
         {"105 BS 1"},
         {"105 2"},
         {"105 BS 1", "105 CT 2"},
         {"2.50", "60.00"}},
        {"una riga per unità: il CT va nella sua",
         {"105 PZ 5", "105 CT 1"},
         {"105 1"},
         {"105 PZ 5", "105 CT 2"},
         {"12.50", "60.00"}},
        {"la riga a parte prende i pezzi che seguono",
         {"104 CT 1"},
         {"104 5", "104 7"},
         {"104 CT 1", "104 PZ 12"},
         {"2.00", "3.00"}},
        // A line that names no unit says no other: it takes what is asked as asked.
        {"CT in una riga senza unità", {"105 - 1"}, {"105 2"}, {"105 - 3"}, {"90.00"}},
    };
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    // Each case the year's last order, under a number of its own: the files read into earlier
    // ones, gone, are not asked about again.
    qint32 numero = 0;
    for (const Strada strada : {Strada::C8000, Strada::Cosval, Strada::Meteor, Strada::Foglio})
        for (const auto &c : casi) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(int(strada)).arg(QLatin1String(c.caso)).toStdString());
            db.exec(QStringLiteral("DELETE FROM movimenti"));
            db.exec(QStringLiteral("DELETE FROM testa"));
            testdata::testa(db, anno, ++numero);
            qint32 bns = 0;
            for (const QString &r : c.prima) {
                const QStringList f = r.split(u' ');
                const bool pezzi = f[0] == u"104";
                const double imballo = pezzi ? 8 : 12, prezzo = pezzi ? 0.25 : 2.50,
                             quantita = f[2].toDouble();
                const QString unita = f[1] == u"-" ? QString() : f[1];
                testdata::riga(
                    db, anno, numero, ++bns,
                    {{QStringLiteral("articoli"), f[0].toInt()},
                     {QStringLiteral("unitam"), unita.isNull() ? QVariant() : QVariant(unita)},
                     {QStringLiteral("quantita"), quantita},
                     {QStringLiteral("colli"), orders::pezziRiga(quantita, imballo)},
                     {QStringLiteral("imballo"), imballo},
                     {QStringLiteral("prezzo"), prezzo},
                     {QStringLiteral("totrig"),
                      orders::totale::veloce(unita, quantita, imballo, Currency::fromDouble(prezzo))
                          .toDouble()},
                     {QStringLiteral("eanrig"), pezzi ? kefir : fusilli}});
            }
            QStringList c8000, cosval, meteor;
            std::vector<foglitest::Riga> righe;
            for (const QString &l : c.letture) {
                const QString ean = l.section(u' ', 0, 0) == u"104" ? kefir : fusilli;
                const int quantita = l.section(u' ', 1, 1).toInt();
                c8000 << QStringLiteral("%1,%2").arg(ean).arg(quantita);
                cosval << QStringLiteral("xxxxx%1%2").arg(ean).arg(quantita, 5, 10, QLatin1Char('0'));
                // Article code, quantity, and a barcode field that plays no part.
                meteor << QStringLiteral("%1%2")
                              .arg(l.section(u' ', 0, 0).toInt(), 6, 10, QLatin1Char('0'))
                              .arg(quantita, 5, 10, QLatin1Char('0'))
                              .leftJustified(57);
                righe.push_back({foglitest::n(quantita), foglitest::n(ean.toDouble())});
            }
            if (strada == Strada::Foglio) {
                const QString path = cartella.filePath(QStringLiteral("ordine.xlsx"));
                QString error;
                ASSERT_TRUE(foglitest::scriviXlsx(path, {{QStringLiteral("Ordine"), righe}}, &error));
                fogli::Richiesta r;
                r.percorso = r.mostrato = path;
                r.prima = 1;
                r.ultima = int(righe.size());
                r.aggiunge = true;
                r.testata.anno = anno;
                r.testata.dataor = t.session().today();
                r.ancora = [](const QString &, msg::Buttons) {
                    return msg::Answer::Yes;
                }; // the same rows again: meant
                const fogli::Esito e = fogli::importa(db, *fogli::politica(QStringLiteral("lis06b")), r);
                ASSERT_TRUE(e.scritto()) << e.resoconto().toStdString();
                EXPECT_TRUE(e.scartate.empty()) << e.resoconto().toStdString();
            } else {
                // Each terminal's reading file, window and records.
                const auto [file, finestra, letture] =
                    strada == Strada::Cosval
                        ? std::tuple(QStringLiteral("C:\\bht\\orders\\a.dat"), "trxcosval", cosval)
                    : strada == Strada::Meteor
                        ? std::tuple(QStringLiteral("C:\\meteor\\dati1.dat"), "trxmete2", meteor)
                        : std::tuple(QStringLiteral("C:\\cipherlab\\dati.txt"), "trxc8000", c8000);
                t.session().file_acquisizione = file;
                t.scriviFile(file, crlf(letture));
                auto *w = open(finestra);
                ASSERT_NE(w, nullptr);
                QTest::mouseClick(w->findChild<QCheckBox *>(QStringLiteral("Check1")), Qt::LeftButton);
                QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Command2")), Qt::LeftButton);
                EXPECT_FALSE(t.esiste(file)) << t.shown().join(u'|').toStdString();
            }
            QStringList dopo, totali;
            QSqlQuery q =
                db.exec(QStringLiteral("SELECT articoli, COALESCE(NULLIF(TRIM(unitam), ''), '-'), quantita, "
                                       "totrig FROM movimenti WHERE bannoc = ? AND bnumer = ? ORDER BY bns"),
                        {anno, numero});
            while (q.next()) {
                dopo << QStringLiteral("%1 %2 %3")
                            .arg(q.value(0).toInt())
                            .arg(q.value(1).toString())
                            .arg(q.value(2).toDouble());
                totali << QString::number(q.value(3).toDouble(), 'f', 2);
            }
            EXPECT_EQ(dopo, c.dopo);
            EXPECT_EQ(totali, c.totali);
            // The header's totals are those of its lines.
            EXPECT_EQ(value(QStringLiteral("SELECT ROUND(SUM(totrig), 2) FROM movimenti")).toDouble(),
                      value(QStringLiteral("SELECT impon FROM testa")).toDouble());
        }
}
