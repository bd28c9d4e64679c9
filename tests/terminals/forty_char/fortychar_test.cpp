#include "app/windowcatalog.h"
#include "platform/db/database.h"
#include "platform/print/ean.h"
#include "platform/print/recordingprinter.h"
#include "readings/readings.h"
#include "support/controls.h"
#include "support/terminals_support.h"
#include "terminals/engine/dispatcher.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/importwindow.h"
#include "terminals/engine/notfoundreport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace terminals;
using namespace readings;
using namespace terminalstest;

namespace {

QString bars13(const char *twelve)
{
    QString digits = QString::fromLatin1(twelve);
    return ean13(digits);
}

QString bars8(const char *seven)
{
    QString digits = QString::fromLatin1(seven);
    return ean8(digits);
}

// The printed barcode of a reading not found.
QString barsOf(const char *layoutName, NotFound::Kind kind, const QString &code)
{
    const auto lines = reportLines(reportForm(layoutNamed(layoutName)), {{kind, 1, code, 1}}, false);
    const auto bars = std::find_if(lines.at(0).begin(), lines.at(0).end(), [](const ReportSegment &s) {
        return s.font == QLatin1String("Code EAN13");
    });
    return bars == lines.at(0).end() ? QString() : bars->text;
}

} // namespace

// The worked examples of the short-code rules (HONEY: code 1-13), and the same rule in HYPER's
// and DOLPHIN's places.
TEST(ShortCodes, WorkedExamples)
{
    const struct
    {
        const char *layout;
        QString line;
        const char *barcode;
        qint32 article;
    } cases[] = {
        {"HONEY", QStringLiteral("8001234567897"), "8001234567897", 0},
        {"HONEY", QStringLiteral("12345        "), "0000000012345", 12345},
        {"HONEY", QStringLiteral("21234565     "), "0000021234565", 123456},
        {"HONEY", QStringLiteral("81234565     "), "0000081234565", 0},
        {"HONEY", QStringLiteral("0000001234567"), "0000001234567", 1234567},
        {"HONEY", QStringLiteral("1234567890   "), "0001234567890", 0},
        {"HONEY", QStringLiteral("             "), "             ", 0},
        {"HONEY", QStringLiteral(" 1234567     "), " 1234567     ", 0}, // a blank first: as read
        {"HYPER", at(18, QStringLiteral("12345        000012")), "0000000012345", 12345},
        {"DOLPHIN", QStringLiteral("2123         "), "0000000000123", 123},
    };
    for (const auto &c : cases) {
        // The record as the terminal writes it: a short one ends after its code.
        const auto readings = readingsOf(layoutNamed(c.layout), QStringList{c.line});
        ASSERT_EQ(readings.size(), 1u) << c.layout << " " << c.line.toStdString();
        EXPECT_EQ(readings[0].barcode, QLatin1String(c.barcode)) << c.line.toStdString();
        EXPECT_EQ(readings[0].articleCode, c.article) << c.line.toStdString();
    }
    // HYPER's quantity 31-36; DOLPHIN: lines of kind "2" only, each counting 1.
    EXPECT_EQ(readingsOf(layoutNamed("HYPER"), QStringList{at(18, QStringLiteral("8001234567897000012"))})[0]
                  .quantity,
              12);
    const auto dolphin =
        readingsOf(layoutNamed("DOLPHIN"), QStringList{QStringLiteral("18001234567897"), QString(),
                                                       QStringLiteral("28001234567897 00012")});
    ASSERT_EQ(dolphin.size(), 1u);
    EXPECT_EQ(dolphin[0].quantity, 1);
}

// The report barcodes: HONEY3 draws a working EAN beginning "00000" as EAN-8 bars of its
// characters 6 to 12, HYPER always as EAN-13 bars of its first 12.
TEST(FortyCharReports, Barcodes)
{
    const QString eight = QStringLiteral("0000012345678");
    const QString zeros = QStringLiteral("0000000000123");
    const QString full = QStringLiteral("8001234567890");
    using K = NotFound::Kind;
    EXPECT_EQ(barsOf("HONEY3", K::Barcode, eight), bars8("1234567"));
    EXPECT_EQ(barsOf("HONEY3", K::Barcode, zeros), bars8("0000012")); // the last digit is not part of it
    EXPECT_EQ(barsOf("HONEY3", K::Barcode, full), bars13("800123456789"));
    EXPECT_EQ(barsOf("HONEY3", K::Article, eight), bars13("000001234567")); // a missing article: EAN-13
    EXPECT_EQ(barsOf("HYPER", K::Barcode, eight), bars13("000001234567"));
    EXPECT_EQ(barsOf("HYPER", K::Barcode, QStringLiteral("             ")), QString());
    EXPECT_EQ(barsOf("HONEY", K::Barcode, QStringLiteral("0000012")), bars8("1200000")); // zeros on the right
    // A code that is no number, or the record standing for a code not read, draws no bars.
    EXPECT_EQ(barsOf("HONEY3", K::Barcode, QStringLiteral("ABCDEFGHIJKLM")), QString());
    NotFound record{K::Barcode, 3, QStringLiteral("00003"), 1};
    record.codeIsRecord = true;
    EXPECT_TRUE(reportLines(reportForm(layoutNamed("HONEY3")), {record}, false)[0].size() == 2);
    // The line: the text, two blanks, the quantity in six digits, 24-point bars, the code as read.
    const auto line = reportLines(reportForm(layoutNamed("HONEY3")), {{K::Barcode, 12, full, 1}}, false)[0];
    ASSERT_EQ(line.size(), 3u);
    EXPECT_EQ(line.front().text, QStringLiteral("Articolo non Trovato !!!!!!!  ->>  000012"));
    EXPECT_EQ(line.at(1).size, 24);
    EXPECT_EQ(line.back().text, QStringLiteral("  ") + full);
}

// SASSOVEND: letters or a blank line in the code are reported, never converted (they crashed).
TEST(FortyCharReadings, SassovendCodes)
{
    std::vector<Record> cut;
    const auto readings = readingsOf(layoutNamed("SASSOVEND"),
                                     {{1, QStringLiteral("12345678     00012"), {}},
                                      {2, QStringLiteral("ABC").leftJustified(40), {}},
                                      {3, QString(), {}},
                                      {4, QStringLiteral("8001234567897"), {}},
                                      {5, QStringLiteral("800123456789700"), {}}},
                                     nullptr, &cut);
    ASSERT_EQ(readings.size(), 4u);
    EXPECT_EQ(readings[0].barcode, QStringLiteral("0000012345678"));
    EXPECT_EQ(readings[0].quantity, 12);
    EXPECT_FALSE(readings[1].codeValid);
    EXPECT_FALSE(readings[2].codeValid);
    // A line of 13 characters is the terminal's own record of a blank quantity: 0, and a line.
    EXPECT_EQ(readings[3].barcode, QStringLiteral("8001234567897"));
    EXPECT_EQ(readings[3].quantity, 0);
    EXPECT_TRUE(readings[3].quantityValid);
    // One that ends inside the zeros of its quantity was cut: listed, never read as 0.
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].line, 5);
}

namespace {

using FortyCharWindows = TerminalWindowsTest;

} // namespace

TEST_F(FortyCharWindows, TheDispatcherOpensEveryWindow)
{
    t.session().cartella_dati = QStringLiteral("\\tarvek\\");
    expectDispatcherOpens(
        t, {
               {"SYPO", "C:\\tarvek\\psy01.txt", "trxsyp", "Trasferimento Dati da PDT3100"},
               {"DOLPHIN", "C:\\tarvek\\coe01.txt", "trxdolphin", "Trasferimento Dati da PDT3100"},
               {"SASSOVEND", "C:\\tuvo\\scambio\\dati.txt", "trxsassovend", "Trasferimento Dati da PDT3100"},
               {"HONEY3", "C:\\cloud\\ordini.txt", "trxhoney3", "Trasferimento Dati Honeywell"},
               {"HONEY ",
                "C:\\Documents and settings\\administrator\\documenti\\ID58841A907C my "
                "documents\\downloadscanning\\ordi.dat",
                "trxhoney", "Trasferimento Dati Honeywell"},
               {"BHONEYX", "C:\\hvordini\\ordini.txt", "trxhoney2", "Trasferimento Dati Honeywell"},
               {"HYPER", "C:\\PDT3100\\dati.txt", "trxpdt3100HY", "Trasferimento Dati da PDT3100"},
           });
}

// HONEY: an internal code with a barcode row reaches its article through it; the barcode not
// found prints with its EAN-8 bars, whatever stampa_non_trovati says.
TEST_F(FortyCharWindows, HoneyShortCodeAndReport)
{
    t.scriviFile(
        QStringLiteral("C:\\Documents and settings\\administrator\\documenti\\ID58841A907C my "
                       "documents\\downloadscanning\\ordi.dat"),
        crlf({QStringLiteral("1001                  00003"), QStringLiteral("12345678              00002")}));
    auto *w = qobject_cast<TerminalImportWindow *>(t.session().windows().show(QStringLiteral("trxhoney")));
    ASSERT_NE(w, nullptr);
    w->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    Database &db = t.session().dati;
    ASSERT_EQ(count(db, QStringLiteral("movimenti")), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT articoli FROM movimenti")).toInt(), 1001);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT eanrig FROM movimenti")).toString(),
              QStringLiteral("8001234567897"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT quantita FROM movimenti")).toDouble(), 3);
    ASSERT_EQ(printers->documents().size(), 1);
    const QString printed = printers->documents().front().texts().join(u'|');
    // The recording printer shows bars as the digits they draw: EAN-8, check digit 0.
    EXPECT_TRUE(printed.endsWith(QStringLiteral("000002|12345670|  0000012345678"))) << printed.toStdString();
}

// SASSOVEND: "Tipo Zado" chosen at load; "Tipo Rode" gives the same order.
TEST_F(FortyCharWindows, SassovendEitherKind)
{
    t.scriviFile(QStringLiteral("C:\\tuvo\\scambio\\dati.txt"), crlf({QStringLiteral("800123456789700002")}));
    auto *w =
        qobject_cast<TerminalImportWindow *>(t.session().windows().show(QStringLiteral("trxsassovend")));
    ASSERT_NE(w, nullptr);
    auto *zado = w->findChild<QRadioButton *>(QStringLiteral("zado"));
    ASSERT_NE(zado, nullptr);
    EXPECT_TRUE(zado->isChecked());
    EXPECT_EQ(zado->text(), QStringLiteral("Tipo Zado"));
    w->grab().save(t.root() + QStringLiteral("/trxsassovend_zado.png"));
    controls::click(*w, "rode");
    w->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    EXPECT_EQ(t.session().dati.scalar(QStringLiteral("SELECT quantita FROM movimenti")).toDouble(), 2);
}

// HYPER: a short code whose barcode `codean` holds, of an article the catalogue lacks, is printed
// as that barcode, not as the code read filled with zeros.
TEST_F(FortyCharWindows, HyperReportsTheBarcodeFound)
{
    testdata::ean(t.session().dati, QStringLiteral("8009999999991"), 4008);
    t.scriviFile(QStringLiteral("C:\\PDT3100\\dati.txt"),
                 crlf({at({{18, "8001234567897"}, {31, "000001"}}), at({{18, "4008"}, {31, "000002"}})}));
    auto *w =
        qobject_cast<TerminalImportWindow *>(t.session().windows().show(QStringLiteral("trxpdt3100HY")));
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    ASSERT_EQ(printers->documents().size(), 1);
    const QString printed = printers->documents().front().texts().join(u'|');
    EXPECT_TRUE(printed.contains(QStringLiteral("8009999999991"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("4008"))) << printed.toStdString();
}

// The Honeywell windows without their file: the message names the file looked for.
TEST_F(FortyCharWindows, HoneywellMissingFileNamesIt)
{
    for (const auto &[window, file] :
         {std::pair{"trxhoney3", "C:\\cloud\\ordini.txt"}, {"trxhoney2", "C:\\hvordini\\ordini.txt"}}) {
        t.messages().clear();
        EXPECT_EQ(t.session().windows().show(QString::fromLatin1(window)), nullptr);
        EXPECT_EQ(t.shown(), QStringList{QStringLiteral("File  %1 Dati Terminalino non esiste ...")
                                             .arg(t.local(QString::fromLatin1(file)))});
    }
}
