#include "app/windowcatalog.h"
#include "platform/archive/zippackage.h"
#include "platform/db/database.h"
#include "platform/print/recordingprinter.h"
#include "platform/workbook/office.h"
#include "readings/readings.h"
#include "spreadsheets/foglio_support.h"
#include "support/terminals_support.h"
#include "terminals/barcode_only/profiles.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/importwindow.h"
#include "terminals/engine/notfoundreport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

using namespace terminals;
using namespace readings;
using namespace terminalstest;

namespace {

// A workbook of one sheet of that name, the cells given as (row, column, value); a number value
// is a number cell, a text an inline text cell.
bool writeXlsx(const QString &path, const QString &sheet,
               const std::vector<std::tuple<int, int, QVariant>> &cells)
{
    QString rows;
    int row = 0;
    for (const auto &[r, c, v] : cells) {
        if (r != row) {
            if (row)
                rows += QStringLiteral("</row>");
            rows += QStringLiteral("<row r=\"%1\">").arg(r);
            row = r;
        }
        const QString ref = QString(QChar(u'A' + c - 1)) + QString::number(r);
        if (v.typeId() == QMetaType::Double)
            rows +=
                QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(ref, QString::number(v.toDouble(), 'g', 17));
        else
            rows +=
                QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>").arg(ref, v.toString());
    }
    if (row)
        rows += QStringLiteral("</row>");
    ZipPackage p;
    p.setEntry(
        QStringLiteral("[Content_Types].xml"),
        R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>)");
    p.setEntry(
        QStringLiteral("_rels/.rels"),
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)");
    p.setEntry(
        QStringLiteral("xl/workbook.xml"),
        QStringLiteral(
            R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="%1" sheetId="1" r:id="rId1"/></sheets></workbook>)")
            .arg(sheet)
            .toUtf8());
    p.setEntry(
        QStringLiteral("xl/_rels/workbook.xml.rels"),
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)");
    p.setEntry(
        QStringLiteral("xl/worksheets/sheet1.xml"),
        QStringLiteral(
            R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>%1</sheetData></worksheet>)")
            .arg(rows)
            .toUtf8());
    QDir().mkpath(QFileInfo(path).path());
    QString error;
    return p.write(path, &error);
}

class BarcodeOnly : public TerminalWindowsTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TerminalWindowsTest::SetUp());
        testdata::ean(t.session().dati, QStringLiteral("8009999999990"), 5678); // article missing
    }
};

} // namespace

// TPPOS quantities, PERVA and DSISB records, FRIMO fields: code and quantity per line.
TEST(BarcodeReadings, CodesAndQuantities)
{
    expectReadings({
        {"TPPOS", QStringLiteral("8001234567897|3"), "8001234567897", true, 3},
        {"TPPOS", QStringLiteral("1234|0005"), "0000000001234", true, 5},
        {"TPPOS", QStringLiteral("12345678901234|00000000012"), "12345678901234", true, 1},
        {"TPPOS", QStringLiteral(" 8001234567897 |3 pezzi|x|y"), "8001234567897", true, 3},
        // A fraction, which the comma would cut to 2: refused.
        {"TPPOS", QStringLiteral("8001234567897|2,5"), "8001234567897", true, 0, false},
        {"TPPOS", QStringLiteral("8001234567897|2.5"), "8001234567897", true, 0, false},
        {"TPPOS", QStringLiteral("8001234567897|12345"), "8001234567897", true, 12345},
        {"TPPOS", QStringLiteral("8001234567897|"), "8001234567897", true, 0},
        {"TPPOS", QStringLiteral("CODICE|QTA"), "", false, 0},
        {"TPPOS", QStringLiteral("8001234567897"), "", false, 0, true, true}, // no "|": listed
        {"MSY", QStringLiteral("2 0128001234567897"), "8001234567897", true, 12},
        {"MSY", QStringLiteral("2    1234567890   "), "0001234567890", true, 0},
        {"RODE DSISB", QString(19, u'x') + QStringLiteral("8001234567897 000012"), "8001234567897", true, 12},
        // A shorter line is filled with blanks: no code, a blank quantity (0), reported as read.
        {"RODE DSISB", QStringLiteral("short"), "", false, 0},
        {"RODE DSISB", at(20, QStringLiteral("20123456")), "0000020123456", true, 0},
        {"FRIMO", QStringLiteral("a|RIG|c|d|8001234567897|f|1500|h"), "8001234567897", true, 1},
        {"FRIMO", QStringLiteral("a|RIG|c|d|8001234567897"), "", false, 0, true, true}, // too few fields
    });
    // Not readings: PERVA records of another type, FRIMO heading records.
    EXPECT_TRUE(readingsOf(*tracciato(QStringLiteral("MSY")),
                           QStringList{QStringLiteral("1 0128001234567897"), QString()})
                    .empty());
    EXPECT_EQ(readingsOf(*tracciato(QStringLiteral("FRIMO")),
                         QStringList{QStringLiteral("x| TES |"), QStringLiteral("x|tes|c|d|1|f|1")})
                  .size(),
              1u);
}

TEST(BarcodeReadings, FrimoQuantityTable)
{
    const struct
    {
        const char *field;
        double line;
        const char *report;
    } cases[] = {{"12000", 12, "12"}, {"1500", 1, "1,5"}, {"1000", 1, "1"}, {"999", 9, "9,99"},
                 {"500", 5, "5"},     {"250", 2, "2,5"},  {"100", 1, "1"},  {"99", 0, "1"},
                 {"0", 0, "1"},       {"", 0, "1"},       {"abc", 0, "1"}};
    for (const auto &c : cases) {
        const QString line = QStringLiteral("a|RIG|c|d|8001234567897|f|") + QString::fromLatin1(c.field);
        const auto r = readingsOf(*tracciato(QStringLiteral("FRIMO")), QStringList{line});
        EXPECT_EQ(r[0].quantity, c.line) << c.field;
        EXPECT_EQ(barcode_only::frimoReportQuantity(QString::fromLatin1(c.field)),
                  QString::fromLatin1(c.report))
            << c.field;
    }
}

// The second form shows PERVA's quantity as read, its three characters.
TEST_F(BarcodeOnly, PervaSecondFormAndTheFileDeleted)
{
    t.scriviFile(QStringLiteral("C:\\msy\\rilevaz.txt"),
                 crlf({QStringLiteral("2 0128001234567897"), QStringLiteral("2 0128009999999990"),
                       QStringLiteral("1 0018001234567897"), QStringLiteral("2 003")}));
    TerminalImportWindow *w = open("trxperva");
    ASSERT_NE(w, nullptr);
    w->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    EXPECT_EQ(value(QStringLiteral("SELECT GROUP_CONCAT(quantita) FROM movimenti")).toString(),
              QStringLiteral("12.0"));
    EXPECT_TRUE(printed().contains(QStringLiteral("Articolo non Trovato !!!!!!!  ->>8009999999990 012")))
        << printed().toStdString();
    EXPECT_FALSE(t.esiste(QStringLiteral("C:\\msy\\rilevaz.txt")));
}

// TPPOS's second form shows the quantity as the number read from the field ("0005" is 5, eleven
// characters read as their first ten); the first form the code alone. A fraction ("2.5") is no
// quantity: listed, not printed.
TEST_F(BarcodeOnly, TpposSecondFormPrintsTheQuantityAsANumber)
{
    t.scriviFile(QStringLiteral("C:\\tppos\\flussi\\term\\generico.dat"),
                 crlf({QStringLiteral("8009999999990|0005"), QStringLiteral("8009999999990|2.5|x"),
                       QStringLiteral("8009999999990|12345"), QStringLiteral("8009999999990|00000000012"),
                       QStringLiteral("8009999999990|3 pezzi"), QStringLiteral("1234|0007"),
                       QStringLiteral("8001234567897|2")}));
    TerminalImportWindow *w = open("trxtppos");
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
    const QString missing = QStringLiteral("Articolo non Trovato !!!!!!!  ->>8009999999990 ");
    EXPECT_EQ(printed(),
              QStringList({missing + u'5', missing + QStringLiteral("12345"), missing + u'1', missing + u'3',
                           QStringLiteral("Articolo non Trovato !!!!!!!  ->>0000000001234")})
                  .join(u'|'));
    EXPECT_TRUE(t.shown().join(u'|').contains(QStringLiteral("Riga 2: 8009999999990 quantità 2.5")))
        << t.shown().join(u'|').toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT GROUP_CONCAT(quantita) FROM movimenti")).toString(),
              QStringLiteral("2.0"));
}

// FRIMO's file comes from the shop record: below the drive only.
TEST_F(BarcodeOnly, FrimoFileStaysBelowTheDrive)
{
    Session &s = t.session();
    s.file_terminale = QStringLiteral("\\frimo\\..\\..\\ordini.txt");
    t.scriviFile(QStringLiteral("C:\\ordini.txt"), "a|RIG|c|d|8001234567897|f|2000\r\n");
    EXPECT_EQ(open("trxfrimora"), nullptr);
    EXPECT_EQ(t.shown().last(), QStringLiteral("File Dati Terminalino non esiste ..."));
    EXPECT_TRUE(t.esiste(QStringLiteral("C:\\ordini.txt")));
    s.file_terminale = QStringLiteral("\\ordini.txt");
    TerminalImportWindow *w = open("trxfrimora");
    ASSERT_NE(w, nullptr);
    w->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    EXPECT_EQ(value(QStringLiteral("SELECT quantita FROM movimenti")).toDouble(), 2);
    EXPECT_FALSE(t.esiste(QStringLiteral("C:\\ordini.txt")));
}

// trxexcel: the sheet named by the file, every row down to the last holding a value, empty rows
// passed over; a missing sheet is named and nothing is written; the file is deleted after the order.
TEST_F(BarcodeOnly, ExcelSheetNamedByTheFile)
{
    const QString name = QStringLiteral("dati_negozio.xlsx");
    ASSERT_TRUE(writeXlsx(t.local(QStringLiteral("C:\\areaftp\\") + name), QStringLiteral("altro"),
                          {{1, 1, QStringLiteral("8001234567897;2")}}));
    TerminalImportWindow *w = open("trxexcel");
    ASSERT_NE(w, nullptr);
    w->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    EXPECT_TRUE(t.shown().last().contains(name)) << t.shown().last().toStdString();
    EXPECT_EQ(count(t.session().dati, QStringLiteral("testa")), 0);
    w->close();

    ASSERT_TRUE(writeXlsx(t.local(QStringLiteral("C:\\areaftp\\") + name), name,
                          {{1, 1, QStringLiteral("8001234567897;2")},
                           {3, 1, QStringLiteral("8009999999990;3;x")},
                           {4, 1, QStringLiteral("   ")},
                           {500, 1, QStringLiteral("8001234567897;1.5")},
                           {501, 1, QStringLiteral("8001234567897;9")}}));
    w = open("trxexcel");
    ASSERT_NE(w, nullptr);
    w->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    // Row 500's quantity is no whole number: listed, no line, and the file stays for it to be
    // typed again; row 501 is read like any other.
    EXPECT_EQ(value(QStringLiteral("SELECT GROUP_CONCAT(quantita, ' ') FROM movimenti")).toString(),
              QStringLiteral("2.0 9.0"))
        << t.shown().join(u'|').toStdString();
    EXPECT_TRUE(t.shown().join(u'|').contains(QStringLiteral("Riga 500: 8001234567897 quantità 1.5")))
        << t.shown().join(u'|').toStdString();
    EXPECT_TRUE(printed().contains(QStringLiteral("Articolo non Trovato !!!!!!!  ->>8009999999990 3")))
        << printed().toStdString();
    EXPECT_EQ(t.shown().last(),
              QStringLiteral("Operazione completata. Cliccare su OK per visualizzare l'ordine"));
    EXPECT_TRUE(t.shown().join(u'|').contains(QStringLiteral("resta al suo posto")))
        << t.shown().join(u'|').toStdString();
    EXPECT_TRUE(t.esiste(QStringLiteral("C:\\areaftp\\") + name));

    // Whole, it is deleted after the order.
    ASSERT_TRUE(
        writeXlsx(t.local(QStringLiteral("C:\\areaftp\\") + name), name,
                  {{1, 1, QStringLiteral("8001234567897;2")}, {3, 1, QStringLiteral("8001234567897;9")}}));
    w = open("trxexcel");
    ASSERT_NE(w, nullptr);
    w->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    EXPECT_FALSE(t.esiste(QStringLiteral("C:\\areaftp\\") + name)) << t.shown().join(u'|').toStdString();
}

// trxexcel2 on a workbook that LibreOffice saved with 510 readings: every reading gives its line
// (none left behind past a row count) before the file goes.
// A file named as a workbook that is none: refused naming the clerk's file in its folder once, never
// the name it is set aside under while it is read; nothing written, the file in its place.
TEST_F(BarcodeOnly, ExcelRefusesAFileThatIsNoWorkbookNamingTheClerksFile)
{
    for (const QString &file :
         {QStringLiteral("C:\\areaftp\\dati_negozio.xlsx"), QStringLiteral("C:\\areaftp\\dati_banco.txt")}) {
        SCOPED_TRACE(file.toStdString());
        t.messages().clear();
        t.scriviFile(file, "8001234567897;2\r\n");
        TerminalImportWindow *w = open("trxexcel");
        ASSERT_NE(w, nullptr);
        w->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        w->close();
        const QString told = t.shown().join(u'|');
        // Named once, its cause once.
        EXPECT_EQ(told.count(t.local(file)), 1) << told.toStdString();
        EXPECT_EQ(told.count(QStringLiteral("non è una cartella di lavoro leggibile")), 1)
            << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral(".taken"))) << told.toStdString();
        EXPECT_EQ(count(t.session().dati, QStringLiteral("movimenti")), 0);
        EXPECT_TRUE(t.esiste(file));
        QFile::remove(t.local(file));
    }
}

TEST_F(BarcodeOnly, Excel2ReadsEveryRowOfALibreOfficeWorkbookBeforeDeletingIt)
{
    QTemporaryDir dir;
    std::vector<std::vector<QString>> rows;
    for (int row = 1; row <= 510; ++row)
        rows.push_back({QString::number(row), QString(), QStringLiteral("8001234567897")});
    QFile flat(dir.filePath(QStringLiteral("ordine_del510.fods")));
    ASSERT_TRUE(flat.open(QIODevice::WriteOnly));
    flat.write(foglitest::flatSheet(rows));
    flat.close();
    const QString folder = t.local(QStringLiteral("C:\\tarvek"));
    QDir().mkpath(folder);
    QString error;
    ASSERT_TRUE(Office().convert({flat.fileName()}, QStringLiteral("xlsx"), folder, &error))
        << error.toStdString();
    const QString file = QStringLiteral("C:\\tarvek\\ordine_del510.xlsx");
    ASSERT_TRUE(t.esiste(file));

    TerminalImportWindow *w = open("trxexcel2");
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    EXPECT_EQ(count(t.session().dati, QStringLiteral("movimenti")), 510)
        << t.shown().join(u'|').toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(quantita) || '/' || MAX(quantita) FROM movimenti")).toString(),
              QStringLiteral("130305.0/510.0"));
    EXPECT_FALSE(t.esiste(file));
}

// trxexcel2: the first sheet, code in column C, quantity in column A by its value (2.5 is no
// whole number: listed, never cut to 2); an .xls workbook goes through the office converter.
TEST_F(BarcodeOnly, Excel2ReadsNumberCellsByValueInAnXlsOfLibreOffice)
{
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("ordine_del1.xlsx"));
    ASSERT_TRUE(writeXlsx(
        xlsx, QStringLiteral("Foglio1"),
        {{1, 1, 2.5}, {1, 3, QStringLiteral("8001234567897")}, {2, 1, 3.0}, {2, 3, 8001234567897.0}}));
    QString error;
    Office office;
    ASSERT_TRUE(office.convert({xlsx}, QStringLiteral("xls:MS Excel 97"), dir.path(), &error))
        << error.toStdString();
    const QString path = dir.filePath(QStringLiteral("ordine_del1.xls"));
    QDir().mkpath(t.local(QStringLiteral("C:\\tarvek")));
    ASSERT_TRUE(QFile::copy(path, t.local(QStringLiteral("C:\\tarvek\\") + QFileInfo(path).fileName())));
    TerminalImportWindow *w = open("trxexcel2");
    ASSERT_NE(w, nullptr);
    // Its bar runs to 1400, three steps a row of the 500 read.
    EXPECT_EQ(w->findChild<QProgressBar *>(QStringLiteral("ProgressBar1"))->maximum(), 1400);
    w->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    EXPECT_EQ(value(QStringLiteral("SELECT GROUP_CONCAT(quantita, ' ') FROM movimenti")).toString(),
              QStringLiteral("3.0"));
    EXPECT_TRUE(t.shown().join(u'|').contains(QStringLiteral("Riga 1: 8001234567897 quantità 2.5")))
        << t.shown().join(u'|').toStdString();
}
