#include "platform/workbook/office.h"
#include "platform/workbook/workbook.h"
#include "xlsxfixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using workbook::Cell;
using workbook::Workbook;

namespace {

QString writeFixture(const QTemporaryDir &dir, const QString &name = QStringLiteral("fixture.xlsx"))
{
    QString error;
    const QString path = dir.filePath(name);
    EXPECT_TRUE(xlsxFixture(fixtureRows).write(path, &error)) << error.toStdString();
    return path;
}

ZipPackage readPackage(const QString &path)
{
    ZipPackage p;
    QString error;
    EXPECT_TRUE(p.read(path, &error)) << error.toStdString();
    return p;
}

} // namespace

// Each kind of cell a workbook holds, as value, shown text and locked flag.
TEST(Workbook, ReadsEveryKindOfCell)
{
    QTemporaryDir dir;
    QString error;
    auto book = Workbook::open(writeFixture(dir), &error);
    ASSERT_TRUE(book) << error.toStdString();
    workbook::Sheet *sheet = book->sheet(0);
    ASSERT_TRUE(sheet);

    struct Case
    {
        int row, column;
        Cell::Kind kind;
        double number;
        QString text;
        QString shown;
        bool locked;
    } cases[] = {
        {1, 1, Cell::Kind::Text, 0, "Codice", "Codice", true},               // shared string
        {1, 2, Cell::Kind::Text, 0, "Descrizione è", "Descrizione è", true}, // rich text, phonetic left out
        {1, 3, Cell::Kind::Text, 0, "Prezzo € 😀", "Prezzo € 😀", true},       // inline string
        {2, 1, Cell::Kind::Number, 1234.5, {}, "1.234,50", false},           // #,##0.00, unlocked
        {2, 2, Cell::Kind::Date, 45356, {}, "05/03/2024", true},
        {2, 3, Cell::Kind::Boolean, 1, {}, "VERO", true},
        {2, 4, Cell::Kind::Error, 0, "#N/A", "#N/D", true},
        {2, 5, Cell::Kind::Number, 2469, {}, "2469", true}, // a formula's last result
        {2, 6, Cell::Kind::Number, -3.5, {}, "-3,50 €", true},
        {3, 1, Cell::Kind::Text, 0, "testo", "testo", true},
        {3, 2, Cell::Kind::Date, 45356.75, {}, "05/03/2024 18:00", true},
        {3, 3, Cell::Kind::Empty, 0, {}, {}, false}, // styled but empty
        {3, 4, Cell::Kind::Number, 0.1, {}, "0,1", true},
        {9, 9, Cell::Kind::Empty, 0, {}, {}, true},
    };
    for (const Case &c : cases) {
        const Cell cell = sheet->cell(c.row, c.column);
        const std::string where = workbook::cellReference(c.row, c.column).toStdString();
        EXPECT_EQ(cell.kind, c.kind) << where;
        EXPECT_DOUBLE_EQ(cell.number, c.number) << where;
        EXPECT_EQ(cell.text, c.text) << where;
        EXPECT_EQ(sheet->shownText(c.row, c.column), c.shown) << where;
        EXPECT_EQ(sheet->locked(c.row, c.column), c.locked) << where;
    }
    EXPECT_EQ(sheet->cell(3, 2).date(), QDateTime(QDate(2024, 3, 5), QTime(18, 0)));
    EXPECT_EQ(sheet->lastRow(), 3);
    EXPECT_EQ(sheet->lastValueRow(), 3);

    EXPECT_EQ(book->sheetCount(), 2);
    EXPECT_EQ(sheet->name(), QStringLiteral("Ordine"));
    ASSERT_TRUE(book->sheet(QStringLiteral("ALTRO")));
    EXPECT_EQ(book->sheet(QStringLiteral("altro"))->cell(1, 1).text, QStringLiteral("resta così"));
    EXPECT_EQ(book->sheet(2), nullptr);
    EXPECT_EQ(book->sheet(QStringLiteral("Manca")), nullptr);
}

// Rows past the data that hold only styled empty cells, as a sheet formatted further down than it
// is filled: the last row with a value is the data's last.
TEST(Workbook, LastValueRowPassesOverStyledEmptyRows)
{
    QTemporaryDir dir;
    QString error;
    const QString path = dir.filePath(QStringLiteral("formattato.xlsx"));
    ASSERT_TRUE(xlsxFixture(fixtureRows + QStringLiteral(R"(<row r="7"><c r="B7" s="1"/></row>)"
                                                         R"(<row r="2500"><c r="A2500" s="2"/></row>)"))
                    .write(path, &error))
        << error.toStdString();
    auto book = Workbook::open(path, &error);
    ASSERT_TRUE(book) << error.toStdString();
    workbook::Sheet *sheet = book->sheet(0);
    EXPECT_EQ(sheet->lastRow(), 2500);
    EXPECT_EQ(sheet->lastValueRow(), 3);
    sheet->setText(12, 4, QStringLiteral("nota"));
    EXPECT_EQ(sheet->lastValueRow(), 12);
}

// A cell whose value is the empty text, in each form a workbook holds it (a formula's "" as a
// spreadsheet program saves it, an empty inline or shared string), is told from a cell with no value
// and from one holding text; a blank text and the number 0 are values. Rows past the data that hold
// only such cells, as a template's formulas copied down, hold no value.
TEST(Workbook, EmptyTextIsToldFromNoValueAndFromText)
{
    QTemporaryDir dir;
    ZipPackage package = xlsxFixture(QStringLiteral(
        R"(<row r="1"><c r="B1" s="1"/><c r="C1" t="str"><f>""</f><v></v></c>)"
        R"(<c r="D1" t="str"><f>IF(A1="","",1)</f><v/></c><c r="E1" t="inlineStr"><is><t/></is></c>)"
        R"(<c r="F1" t="s"><v>2</v></c><c r="G1" t="s"><v>3</v></c>)"
        R"(<c r="H1" t="inlineStr"><is><t xml:space="preserve">  </t></is></c>)"
        R"(<c r="I1"><v>0</v></c><c r="J1" t="s"><v>0</v></c></row>)"
        R"(<row r="2"><c r="A2" t="str"><f>""</f><v></v></c><c r="B2" t="s"><v>2</v></c></row>)"
        R"(<row r="3"><c r="C3" t="inlineStr"><is><t></t></is></c><c r="D3" s="1"/></row>)"));
    package.setEntry(QStringLiteral("xl/sharedStrings.xml"),
                     R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="4" uniqueCount="4"><si><t>Codice</t></si><si><t>x</t></si><si><t></t></si><si><t xml:space="preserve">  </t></si></sst>)");
    const QString path = dir.filePath(QStringLiteral("vuoti.xlsx"));
    QString error;
    ASSERT_TRUE(package.write(path, &error)) << error.toStdString();
    auto book = Workbook::open(path, &error);
    ASSERT_TRUE(book) << error.toStdString();
    const workbook::Sheet *sheet = book->sheet(0);

    enum class Valore
    {
        Nessuno,
        TestoVuoto,
        Altro
    };
    const struct
    {
        int column;
        Valore valore;
    } cases[] = {
        {1, Valore::Nessuno},    // no cell
        {2, Valore::Nessuno},    // styled only
        {3, Valore::TestoVuoto}, // a formula's "" as LibreOffice saves it
        {4, Valore::TestoVuoto}, // ... its value written <v/>
        {5, Valore::TestoVuoto}, // an empty inline string
        {6, Valore::TestoVuoto}, // an empty shared string
        {7, Valore::Altro},      // a shared string of blanks
        {8, Valore::Altro},      // an inline string of blanks
        {9, Valore::Altro},      // the number 0
        {10, Valore::Altro},     // a text
    };
    for (const auto &c : cases) {
        const Cell cell = sheet->cell(1, c.column);
        SCOPED_TRACE(workbook::cellReference(1, c.column).toStdString());
        EXPECT_EQ(cell.isEmpty(), c.valore == Valore::Nessuno);
        EXPECT_EQ(cell.isEmptyText(), c.valore == Valore::TestoVuoto);
        EXPECT_EQ(cell.equalsEmptyText(), c.valore != Valore::Altro);
        EXPECT_EQ(sheet->shownText(1, c.column).isEmpty(), c.valore != Valore::Altro);
    }
    EXPECT_EQ(sheet->lastRow(), 3);
    EXPECT_EQ(sheet->lastValueRow(), 1);
}

// Writing changes the cells written and nothing else: other rows, sheets, styles and parts stay
// byte for byte; an overwritten formula takes its calculation chain with it.
TEST(Workbook, WritesOnlyWhatChanged)
{
    QTemporaryDir dir;
    QString error;
    const QString source = writeFixture(dir);
    auto book = Workbook::open(source, &error);
    ASSERT_TRUE(book) << error.toStdString();
    workbook::Sheet *sheet = book->sheet(0);
    sheet->setNumber(5, 2, 24);
    sheet->setText(5, 5, QStringLiteral("Caffè & <latte> \"1\""));
    sheet->setNumber(2, 5, 7); // was a formula
    sheet->setEmpty(2, 3);
    sheet->setText(2, 1, QStringLiteral("8001234567890")); // keeps its style
    const QString copy = dir.filePath(QStringLiteral("copia.xlsx"));
    ASSERT_TRUE(book->saveAs(copy, &error)) << error.toStdString();
    EXPECT_EQ(book->path(), copy);

    auto again = Workbook::open(copy, &error);
    ASSERT_TRUE(again) << error.toStdString();
    workbook::Sheet *s = again->sheet(0);
    EXPECT_EQ(s->cell(5, 2).kind, Cell::Kind::Number);
    EXPECT_EQ(s->cell(5, 2).number, 24);
    EXPECT_EQ(s->cell(5, 5).text, QStringLiteral("Caffè & <latte> \"1\""));
    EXPECT_EQ(s->cell(2, 5).number, 7);
    EXPECT_TRUE(s->cell(2, 3).isEmpty());
    EXPECT_EQ(s->cell(2, 1).text, QStringLiteral("8001234567890"));
    EXPECT_FALSE(s->locked(2, 1));
    EXPECT_EQ(s->shownText(2, 6), QStringLiteral("-3,50 €"));
    EXPECT_EQ(s->cell(2, 2).kind, Cell::Kind::Date);
    EXPECT_EQ(s->lastRow(), 5);

    const ZipPackage before = readPackage(source);
    const ZipPackage after = readPackage(copy);
    for (const QString &name : before.names()) {
        if (name == QStringLiteral("xl/worksheets/sheet1.xml") ||
            name.contains(QStringLiteral("calcChain")) ||
            name == QStringLiteral("xl/_rels/workbook.xml.rels") ||
            name == QStringLiteral("[Content_Types].xml"))
            continue;
        EXPECT_EQ(after.entry(name), before.entry(name)) << name.toStdString();
    }
    EXPECT_FALSE(after.contains(QStringLiteral("xl/calcChain.xml")));
    EXPECT_FALSE(after.entry(QStringLiteral("[Content_Types].xml")).contains("calcChain"));
    EXPECT_FALSE(after.entry(QStringLiteral("xl/_rels/workbook.xml.rels")).contains("calcChain"));
    const QByteArray sheet1 = after.entry(QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(
        sheet1.contains(fixtureRows.section(QStringLiteral("</row>"), 0, 0).toUtf8())); // row 1 untouched
    EXPECT_TRUE(sheet1.contains("<dimension ref=\"A1:F5\"/>"));
    EXPECT_TRUE(sheet1.contains("<pageMargins"));

    // Saving in place replaces the file.
    again->sheet(1)->setNumber(1, 2, 3.25);
    ASSERT_TRUE(again->save(&error));
    EXPECT_EQ(Workbook::open(copy, &error)->sheet(QStringLiteral("Altro"))->cell(1, 2).number, 3.25);
}

TEST(Workbook, FailuresAreErrors)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(Workbook::open(dir.filePath(QStringLiteral("manca.xlsx")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("non esiste")));
    QFile junk(dir.filePath(QStringLiteral("rotto.xlsx")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a zip");
    junk.close();
    EXPECT_FALSE(Workbook::open(junk.fileName(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(Workbook::createFromTemplate(dir.filePath(QStringLiteral("manca.xls")),
                                              dir.filePath(QStringLiteral("ordine.xls")), &error));
}

// An .xls holds 65,536 rows: a sheet longer than that is refused before anything is written,
// never cut short by the converter.
TEST(Workbook, XlsRowLimitSaidBeforeWriting)
{
    QTemporaryDir dir;
    QString error;
    const QString source = dir.filePath(QStringLiteral("lungo.xlsx"));
    ASSERT_TRUE(xlsxFixture(fixtureRows).write(source, &error)) << error.toStdString();
    auto book = Workbook::open(source, &error);
    ASSERT_TRUE(book) << error.toStdString();
    book->sheet(0)->setNumber(65537, 1, 1);
    const QString xls = dir.filePath(QStringLiteral("lungo.xls"));
    EXPECT_FALSE(book->saveAs(xls, &error));
    EXPECT_EQ(error,
              xls + QStringLiteral(": il foglio Ordine ha 65.537 righe, il formato .xls ne tiene al più "
                                   "65.536; il file non è stato scritto."));
    EXPECT_FALSE(QFile::exists(xls));
}

// A new book from a template, refused on saving for its rows, leaves nothing under its name; a
// file of that name from before stays as it was.
TEST(Workbook, ATemplateBookRefusedForItsRowsLeavesNothing)
{
    QTemporaryDir dir;
    QString error;
    const QString modello = dir.filePath(QStringLiteral("origine.xlsx"));
    ASSERT_TRUE(xlsxFixture(QString()).write(modello, &error)) << error.toStdString();
    const QString xls = dir.filePath(QStringLiteral("LISTINO tarvek .xls"));
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "a file from before" : "no file from before");
        if (earlier) {
            QFile old(xls);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("di prima");
        }
        auto book = Workbook::createFromTemplate(modello, xls, &error);
        ASSERT_TRUE(book) << error.toStdString();
        book->sheet(0)->setNumber(65537, 1, 1);
        EXPECT_FALSE(book->save(&error));
        EXPECT_TRUE(error.contains(QStringLiteral("65.537 righe"))) << error.toStdString();
        book.reset();
        QFile file(xls);
        EXPECT_EQ(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<nessuno>"),
                  earlier ? QByteArray("di prima") : QByteArray("<nessuno>"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), earlier ? 2 : 1);
    }
}

// References and date serials beyond what a sheet holds are no cell and no date.
TEST(Workbook, ReferencesAndDatesBeyondASheet)
{
    struct Case
    {
        const char *reference;
        bool ok;
        int row, column;
    } cases[] = {
        {"B2", true, 2, 2},
        {"XFD1048576", true, 1048576, 16384},
        {"XFE1", false, 0, 0},
        {"A1048577", false, 0, 0},
        {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA1", false, 0, 0},
        {"É1", false, 0, 0},
    };
    for (const Case &c : cases) {
        int row = 0, column = 0;
        EXPECT_EQ(workbook::parseReference(QString::fromUtf8(c.reference), &row, &column), c.ok)
            << c.reference;
        if (c.ok) {
            EXPECT_EQ(std::pair(row, column), std::pair(c.row, c.column)) << c.reference;
        }
    }

    Cell date;
    date.kind = Cell::Kind::Date;
    date.number = 2958465.5;
    EXPECT_EQ(date.date(), QDateTime(QDate(9999, 12, 31), QTime(12, 0)));
    for (const double serial : {2958466.0, 3e6, 1e300, -1.0, std::nan("")}) {
        date.number = serial;
        EXPECT_FALSE(date.date().isValid()) << serial;
        EXPECT_TRUE(workbook::formatNumber(serial, QStringLiteral("dd/mm/yyyy")).isEmpty()) << serial;
    }

    // In a sheet, a cell whose reference is none takes the place after the previous one.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lungo.xlsx"));
    QString error;
    ASSERT_TRUE(xlsxFixture(QStringLiteral(R"(<row r="1"><c r="A1"><v>1</v></c>)"
                                           R"(<c r="AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA1"><v>2</v></c></row>)"))
                    .write(path, &error));
    auto book = Workbook::open(path, &error);
    ASSERT_TRUE(book) << error.toStdString();
    EXPECT_EQ(book->sheet(0)->cell(1, 2).number, 2);
}

// Any text a cell takes is read back the same after a save: what XML cannot carry goes as the
// spreadsheet's "_xHHHH_" code, a literal "_xHHHH_" keeps its underscore as "_x005F_".
TEST(Workbook, TextsXmlCannotCarryComeBackTheSame)
{
    struct Case
    {
        QString text;
        QByteArray written; // in the sheet's XML
    } cases[] = {
        {QStringLiteral("a\x01z\x1f"), "a_x0001_z_x001F_"},
        {QStringLiteral("riga\r\nriga\ttab"), "riga_x000D_\nriga\ttab"},
        {QStringLiteral("_x0041_ e _X0041_ e _x004"), "_x005F_x0041_ e _X0041_ e _x004"},
        {QStringLiteral("_x005F_"), "_x005F_x005F_"},
        {QString(QChar(0xD800)) + u'|' + QChar(0xDC00) + QChar(0xD800), "_xD800_|_xDC00__xD800_"},
        {QStringLiteral("\uFFFD\uFFFE\uFFFF 😀"), "\xef\xbf\xbd_xFFFE__xFFFF_ \xf0\x9f\x98\x80"},
        {QStringLiteral("Caffè & <latte>"), "Caffè &amp; &lt;latte&gt;"},
    };
    QTemporaryDir dir;
    QString error;
    auto book = Workbook::open(writeFixture(dir), &error);
    ASSERT_TRUE(book) << error.toStdString();
    int row = 10;
    for (const Case &c : cases)
        book->sheet(0)->setText(row++, 2, c.text);
    const QString copy = dir.filePath(QStringLiteral("copia.xlsx"));
    ASSERT_TRUE(book->saveAs(copy, &error)) << error.toStdString();

    auto again = Workbook::open(copy, &error);
    ASSERT_TRUE(again) << error.toStdString();
    workbook::Sheet *sheet = again->sheet(0);
    ASSERT_TRUE(sheet);
    const QByteArray xml = readPackage(copy).entry(QStringLiteral("xl/worksheets/sheet1.xml"));
    row = 10;
    for (const Case &c : cases) {
        EXPECT_EQ(sheet->cell(row, 2).text, c.text) << row;
        EXPECT_TRUE(xml.contains(">" + c.written + "<")) << c.written.toStdString();
        ++row;
    }
}

// Strings as another program writes them: codes read as their characters, bytes that are no
// UTF-8 as U+FFFD as in a sheet, and strings XML cannot read refuse the workbook instead of
// leaving cells empty.
TEST(Workbook, SharedStringsReadAsTheSheets)
{
    struct Case
    {
        QByteArray written;
        QString text; // of A1; none when the workbook is refused
    } cases[] = {
        {"_x0041__x000D__x005F_x0041_ _x00e8_", QStringLiteral("A\r_x0041_ è")},
        {"a\xff"
         "b",
         QStringLiteral("a\uFFFDb")},
        {"a&#13;b", QStringLiteral("a\rb")},
        {"a\x01"
         "b",
         {}},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        ZipPackage package = xlsxFixture(fixtureRows);
        package.setEntry(QStringLiteral("xl/sharedStrings.xml"),
                         package.entry(QStringLiteral("xl/sharedStrings.xml"))
                             .replace("<t>Codice</t>", "<t>" + c.written + "</t>"));
        const QString path = dir.filePath(QStringLiteral("altri.xlsx"));
        QString error;
        ASSERT_TRUE(package.write(path, &error)) << error.toStdString();
        auto book = Workbook::open(path, &error);
        if (c.text.isNull()) {
            EXPECT_FALSE(book) << c.written.toStdString();
            EXPECT_TRUE(error.startsWith(path + QStringLiteral(": xl/sharedStrings.xml: ")))
                << error.toStdString();
            continue;
        }
        ASSERT_TRUE(book) << error.toStdString();
        EXPECT_EQ(book->sheet(0)->cell(1, 1).text, c.text) << c.written.toStdString();
        EXPECT_EQ(book->sheet(0)->cell(1, 2).text, QStringLiteral("Descrizione è"))
            << c.written.toStdString();
    }
}

// A row number met twice (the later cell wins where both have one): a save keeps every cell read.
TEST(Workbook, RowMetTwiceKeepsItsCells)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doppia.xlsx"));
    QString error;
    ASSERT_TRUE(xlsxFixture(QStringLiteral(R"(<row r="2"><c r="A2"><v>1</v></c><c r="B2"><v>2</v></c></row>)"
                                           R"(<row r="1"><c r="A1"><v>4</v></c></row>)"
                                           R"(<row><c><v>3</v></c></row>)"))
                    .write(path, &error));
    auto book = Workbook::open(path, &error);
    ASSERT_TRUE(book) << error.toStdString();
    book->sheet(0)->setText(1, 1, QStringLiteral("scritto"));
    ASSERT_TRUE(book->saveAs(path, &error)) << error.toStdString();
    auto again = Workbook::open(path, &error);
    for (Workbook *b : {book.get(), again.get()}) {
        ASSERT_TRUE(b) << error.toStdString();
        EXPECT_EQ(b->sheet(0)->cell(1, 1).text, QStringLiteral("scritto"));
        EXPECT_EQ(b->sheet(0)->cell(2, 1).number, 3);
        EXPECT_EQ(b->sheet(0)->cell(2, 2).number, 2);
    }
}

// A protection before any cell format belongs to none: the workbook opens and the format that
// follows keeps its own.
TEST(Workbook, ProtectionOutsideAFormatIsNone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stili.xlsx"));
    QString error;
    ZipPackage package = xlsxFixture(fixtureRows);
    QByteArray styles = package.entry(QStringLiteral("xl/styles.xml"));
    styles.replace("<cellXfs count=\"5\">", "<cellXfs count=\"5\"><protection locked=\"0\"/>");
    package.setEntry(QStringLiteral("xl/styles.xml"), styles);
    ASSERT_TRUE(package.write(path, &error)) << error.toStdString();
    auto book = Workbook::open(path, &error);
    ASSERT_TRUE(book) << error.toStdString();
    EXPECT_TRUE(book->sheet(0)->locked(1, 1));
    EXPECT_FALSE(book->sheet(0)->locked(2, 1));
    EXPECT_EQ(book->sheet(0)->shownText(2, 1), QStringLiteral("1.234,50"));
}

// A sheet written with line breaks and indentation between its tags saves whole: kept rows and
// cells start at their own "<".
TEST(Workbook, IndentedSheetSavesWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rientri.xlsx"));
    QString error;
    ZipPackage package =
        xlsxFixture(QStringLiteral("\n  <row r=\"1\">\n    <c r=\"A1\"><v>1</v></c>\n    "
                                   "<c r=\"B1\" t=\"inlineStr\"><is><t>uno</t></is></c>\n  </row>\n"
                                   "  <row r=\"2\">\n    <c r=\"A2\"><v>2</v></c>\n  </row>\n"));
    package.setEntry(
        QStringLiteral("xl/worksheets/sheet1.xml"),
        package.entry(QStringLiteral("xl/worksheets/sheet1.xml")).replace("<sheetData>", "\n<sheetData>"));
    ASSERT_TRUE(package.write(path, &error)) << error.toStdString();
    auto book = Workbook::open(path, &error);
    ASSERT_TRUE(book) << error.toStdString();
    book->sheet(0)->setNumber(1, 1, 7);
    ASSERT_TRUE(book->saveAs(path, &error)) << error.toStdString();
    auto again = Workbook::open(path, &error);
    ASSERT_TRUE(again) << error.toStdString();
    workbook::Sheet *sheet = again->sheet(0);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->cell(1, 1).number, 7);
    EXPECT_EQ(sheet->cell(1, 2).text, QStringLiteral("uno"));
    EXPECT_EQ(sheet->cell(2, 1).number, 2);
}

// Emptying a cell leaves the next one in its column, also when that one has no reference and
// follows from its place.
TEST(Workbook, EmptiedCellLeavesTheNextInPlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("senza.xlsx"));
    QString error;
    ASSERT_TRUE(
        xlsxFixture(
            QStringLiteral(R"(<row r="1"><c r="A1"><v>1</v></c><c><v>2</v></c><c r="D1"><v>4</v></c></row>)"))
            .write(path, &error));
    auto book = Workbook::open(path, &error);
    ASSERT_TRUE(book) << error.toStdString();
    book->sheet(0)->setEmpty(1, 1);
    book->sheet(0)->setEmpty(1, 4);
    ASSERT_TRUE(book->saveAs(path, &error)) << error.toStdString();
    auto again = Workbook::open(path, &error);
    ASSERT_TRUE(again) << error.toStdString();
    workbook::Sheet *sheet = again->sheet(0);
    EXPECT_TRUE(sheet->cell(1, 1).isEmpty());
    EXPECT_EQ(sheet->cell(1, 2).number, 2);
    EXPECT_TRUE(sheet->cell(1, 4).isEmpty());
    EXPECT_FALSE(readPackage(path).entry(QStringLiteral("xl/worksheets/sheet1.xml")).contains("D1"));
}

// A workbook is known by its first bytes, whatever its name ends with: a package named ".xls" or
// named with no extension opens as it is (no converter is started); with no extension it saves
// back in its own format.
TEST(Workbook, KnownByItsContentNotItsName)
{
    QTemporaryDir dir;
    QString error;
    QByteArray package;
    {
        QFile f(writeFixture(dir));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        package = f.readAll();
    }
    const QByteArray compound = QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(504, '\0');
    const struct
    {
        const char *name;
        QByteArray bytes;
        WorkbookKind kind;
    } cases[] = {
        {"ordine.xls", package, WorkbookKind::Xlsx},
        {"VOLANTINO CASSA MARZO", package, WorkbookKind::Xlsx},
        {"VOLANTINO CASH", compound, WorkbookKind::Xls},
        {"vecchio.xlsx", compound, WorkbookKind::Xls},
        {"testo.xls", "Codice;Quantita\n8001234567890;12\n", WorkbookKind::Other},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        EXPECT_EQ(workbookKind(path), c.kind);
        if (c.kind != WorkbookKind::Xlsx)
            continue;
        auto book = Workbook::open(path, &error);
        ASSERT_TRUE(book) << error.toStdString();
        if (!QFileInfo(path).suffix().isEmpty())
            continue; // a name that says .xls is written as one
        book->sheet(0)->setNumber(1, 2, 7);
        ASSERT_TRUE(book->save(&error)) << error.toStdString();
        EXPECT_EQ(workbookKind(path), WorkbookKind::Xlsx);
        EXPECT_EQ(Workbook::open(path, &error)->sheet(0)->cell(1, 2).number, 7);
    }
    EXPECT_EQ(workbookKind(dir.filePath(QStringLiteral("manca"))), WorkbookKind::Other);
}
