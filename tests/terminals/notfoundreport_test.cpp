/*
 * Follows entries that were not found from data to paper. reportLines turns each NotFound into a
 * line of text segments with their fonts, by the rules of a ReportForm, and printReport sends
 * those lines to a printer. The tests look at each stage in turn: the segments, the form that a
 * layout's key leads to, the operations a recording printer receives, and the words read out of a
 * real PDF.
 */
#include "platform/print/recordingprinter.h"
#include "terminals/engine/notfoundreport.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QTemporaryDir>

using namespace terminals;

namespace {

QString joined(const ReportLine &line)
{
    QString s;
    for (const ReportSegment &seg : line)
        s += seg.text;
    return s;
}

// Ends in two blanks, and the article number follows padded to six digits: 12 gives 000012.
const QString head = QStringLiteral("Articolo non Trovato !!!!!!!  ->>  ");

} // namespace

TEST(NotFoundReport, LinesOfTheTwoForms)
{
    // The last digit is the EAN-13 check digit: 800123456789 weighted 1, 3, 1, 3 and so on sums to
    // 103, and 110 - 103 = 7. This code is right, the one ending in 0 below is not.
    const NotFound barcode{NotFound::Kind::Barcode, 12, QStringLiteral("8001234567897"), 1};
    const NotFound article{NotFound::Kind::Article, 12345, QStringLiteral("8001234567897"), 2};
    const NotFound wrongCheck{NotFound::Kind::Article, 1, QStringLiteral("8001234567890"), 3};
    const NotFound notNumber{NotFound::Kind::Barcode, 1, QStringLiteral("80012A4567890"), 4};
    const struct
    {
        ReportForm form;
        NotFound entry;
        bool barcodes;
        QString text;
        // Font of the line's last segment, which in the barcode form holds the code; the plain
        // form names no font.
        QString lastFont;
    } cases[] = {
        {ReportForm::Plain, barcode, false, head + QStringLiteral("000012 8001234567897"), QString()},
        {ReportForm::Plain, article, false, head + QStringLiteral("012345"), QString()},
        // Not in codean: text unless the shop prints barcodes.
        {ReportForm::Barcodes, barcode, false, head + QStringLiteral("000012  8001234567897"),
         QStringLiteral("courier new")},
        {ReportForm::Barcodes, barcode, true, head + QStringLiteral("0000128AKBMNE*fghijh+"),
         QStringLiteral("Code EAN13")},
        // In codean without article: always drawn.
        {ReportForm::Barcodes, article, false, head + QStringLiteral("0123458AKBMNE*fghijh+"),
         QStringLiteral("Code EAN13")},
        // The code as read: a wrong check digit is printed as text, never corrected.
        {ReportForm::Barcodes, wrongCheck, true, head + QStringLiteral("000001  8001234567890"),
         QStringLiteral("courier new")},
        {ReportForm::Barcodes, notNumber, true, head + QStringLiteral("000001  80012A4567890"),
         QStringLiteral("courier new")},
    };
    for (const auto &c : cases) {
        const auto lines = reportLines(c.form, {c.entry}, c.barcodes);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(joined(lines[0]), c.text);
        EXPECT_EQ(lines[0].back().font, c.lastFont) << c.text.toStdString();
    }
}

// A layout names its form by a key: the form kept under it is the one printed; no key is the
// plain form; a second form under a name already kept is refused, the same form is the same key.
TEST(NotFoundReport, ALayoutsKeyGivesItsForm)
{
    // Static because a form is kept by its address, as the checks below show: a local one would
    // leave that address dangling after the test.
    static const ReportForm ownForm = forms::labels(QStringLiteral("a form of this test"), {});
    static const ReportForm twin = forms::plain(true);
    Tracciato layout;
    EXPECT_EQ(&reportForm(layout), &ReportForm::Plain);
    layout.report = reportKey(ownForm);
    EXPECT_EQ(layout.report, ownForm.name);
    EXPECT_EQ(&reportForm(layout), &ownForm);
    EXPECT_EQ(reportKey(ownForm), layout.report);
    // Equal name and lines are not enough: this copy is another object, so it is refused, and the
    // next check shows that the first form stays kept.
    EXPECT_THROW(reportKey(ReportForm{ownForm.name, ownForm.lines}), std::logic_error);
    EXPECT_EQ(&reportForm(layout), &ownForm);
    layout.report = reportKey(ReportForm::Barcodes);
    EXPECT_EQ(&reportForm(layout), &ReportForm::Barcodes);
    // Has to come before the twin's turn: the twin is refused only because the name is already
    // taken.
    EXPECT_EQ(reportKey(ReportForm::PlainWithCodes), twin.name);
    EXPECT_THROW(reportKey(twin), std::logic_error);
}

// Two entries of two segments each make four operations: heading with number, then the code, drawn
// as bars for the article and written as text for the barcode because barcodes is false.
TEST(NotFoundReport, PrintsBarsAndTextAndEndsTheDocument)
{
    RecordingPrinterFactory factory;
    auto printer = factory.create(QStringLiteral("Stampante"));
    const auto lines = reportLines(ReportForm::Barcodes,
                                   {{NotFound::Kind::Article, 3, QStringLiteral("8001234567897"), 1},
                                    {NotFound::Kind::Barcode, 4, QStringLiteral("0000000012345"), 2}},
                                   false);
    ASSERT_TRUE(printReport(*printer, lines));
    ASSERT_EQ(factory.documents().size(), 1);
    const RecordedDocument &doc = factory.documents().first();
    EXPECT_TRUE(doc.ended);
    ASSERT_EQ(doc.pages.size(), 1);
    const auto &ops = doc.pages.first().ops;
    ASSERT_EQ(ops.size(), 4);
    EXPECT_EQ(ops[0].fontName, QStringLiteral("courier new"));
    EXPECT_EQ(ops[0].fontSize, 12);
    EXPECT_EQ(ops[1].kind, PrintOp::Kind::Barcode);
    // The printer receives the plain digits, although the segment of the line holds the string for
    // the bar font.
    EXPECT_EQ(ops[1].text, QStringLiteral("8001234567897"));
    EXPECT_EQ(ops[1].fontSize, 24);
    EXPECT_EQ(ops[3].kind, PrintOp::Kind::Text);
    EXPECT_EQ(ops[3].text, QStringLiteral("  0000000012345"));
    EXPECT_GT(ops[2].y, ops[0].y); // the next line goes below
}

TEST(NotFoundReport, AFullPageGoesOnToTheNext)
{
    RecordingPrinterFactory factory;
    auto printer = factory.create(QStringLiteral("Stampante"));
    // More lines than one page holds; in the plain form each becomes a single operation, so
    // operations can be counted as lines.
    std::vector<NotFound> many(200, NotFound{NotFound::Kind::Barcode, 1, QStringLiteral("9999999999999"), 1});
    ASSERT_TRUE(printReport(*printer, reportLines(ReportForm::Plain, many, false)));
    const RecordedDocument &doc = factory.documents().first();
    ASSERT_GT(doc.pages.size(), 1);
    int printed = 0;
    for (const RecordedPage &page : doc.pages)
        printed += int(page.ops.size());
    // A line lost or printed twice where the page changes would alter this sum.
    EXPECT_EQ(printed, 200);
}

TEST(NotFoundReport, BarsAndTextsReachAPdf)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("nontrovati.pdf"));
    auto printer = Printer::open(QStringLiteral("PDFCreator"), file);
    const auto lines = reportLines(ReportForm::Barcodes,
                                   {{NotFound::Kind::Article, 3, QStringLiteral("8001234567897"), 1},
                                    {NotFound::Kind::Barcode, 4, QStringLiteral("0000000012345"), 2}},
                                   false);
    ASSERT_TRUE(printReport(*printer, lines)) << printer->errorString().toStdString();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    // The text extractor spaces the monospaced texts by its own rule: compare words.
    const QString text = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    // The digits under EAN-13 bars stand in groups of 1, 6 and 6, hence the blanks inside this
    // code but not in the one printed as text.
    EXPECT_TRUE(text.contains(QStringLiteral("Articolo non Trovato !!!!!!! ->> 000003 8 001234 567897")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Articolo non Trovato !!!!!!! ->> 000004 0000000012345")))
        << text.toStdString();
    // The bars carry their digits underneath, not the font string.
    EXPECT_FALSE(text.contains(QStringLiteral("AKBMNE"))) << text.toStdString();
}
