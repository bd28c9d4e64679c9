#include "app/windowcatalog.h"
#include "platform/archive/zippackage.h"
#include "platform/db/database.h"
#include "platform/files/textfile.h"
#include "platform/print/recordingprinter.h"
#include "readings/damage.h"
#include "readings/readings.h"
#include "support/filebytes.h"
#include "support/terminals_support.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/importwindow.h"
#include "terminals/engine/readingimport.h"
#include "terminals/engine/sources.h"
#include "terminals/text_csv/profiles.h"
#include "terminals/text_csv/sheetsource.h"

#include <gtest/gtest.h>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace terminals;
using namespace readings;
using namespace terminalstest;

namespace {

using TextCsv = TerminalWindowsTest;

} // namespace

// The fixed positions of the four windows; a quantity of 0 or blank is 1; a line that ends before
// its quantity is listed, never read.
TEST(TextReadings, CodesAndQuantities)
{
    expectReadings({
        // A line of a seven-digit code alone: that code, quantity 1.
        {"DL734", QStringLiteral("1234567"), "0000001234567", true, 1},
        {"DL734", QStringLiteral("8001234567897001"), "", true, 0, true, true},
        {"DL734", QStringLiteral("1234567      ") + QStringLiteral("    "), "0000001234567", true, 1},
        {"DL734", QStringLiteral("80012345678970012"), "8001234567897", true, 12},
        {"DL734", QStringLiteral("80012345678970000"), "8001234567897", true, 1},
        {"DL734", QString(), "", false, 1},
        {"DL734", QStringLiteral("12'4 ").leftJustified(17), "", false, 1},
        {"EASY", QString(32, u'x') + QStringLiteral("8001234567897  12"), "8001234567897", true, 12},
        {"COOP", QStringLiteral("xxxxxxx800123456789700012"), "8001234567897", true, 12},
        {"VELTRIA", QStringLiteral("8001234567890003"), "800123456789", true, 3},
        // A field past the line's end is cut short there: the code 1234, a blank quantity (1).
        {"VELTRIA", QStringLiteral("1234"), "000000001234", true, 1},
        {"VELTRIA", QStringLiteral("1234        0000"), "000000001234", true, 1},
    });
}

// DL734 reads a line of a seven-digit code alone as that code, quantity 1. Joined to the record
// before it, their line end lost, the line is named as two readings joined, neither read, and the
// file kept; on lines of their own both are read and the file deleted.
TEST_F(TextCsv, Dl734ACodeAloneJoinedToARecordIsNamedAndItsFileKept)
{
    const QString file = QStringLiteral("C:\\e-shop\\dwnldf734\\download.txt");
    const QString alone = QStringLiteral("1234567");
    // Other quantities in each case: a file that begins with an earlier run's readings is asked
    // about first.
    const struct
    {
        const char *name;
        QStringList lines;
        QString quantities; // of the order's lines
        bool kept;
    } cases[] = {
        {"joined",
         {QStringLiteral("80012345678970003"), QStringLiteral("80012345678970005") + alone},
         QStringLiteral("3.0"),
         true},
        {"on lines of their own",
         {QStringLiteral("80012345678970004"), QStringLiteral("80012345678970006"), alone},
         QStringLiteral("4.0/6.0"),
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        t.messages().clear();
        t.scriviFile(file, crlf(c.lines));
        TerminalImportWindow *w = open("trxdl734");
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        EXPECT_EQ(
            value(QStringLiteral("SELECT group_concat(quantita, '/') FROM (SELECT quantita FROM movimenti "
                                 "WHERE bnumer = (SELECT MAX(numero) FROM testa) ORDER BY bns)"))
                .toString(),
            c.quantities);
        const QString told = t.shown().join(u'|');
        EXPECT_EQ(told.contains(damageReason(Damage::Joined)), c.kept) << told.toStdString();
        EXPECT_EQ(told.contains(QStringLiteral("riga 2")) || told.contains(QStringLiteral("Riga 2")), c.kept)
            << told.toStdString();
        EXPECT_EQ(t.esiste(file), c.kept);
        // The code alone read on its own line: not in the catalogue, printed as not found.
        EXPECT_EQ(printed().contains(QStringLiteral("0000001234567")), !c.kept);
        t.session().windows().unloadAll();
    }
}

// VELTRIA: the first barcode whose first 12 digits are the code; the code as a bound value.
TEST_F(TextCsv, VeltriaTwelveDigits)
{
    t.scriviFile(QStringLiteral("C:\\e-shop\\inventario.txt"),
                 crlf({QStringLiteral("8001234567890002"), QStringLiteral("8001234567800001"),
                       QStringLiteral("8001234567%_0001")}));
    TerminalImportWindow *w = open("trxveltria");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->findChild<QRadioButton *>(QStringLiteral("tes"))->isChecked());
    w->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    EXPECT_EQ(value(QStringLiteral("SELECT eanrig || '/' || quantita FROM movimenti")).toString(),
              QStringLiteral("8001234567897/2.0"));
    // The line takes the article read along with the barcode: description, pack, price and VAT.
    EXPECT_EQ(value(QStringLiteral("SELECT articoli || '/' || trim(descrizione) || '/' || imballo || '/' || "
                                   "prezzo || '/' || iva FROM movimenti"))
                  .toString(),
              QStringLiteral("1001/ACQUA/6.0/0.35/22"));
    ASSERT_EQ(printers->documents().size(), 1);
    EXPECT_TRUE(printers->documents().front().texts().join(u'|').contains(
        QStringLiteral("Articolo non Trovato !!!!!!!  ->>800123456780")));
    EXPECT_FALSE(t.esiste(QStringLiteral("C:\\e-shop\\inventario.txt")));
}

// importo_csv: the sheet "dati" of dati.csv, the CSV option preset for it, equal articles merged,
// the file kept; a file without the sheet writes nothing.
TEST_F(TextCsv, Dl734CsvMergesByArticle)
{
    testdata::ean(t.session().dati, QStringLiteral("8001234567880"), 1001);
    t.scriviFile(QStringLiteral("C:\\e-shop\\dwnldf734\\dati.csv"),
                 crlf({QStringLiteral("8001234567897;3"), QString(), QStringLiteral("8001234567880;2.5"),
                       QStringLiteral("9999;1"), QStringLiteral("8001234567897;0")}));
    TerminalImportWindow *w = open("trxdl734");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->findChild<QRadioButton *>(QStringLiteral("csv"))->isChecked());
    w->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    Database &db = t.session().dati;
    ASSERT_EQ(count(db, QStringLiteral("movimenti")), 1);
    // 3 + 2 (2.5 rounded half-even), 6 pieces each at 0.35.
    EXPECT_EQ(value(QStringLiteral(
                        "SELECT quantita || '/' || colli || '/' || totrig || '/' || eanrig FROM movimenti"))
                  .toString(),
              QStringLiteral("5.0/30.0/10.5/8001234567897"));
    EXPECT_TRUE(t.esiste(QStringLiteral("C:\\e-shop\\dwnldf734\\dati.csv")));
    EXPECT_TRUE(printers->documents().front().texts().join(u'|').contains(
        QStringLiteral("Codice non presente :0000000009999")));

    const ReadingSource source = sheets::rows([](const QString &) { return QStringLiteral("dati"); }, {1});
    t.scriviFile(QStringLiteral("C:\\e-shop\\altro.csv"), crlf({QStringLiteral("8001234567897;3")}));
    const SourceRows rows = source.read(t.local(QStringLiteral("C:\\e-shop\\altro.csv")), Tracciato{}, {});
    EXPECT_EQ(rows.status, SourceRows::Status::Failed);
    EXPECT_TRUE(rows.error.contains(QStringLiteral("dati"))) << rows.error.toStdString();
}

// A dati.csv of 705 readings: the rows past 700 are read like the others, and the file stays.
TEST_F(TextCsv, Dl734CsvReadsEveryRow)
{
    testdata::ean(t.session().dati, QStringLiteral("8001234567880"), 1001);
    QStringList lines;
    for (int row = 1; row <= 705; ++row)
        lines << (row <= 700 ? QStringLiteral("8001234567897;1")
                             : QStringLiteral("8001234567880;%1").arg(row));
    t.scriviFile(QStringLiteral("C:\\e-shop\\dwnldf734\\dati.csv"), crlf(lines));
    TerminalImportWindow *w = open("trxdl734");
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    // One article, its line the sum of every reading: 700 ones and 701 to 705.
    EXPECT_EQ(value(QStringLiteral("SELECT GROUP_CONCAT(quantita, ' ') FROM movimenti")).toString(),
              QStringLiteral("4215.0"));
    EXPECT_TRUE(t.esiste(QStringLiteral("C:\\e-shop\\dwnldf734\\dati.csv")));
}

// The order of importo_csv merges readings of one article whatever their barcode.
TEST_F(TextCsv, MergedByArticleKeepsTheFirstLine)
{
    testdata::ean(t.session().dati, QStringLiteral("8001234567880"), 1001);
    const ReadingSource source = sources::fixedRows(
        {{1, QStringLiteral("8001234567880;1"), {}}, {2, QStringLiteral("8001234567897;4"), {}}});
    const TargetRule target = text_csv::mergedByArticle();
    ImportJob job;
    job.layout = tracciato(QStringLiteral("DL734 CSV"));
    job.source = &source;
    job.target = &target;
    job.deletion = DeletionRule::Keep;
    job.order = {2024, 1, QDate(2024, 3, 20), 1, QStringLiteral("ROSSI"), QStringLiteral("01")};
    ASSERT_TRUE(importReadings(t.session().dati, job).done());
    EXPECT_EQ(
        value(QStringLiteral("SELECT eanrig || '/' || quantita || '/' || unitam FROM movimenti")).toString(),
        QStringLiteral("8001234567880/5.0/CT"));
}

// A spreadsheet program saves a cell holding the separator quoted: it reads as the cell showed it.
TEST_F(TextCsv, Dl734CsvQuotedCells)
{
    testdata::ean(t.session().dati, QStringLiteral("8001234567880"), 1001);
    t.scriviFile(QStringLiteral("C:\\e-shop\\dwnldf734\\dati.csv"),
                 crlf({QStringLiteral("\"8001234567897;3\""), QStringLiteral("\"8001234567880;2\"")}));
    TerminalImportWindow *w = open("trxdl734");
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    EXPECT_EQ(value(QStringLiteral("SELECT quantita FROM movimenti")).toDouble(), 5);
}

// A CSV sheet is read as every reading file: UTF-8 with its mark like the code page, UTF-16
// refused with its reason.
TEST_F(TextCsv, ACsvSheetInEveryEncoding)
{
    const ReadingSource source = sheets::rows({}, {1});
    const QString path = QStringLiteral("C:\\e-shop\\dati.csv");
    const QString line = QString::fromUtf8("8001234567897;3;\"CAFFÈ €\"");
    for (const QByteArray &bytes : {textfile::toCp1252(line), "\xEF\xBB\xBF" + line.toUtf8()}) {
        t.scriviFile(path, bytes + "\r\n");
        const SourceRows rows = source.read(t.local(path), Tracciato{}, {});
        ASSERT_EQ(rows.status, SourceRows::Status::Read) << rows.error.toStdString();
        ASSERT_EQ(rows.rows.size(), 1u);
        EXPECT_EQ(rows.rows[0].fields.value(0), QString::fromUtf8("8001234567897;3;CAFFÈ €"));
    }
    const QByteArray utf16 = utf16WithMark(line);
    t.scriviFile(path, utf16);
    const SourceRows rows = source.read(t.local(path), Tracciato{}, {});
    EXPECT_EQ(rows.status, SourceRows::Status::Failed);
    EXPECT_TRUE(rows.error.contains(QStringLiteral("UTF-16"))) << rows.error.toStdString();
}
