/*
 * Prints real PDF files through Printer::open and inspects them with the command-line tools
 * pdftotext and pdffonts, so both must be on the path. A test sets scale, font and position,
 * prints, and calls endDoc before it reads the file back. The helpers return an empty result when
 * a tool fails, which then shows up as missing text. Files go to a temporary folder that is
 * removed with the test.
 */
#include "platform/print/ean.h"
#include "platform/print/printer.h"
#include "support/smalldisk.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QPageSize>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// The final "-" sends the text to standard output, and -layout keeps the words arranged as on the
// page. A tool that does not start, takes over 30 seconds or exits with an error gives an empty
// string.
QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(PdfPrinter, WritesThePagesToTheGivenFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Ordine.pdf"));
    auto printer = Printer::open(QStringLiteral("PDFCreator"), file);
    EXPECT_EQ(printer->outputFile(), file);

    // From here on positions are in units of a 520 x 680 grid laid over the page, not in twips.
    printer->setScale(0, 0, 520, 680);
    printer->setFontName(QStringLiteral("ARIAL"));
    printer->setFontSize(18);
    printer->setFontBold(true);
    printer->setCurrentX(10);
    printer->setCurrentY(0);
    printer->print(QStringLiteral("Gestione Ordini"));
    printer->setFontBold(false);
    printer->setFontSize(10);
    printer->setCurrentX(10);
    printer->setCurrentY(85);
    printer->print(QStringLiteral("Numero Ordine  1234"));
    printer->line(390, 5, 510, 70, Printer::Shape::FilledBox, QColor(0xE9, 0xE9, 0xE9));
    // Starts the second page; the checks on the form feeds below depend on this single break.
    printer->newPage();
    printer->setFontName(QStringLiteral("times new roman"));
    printer->print(QStringLiteral("Quantità Pagina due"));
    QString code = QStringLiteral("800123456789");
    printer->setFontName(QStringLiteral("Code EAN13"));
    printer->setFontSize(24);
    // The encoded string is printed in the barcode font, yet the PDF must show the plain digits,
    // which is what the digit check below looks for.
    printer->print(ean13(code));
    ASSERT_TRUE(printer->endDoc()) << printer->errorString().toStdString();

    ASSERT_TRUE(QFile::exists(file));
    const QString text = pdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("Gestione Ordini"))) << text.toStdString();
    // The number of blanks pdftotext puts between words follows the layout, so one or more are
    // accepted.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Numero Ordine +1234"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Quantità Pagina due"))) << text.toStdString();
    // The human-readable digits under the bars.
    QString digits = text;
    // Drops the blanks that may separate the groups of digits under the bars. The form feeds stay,
    // so that digits of two pages cannot join into a false match.
    digits.remove(QRegularExpression(QStringLiteral("[^0-9\f]")));
    EXPECT_TRUE(digits.contains(QStringLiteral("8001234567897"))) << text.toStdString();
    // pdftotext closes each page with a form feed, the last one included.
    EXPECT_EQ(text.count(u'\f'), 2); // two pages
    // Page one text comes before the form feed.
    EXPECT_LT(text.indexOf(QStringLiteral("Numero Ordine")), text.indexOf(u'\f'));
    EXPECT_GT(text.indexOf(QStringLiteral("Pagina due")), text.indexOf(u'\f'));
}

TEST(PdfPrinter, PagesKeepThePrintableMarginsOfARealPrinter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto printer = Printer::open(QStringLiteral("PDFCreator"), dir.filePath(QStringLiteral("x.pdf")));
    // A quarter inch (360 twips) off each side of the A4 sheet: nothing is cut on paper.
    const QSizeF a4 = QPageSize(QPageSize::A4).definitionSize() / 25.4 * 1440; // mm to twips
    const QSizeF page(printer->scaleWidth(), printer->scaleHeight());
    // A4 is 210 mm wide, about 11905.5 twips, which leaves 11185.5 without the margins. A point is
    // 20 twips, so rounding to whole points moves the size by at most 10.
    EXPECT_NEAR(page.width(), a4.width() - 720, 10); // the page size is in whole points
    EXPECT_NEAR(page.height(), a4.height() - 720, 10);
}

TEST(PdfPrinter, ReportsAFileItCannotWrite)
{
    QTemporaryDir dir;
    // The folder "missing" is not created, so the file cannot be opened. The test looks for the
    // failure at endDoc and in errorString, after a print that goes ahead as usual.
    auto printer =
        Printer::open(QStringLiteral("PDFCreator"), dir.filePath(QStringLiteral("missing/Ordine.pdf")));
    printer->print(QStringLiteral("testo"));
    EXPECT_FALSE(printer->endDoc());
    EXPECT_FALSE(printer->errorString().isEmpty());
}

// A PDF that the disk cannot hold says so by the disk, at the page where the disk refused it or
// at its end, naming the file; a document that fits is written whole.
TEST(PdfPrinter, AFullDiskIsNamedAsTheCause)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("piccolo"));
    ASSERT_TRUE(QDir().mkpath(folder));
    SmallDisk disk(folder, 256);
    // Where the small disk cannot be mounted the test is skipped, not failed.
    if (!disk.mounted())
        GTEST_SKIP() << disk.error().toStdString();
    // The space must hold the one-page document and be too little for the 200-page one; a change
    // to the text or the fonts embedded can shift that balance.
    disk.leaveFree(48 * 1024);
    const QString file = folder + QStringLiteral("/Ordine.pdf");
    // Prints the given number of pages of 60 lines to the same file and returns an empty string on
    // success, otherwise the printer's error. Each call opens a new printer, so no error carries
    // over from the call before.
    const auto stampa = [&file](int pagine) {
        auto printer = Printer::open(QStringLiteral("PDFCreator"), file);
        printer->setFontName(QStringLiteral("ARIAL"));
        printer->setFontSize(10);
        for (int p = 1; p <= pagine; ++p) {
            for (int riga = 0; riga < 60; ++riga)
                printer->print(
                    QStringLiteral("Pagina %1 riga %2 CAFFÈ MOKA 250G %3 €").arg(p).arg(riga).arg(p * riga));
            // No page break after the last page.
            if (p < pagine)
                printer->newPage();
        }
        const bool ended = printer->endDoc();
        return ended ? QString() : printer->errorString();
    };
    EXPECT_EQ(stampa(1), QString());
    // Lines count from 0, so number 59 is the last of the 60 and shows that the page was written
    // to its end.
    EXPECT_TRUE(pdfText(file).contains(QStringLiteral("Pagina 1 riga 59"))) << "a page that fits is written";

    // The comparison below is on the whole message, so a general write error without the disk as
    // its cause would fail here.
    const QString detto = stampa(200);
    EXPECT_EQ(
        detto,
        QStringLiteral("Impossibile scrivere il file %1: disco pieno").arg(QDir::toNativeSeparators(file)));
}

TEST(PdfPrinter, KillDocLeavesNoFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("listino.pdf"));
    auto printer = Printer::open(QStringLiteral("PDFCreator"), file);
    // Some output first, so that killDoc has a document to drop.
    printer->print(QStringLiteral("testo"));
    printer->killDoc();
    EXPECT_FALSE(QFile::exists(file));
}

// The left edges of the words of the first page, as pdftotext finds them.
QMap<QString, QList<double>> wordLefts(const QString &file)
{
    // With -bbox the tool writes one element per word with its box, and "-l 1" stops after the
    // first page.
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-l"), QStringLiteral("1"), file, QStringLiteral("-")});
    // Keyed by the word itself: a word found twice has two edges in its list. A failed run gives
    // an empty map.
    QMap<QString, QList<double>> lefts;
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return lefts;
    // The first group is the left edge, the second the word.
    static const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    for (const auto &m : word.globalMatch(QString::fromUtf8(p.readAllStandardOutput())))
        lefts[m.captured(2)].append(m.captured(1).toDouble());
    return lefts;
}

// Blank-padded columns: the blanks are not drawn, and the words stay where the padded text puts
// them.
TEST(PdfPrinter, PaddedTextsKeepTheirWordsInPlace)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("listino.pdf"));
    auto printer = Printer::open(QStringLiteral("PDFCreator"), file);
    printer->setScale(0, 0, 450, 650);
    printer->setFontName(QStringLiteral("Palatino linotype"));
    printer->setFontSize(10);
    // Measured after the font is set, because the width of a blank depends on it.
    const double blanks = printer->textWidth(QStringLiteral("   "));
    printer->setCurrentX(42);
    printer->setCurrentY(20);
    printer->print(QStringLiteral("   SPAGHETTI N.5   "));
    // Starts where the three leading blanks above end, so both SPAGHETTI must have the same left
    // edge.
    printer->setCurrentX(42 + blanks);
    printer->setCurrentY(60);
    printer->print(QStringLiteral("SPAGHETTI N.5"));
    printer->setCurrentX(42);
    printer->setCurrentY(100);
    printer->printInline(QStringLiteral("          "));
    printer->printInline(QStringLiteral(" 12 "));
    // Read before the position is set again for the next line.
    const double after = printer->currentX();
    printer->setCurrentX(42);
    printer->setCurrentY(140);
    // The same characters as the two calls above, in a single text. Splitting it must change
    // neither the place of the 12 nor the final position, trailing blank included.
    printer->printInline(QStringLiteral("           12 "));
    EXPECT_DOUBLE_EQ(printer->currentX(), after);
    ASSERT_TRUE(printer->endDoc());

    const auto lefts = wordLefts(file);
    // Stops the test here if a word is missing, since at(1) below needs two entries.
    ASSERT_EQ(lefts.value(QStringLiteral("SPAGHETTI")).size(), 2);
    EXPECT_NEAR(lefts.value(QStringLiteral("SPAGHETTI")).at(0),
                lefts.value(QStringLiteral("SPAGHETTI")).at(1), 0.01);
    EXPECT_NEAR(lefts.value(QStringLiteral("N.5")).at(0), lefts.value(QStringLiteral("N.5")).at(1), 0.01);
    ASSERT_EQ(lefts.value(QStringLiteral("12")).size(), 2);
    EXPECT_NEAR(lefts.value(QStringLiteral("12")).at(0), lefts.value(QStringLiteral("12")).at(1), 0.01);
}

// The fonts a PDF names, as pdffonts lists them.
QString pdfFonts(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdffonts"), {file});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The back end gives the painter a font only when it changes: a new document on the same printer
// starts a new painter, which must be given the font again.
TEST(PdfPrinter, ASecondDocumentKeepsTheFontOfItsTexts)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("listino.pdf"));
    auto printer = Printer::open(QStringLiteral("PDFCreator"), file);
    printer->setFontName(QStringLiteral("courier new"));
    // Both documents go to the same file, so each is checked before the next one replaces it.
    for (const QString &text : {QStringLiteral("primo"), QStringLiteral("secondo")}) {
        printer->print(text);
        ASSERT_TRUE(printer->endDoc());
        const QString fonts = pdfFonts(file);
        // The installed font that stands in for Courier New; a painter left with its default font
        // would list another.
        EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationMono"))) << fonts.toStdString();
        // pdffonts gives a row per font with a type such as TrueType, while its heading is in
        // lower case. One match therefore means one font in the whole document.
        EXPECT_EQ(fonts.count(QStringLiteral("Type")), 1) << fonts.toStdString();
        EXPECT_TRUE(pdfText(file).contains(text));
    }
}

} // namespace
