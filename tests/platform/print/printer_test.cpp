/*
 * Drives Printer over a back end that records the output, so that pages, positions and fonts can
 * be checked without a device. A PrintOp holds its position twice: x, y, x2 and y2 in the scale in
 * force, and the twips line on the sheet. Printing starts a document when none is open; endDoc,
 * killDoc or dropping the printer closes it, and the factory keeps the record. Further tests cover
 * the font mapping, the printer list, and text widths that are measured late.
 */
#include "platform/print/ean.h"
#include "platform/print/printer.h"
#include "platform/print/printerlist.h"
#include "platform/print/printfont.h"
#include "platform/print/recordingprinter.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <QFontInfo>
#include <QPageSize>
#include <QRegularExpression>

namespace {

// 1440 twips make an inch. The tests compare the recorded printable area with this whole sheet, so
// the recording back end takes no margins off.
const QSizeF a4Twips = QPageSize::size(QPageSize::A4, QPageSize::Inch) * 1440;

// Declared after the factory, so the printer is made from it.
class Recording : public ::testing::Test
{
protected:
    RecordingPrinterFactory factory;
    // Members are destroyed in reverse order, so the printer also goes before its factory.
    std::unique_ptr<Printer> printer = factory.create(QStringLiteral("Stampante ufficio"));

    // The latest document; last() needs a non-empty list, so call this only after something was
    // printed.
    const RecordedDocument &document() const { return factory.documents().last(); }
    // Pages are indexed from 0 here, while printer->page() counts from 1.
    const PrintOp &op(int page, int index) const { return document().pages.at(page).ops.at(index); }
};

TEST_F(Recording, PrintsInTwipsAndMovesToNextLine)
{
    EXPECT_FALSE(printer->hasUserScale());
    // Without a user scale the units are twips.
    EXPECT_DOUBLE_EQ(printer->scaleWidth(), a4Twips.width());
    printer->setFontName(QStringLiteral("courier new"));
    printer->setFontSize(12);
    printer->setFontBold(true);
    printer->setCurrentX(1440);
    printer->setCurrentY(720);
    // Read after the font is set, since it is the line height of the current font.
    const double lineHeight = printer->textHeight();
    // A line of 12-point type is about 1.13 em high: 12 * 20 * 1.13 twips.
    EXPECT_NEAR(lineHeight, 272, 20);

    printer->print(QStringLiteral("Articolo non Trovato"));
    // The line end returns to the left edge, not to the 1440 where the text began.
    EXPECT_DOUBLE_EQ(printer->currentX(), 0);
    EXPECT_DOUBLE_EQ(printer->currentY(), 720 + lineHeight);
    printer->print(QStringLiteral("Seconda"));
    EXPECT_DOUBLE_EQ(printer->currentY(), 720 + 2 * lineHeight);

    ASSERT_EQ(document().pages.size(), 1);
    const PrintOp &first = op(0, 0);
    EXPECT_EQ(first.kind, PrintOp::Kind::Text);
    EXPECT_EQ(first.text, QStringLiteral("Articolo non Trovato"));
    EXPECT_EQ(first.twips.p1(), QPointF(1440, 720));
    EXPECT_EQ(first.fontName, QStringLiteral("courier new"));
    EXPECT_EQ(first.fontSize, 12);
    EXPECT_TRUE(first.bold);
    // Courier is monospaced: 20 characters of 0.6 em.
    EXPECT_NEAR(first.twips.dx(), 20 * 0.6 * 240, 1);
    EXPECT_EQ(op(0, 1).twips.p1(), QPointF(0, 720 + lineHeight));
}

TEST_F(Recording, PrintInlineMovesAlongTheLine)
{
    printer->setCurrentX(100);
    printer->setCurrentY(200);
    // The advance of printInline must equal this width, measured in the same font.
    const double width = printer->textWidth(QStringLiteral("Ordine"));
    EXPECT_GT(width, 0);
    printer->printInline(QStringLiteral("Ordine"));
    EXPECT_DOUBLE_EQ(printer->currentX(), 100 + width);
    EXPECT_DOUBLE_EQ(printer->currentY(), 200);
    printer->printInline(QStringLiteral(" 45 "));
    // Without a text it only ends the line: back to the left, and down by a line.
    printer->print();
    EXPECT_DOUBLE_EQ(printer->currentX(), 0);
    EXPECT_GT(printer->currentY(), 200);
    // The second text starts exactly where the first one ended, leading blank included.
    EXPECT_DOUBLE_EQ(op(0, 1).x, op(0, 0).x2);
    EXPECT_EQ(document().pages.at(0).ops.size(), 2); // a bare line end draws nothing
}

TEST_F(Recording, UserScaleMapsOntoThePrintableArea)
{
    // The whole printable area becomes 520 units wide and 680 high. The two axes scale on their
    // own, so a unit across and a unit down differ in length.
    printer->setScale(0, 0, 520, 680);
    EXPECT_TRUE(printer->hasUserScale());
    EXPECT_DOUBLE_EQ(printer->scaleWidth(), 520);
    printer->setCurrentX(400);
    printer->setCurrentY(10);
    printer->printInline(QStringLiteral("Ordine"));
    const PrintOp &text = op(0, 0);
    EXPECT_DOUBLE_EQ(text.x, 400);
    EXPECT_DOUBLE_EQ(text.y, 10);
    // 400 of 520 units is 10/13 of the sheet's width.
    EXPECT_NEAR(text.twips.x1(), 400 * a4Twips.width() / 520, 1e-6);
    EXPECT_NEAR(text.twips.y1(), 10 * a4Twips.height() / 680, 1e-6);

    // An offset scale: its left maps to the left edge.
    printer->setScale(100, 0, 620, 680);
    // The width is the distance between the edges, 620 - 100.
    EXPECT_DOUBLE_EQ(printer->scaleWidth(), 520);
    // Corner to corner in the new scale must come out as corner to corner of the sheet. The text
    // printed earlier keeps its place as operation 0.
    printer->line(100, 0, 620, 680);
    EXPECT_EQ(op(0, 1).twips, QLineF(QPointF(0, 0), QPointF(a4Twips.width(), a4Twips.height())));
}

TEST_F(Recording, LandscapeSheetLineHeights)
{
    // The promotion sheet: landscape, scale 650 x 450, 10-point Times bold lines about 9 units high.
    printer->setOrientation(Printer::Orientation::Landscape);
    printer->setScale(0, 0, 650, 450);
    printer->setFontName(QStringLiteral("times new roman"));
    printer->setFontSize(10);
    printer->setFontBold(true);
    printer->setCurrentX(590);
    printer->setCurrentY(30);
    printer->print(QStringLiteral("Pag.  3 "));
    // An empty line is as high as a printed one: two lines of about 9 units take the position from
    // 30 to about 48.
    printer->print();
    EXPECT_NEAR(printer->currentY(), 48, 1.5);
    EXPECT_EQ(document().pages.at(0).orientation, PageOrientation::Landscape);
    // In landscape the long side of the sheet is the width, hence the A4 height here.
    EXPECT_NEAR(op(0, 0).twips.x1(), 590 * a4Twips.height() / 650, 1e-6);
}

TEST_F(Recording, PagesCountFromOneAndNewPageStartsAtTheTop)
{
    EXPECT_EQ(printer->page(), 1);
    printer->print(QStringLiteral("uno"));
    // Set while page one already has output, so it must wait for the next page.
    printer->setOrientation(Printer::Orientation::Landscape);
    EXPECT_DOUBLE_EQ(printer->scaleWidth(), a4Twips.width()); // the page drawn stays portrait
    printer->newPage();
    EXPECT_EQ(printer->page(), 2);
    EXPECT_DOUBLE_EQ(printer->currentY(), 0);
    printer->print(QStringLiteral("due"));
    // Page two has the new orientation, so its width is the long side.
    EXPECT_DOUBLE_EQ(printer->scaleWidth(), a4Twips.height());
    printer->newPage(); // a last page with nothing on it is not printed
    EXPECT_EQ(printer->page(), 3);
    EXPECT_TRUE(printer->endDoc());
    // Ending the document sets the count back for the next one.
    EXPECT_EQ(printer->page(), 1);

    ASSERT_EQ(factory.documents().size(), 1);
    const RecordedDocument &doc = document();
    EXPECT_TRUE(doc.ended);
    EXPECT_EQ(doc.deviceName, QStringLiteral("Stampante ufficio"));
    EXPECT_TRUE(doc.pdfFile.isEmpty());
    ASSERT_EQ(doc.pages.size(), 2);
    EXPECT_EQ(doc.pages.at(0).orientation, PageOrientation::Portrait);
    EXPECT_EQ(doc.pages.at(1).orientation, PageOrientation::Landscape);
    EXPECT_EQ(doc.texts(), QStringList({QStringLiteral("uno"), QStringLiteral("due")}));

    // The next output starts a new document; nothing printed means no document.
    printer->print(QStringLiteral("tre"));
    printer->killDoc();
    // The document was already killed, so there is nothing to end: this succeeds and adds no third
    // record.
    EXPECT_TRUE(printer->endDoc());
    // The ended document and the killed one; a killed document stays in the record, marked as
    // such.
    ASSERT_EQ(factory.documents().size(), 2);
    EXPECT_TRUE(document().killed);
    EXPECT_FALSE(document().ended);
}

TEST_F(Recording, NewPageFirstLeavesABlankPage)
{
    // A page break counts as output even before any text, so the blank first page is kept, unlike
    // a blank last page.
    printer->newPage();
    printer->print(QStringLiteral("x"));
    printer.reset(); // dropping the printer ends the document
    // The record belongs to the factory and can still be read with the printer gone.
    ASSERT_EQ(factory.documents().size(), 1);
    EXPECT_TRUE(document().ended);
    ASSERT_EQ(document().pages.size(), 2);
    EXPECT_TRUE(document().pages.at(0).ops.isEmpty());
}

TEST_F(Recording, LinesAndBoxesMoveThePrintPosition)
{
    printer->setScale(0, 0, 520, 680);
    printer->setDrawWidth(3);
    printer->line(390, 5, 510, 70, Printer::Shape::FilledBox, QColor(0xE9, 0xE9, 0xE9));
    printer->line(390, 5, 510, 70, Printer::Shape::Box, QColor(Qt::black));
    // Shape and colour are left out: the result is a plain line in the fore colour.
    printer->line(10, 200, 510, 200);
    // The print position ends at the second point of the last line drawn.
    EXPECT_DOUBLE_EQ(printer->currentX(), 510);
    EXPECT_DOUBLE_EQ(printer->currentY(), 200);

    const PrintOp &filled = op(0, 0);
    EXPECT_EQ(filled.kind, PrintOp::Kind::FilledBox);
    EXPECT_EQ(filled.color, QColor(0xE9, 0xE9, 0xE9));
    EXPECT_EQ(op(0, 1).kind, PrintOp::Kind::Box);
    const PrintOp &rule = op(0, 2);
    EXPECT_EQ(rule.kind, PrintOp::Kind::Line);
    EXPECT_EQ(rule.color, QColor(Qt::black)); // the fore colour
    EXPECT_EQ(rule.drawWidth, 3);
    EXPECT_DOUBLE_EQ(rule.x2, 510);
}

TEST_F(Recording, BarcodeFontPrintsBarsOfTheDigits)
{
    QString code = QStringLiteral("800123456789");
    // Also appends the check digit 7 to code; the recorded text below must show all 13 digits.
    const QString fontText = ean13(code);
    // The case differs from "Code EAN13" on purpose of the check: the font name must match in any
    // case.
    printer->setFontName(QStringLiteral("code ean13"));
    printer->setFontSize(18);
    printer->setCurrentX(1000);
    printer->printInline(fontText);

    const PrintOp &bars = op(0, 0);
    EXPECT_EQ(bars.kind, PrintOp::Kind::Barcode);
    EXPECT_EQ(bars.text, QStringLiteral("8001234567897"));
    EXPECT_EQ(bars.source, fontText);
    // 7 quiet modules and 95 bar modules of 0.03 em.
    const double module = 18 * 20 * 0.03;
    // A module is 18 * 20 * 0.03 = 10.8 twips, so the code takes 102 * 10.8 = 1101.6 and the
    // position ends at 2101.6.
    EXPECT_NEAR(printer->currentX(), 1000 + 102 * module, 1e-6);
    EXPECT_NEAR(bars.twips.dx(), 102 * module, 1e-6);

    QString code8 = QStringLiteral("9638507");
    printer->print(ean8(code8));
    EXPECT_EQ(op(0, 1).kind, PrintOp::Kind::Barcode);
    EXPECT_EQ(op(0, 1).text, QStringLiteral("96385074"));
    // EAN-8 has 67 modules, 74 with the quiet zone: 799.2 twips.
    EXPECT_NEAR(op(0, 1).twips.dx(), 74 * module, 1e-6);
    EXPECT_DOUBLE_EQ(op(0, 1).barcodeModule, module);

    // A minimum bar width above the font's widens the bars and leaves their height to the font;
    // one below it changes nothing.
    for (const double minimum : {module + 4, module - 4}) {
        printer->setMinimumBarcodeModule(minimum);
        // With a module of 10.8 the two minimums are 14.8 and 6.8, so the code is 1509.6 twips
        // wide in the first round and 1101.6 in the second.
        const double expected = std::max(module, minimum);
        EXPECT_NEAR(printer->textWidth(fontText), 102 * expected, 1e-6);
        // The height stays at one em, 360 twips, in both rounds.
        EXPECT_NEAR(printer->textHeight(fontText), 18 * 20, 1e-6);
        printer->print(fontText);
        const PrintOp &wide = document().pages.at(0).ops.back();
        EXPECT_DOUBLE_EQ(wide.barcodeModule, expected);
        EXPECT_NEAR(wide.twips.dx(), 102 * expected, 1e-6);
        EXPECT_NEAR(wide.twips.dy(), 18 * 20, 1e-6);
    }
    // Zero is below any font's module, so the font's own width applies again.
    printer->setMinimumBarcodeModule(0);

    // A rejected code prints nothing; a text that is no barcode string still shows.
    printer->print(QString());
    printer->print(QStringLiteral("ABC"));
    // Two codes, two from the loop and "ABC"; the empty text adds none.
    ASSERT_EQ(document().pages.at(0).ops.size(), 5);
    EXPECT_EQ(op(0, 4).kind, PrintOp::Kind::Text);
    EXPECT_EQ(op(0, 4).text, QStringLiteral("ABC"));
}

TEST(PrinterFactory, RecordsThePdfFileOfThePdfPrinter)
{
    RecordingPrinterFactory factory;
    // The name is in lower case here and in mixed case below: both must be taken as the PDF
    // printer.
    auto pdf = factory.create(QStringLiteral("pdfcreator"), QStringLiteral("/tmp/x/Ordine.pdf"));
    EXPECT_EQ(pdf->outputFile(), QStringLiteral("/tmp/x/Ordine.pdf"));
    pdf->print(QStringLiteral("a"));
    EXPECT_TRUE(pdf->endDoc());
    EXPECT_EQ(factory.documents().at(0).pdfFile, QStringLiteral("/tmp/x/Ordine.pdf"));
    // Without a file the PDF printer falls back to the default path.
    EXPECT_EQ(factory.create(QStringLiteral("PDFCreator"))->outputFile(), Printer::defaultPdfFile());
}

TEST(PrintFonts, ReportFontsMapToInstalledTwins)
{
    const struct
    {
        const char *name;
        const char *family;
    } cases[] = {
        {"courier new", "Liberation Mono"},      {"Arial", "Liberation Sans"}, {"ARIAL", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"}, {"tahoma", "DejaVu Sans"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The mapping alone, by name and in any case.
        EXPECT_EQ(printfont::family(QString::fromLatin1(c.name)), QString::fromLatin1(c.family));
        // QFontInfo tells which font Qt really uses, so this fails where the mapped family is not
        // installed and Qt substitutes another.
        EXPECT_EQ(QFontInfo(printfont::font(QString::fromLatin1(c.name), 10)).family(),
                  QString::fromLatin1(c.family));
    }
    EXPECT_TRUE(printfont::isBarcode(QStringLiteral("CODE EAN13")));
    // The whole name must match, not just its beginning.
    EXPECT_FALSE(printfont::isBarcode(QStringLiteral("Code EAN128")));
}

TEST(PrinterList, PdfPrinterIsAlwaysListed)
{
    const PrinterList list;
    const QStringList names = list.names();
    // Exactly one entry in any case, so a PDF printer that the system lists itself must not appear
    // twice.
    EXPECT_EQ(names
                  .filter(QRegularExpression(QStringLiteral("^pdfcreator$"),
                                             QRegularExpression::CaseInsensitiveOption))
                  .size(),
              1);
    EXPECT_TRUE(names.contains(list.defaultName()));
}

} // namespace

namespace {

TEST_F(Recording, TextPastTheBottomGoesToANewPage)
{
    printer->setScale(0, 0, 520, 680);
    printer->setFontSize(10);
    // A 10-point line is roughly 9 units high, so from 675 it would reach about 684.
    printer->setCurrentY(675); // the line would end below 680
    printer->setCurrentX(50);
    printer->printInline(QStringLiteral("in fondo"));
    EXPECT_EQ(printer->page(), 2);
    ASSERT_EQ(document().pages.size(), 2);
    EXPECT_TRUE(document().pages.at(0).ops.isEmpty());
    // Only the vertical position restarts; the text keeps its 50 across on the new page.
    EXPECT_DOUBLE_EQ(op(1, 0).x, 50);
    EXPECT_DOUBLE_EQ(op(1, 0).y, 0);

    printer->setCurrentY(660); // fits: stays on the page
    printer->print(QStringLiteral("ultima riga"));
    EXPECT_EQ(printer->page(), 2);
    EXPECT_DOUBLE_EQ(op(1, 1).y, 660);
}

// A back end that draws texts from their top-left alone, as the PDF printer does: the printer
// leaves their widths unmeasured until the position is read, and must then add the same advances.
class LeftOnlyBackend : public RecordingBackend
{
public:
    using RecordingBackend::RecordingBackend;
    bool usesTextExtent() const override { return false; }
};

TEST(PrinterTextExtent, UnmeasuredInlineTextsAdvanceAsMeasuredOnes)
{
    // Both printers write to one log, so their documents stand in the order of their first output:
    // measured at 0, lazy at 1.
    auto log = std::make_shared<RecordingLog>();
    Printer measured(QStringLiteral("a"),
                     std::make_unique<RecordingBackend>(QStringLiteral("a"), QString(), log));
    Printer lazy(QStringLiteral("b"), std::make_unique<LeftOnlyBackend>(QStringLiteral("b"), QString(), log));
    for (Printer *p : {&measured, &lazy}) {
        p->setScale(0, 0, 450, 650);
        p->setCurrentX(10);
        p->setCurrentY(20);
        p->setFontName(QStringLiteral("times new roman"));
        p->setFontSize(14);
        p->setFontBold(true);
        p->printInline(QStringLiteral("Gruppo :   "));
        // The advance is the one of the font the text was printed in, whatever the font now.
        p->setFontBold(false);
        p->setFontSize(8);
        // Starts after a text in another size, so the widths still owed must be kept with the font
        // of each text.
        p->printInline(QStringLiteral(" 101 "));
        p->printInline(QStringLiteral("PASTA"));
    }
    EXPECT_GT(measured.currentX(), 10);
    // Reading the position makes the lazy printer add up the widths it has put off.
    EXPECT_DOUBLE_EQ(lazy.currentX(), measured.currentX());
    ASSERT_EQ(log->documents.size(), 2);
    const QList<PrintOp> &m = log->documents.at(0).pages.at(0).ops;
    const QList<PrintOp> &l = log->documents.at(1).pages.at(0).ops;
    ASSERT_EQ(l.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Each text must start at the right place, not just the final position agree.
        EXPECT_DOUBLE_EQ(l.at(i).x, m.at(i).x) << i;
        EXPECT_EQ(l.at(i).x2, l.at(i).x) << i; // left unmeasured
        // The height is recorded even when the width is not.
        EXPECT_DOUBLE_EQ(l.at(i).y2, m.at(i).y2) << i;
    }
}

} // namespace
