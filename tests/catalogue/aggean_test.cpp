/*
 * Sets up articles with barcodes, opens an article's barcode list through its card, and checks
 * both the rows shown and the document printed from them. The window tests read the print back as
 * recorded drawing operations, so they compare text and positions with no real printer. The last
 * test skips the windows: it prints to a PDF, turns the page into an image and has a barcode
 * scanner read it, which proves the bars and not just the text handed to them.
 */
#include "catalogue/catalogue_fixture.h"

#include "catalogue/aggean.h"
#include "catalogue/art03.h"
#include "core/windownames.h"
#include "platform/print/printer.h"
#include "platform/ui/sqlgridmodel.h"
#include "support/controls.h"

#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

class AliasTest : public CatalogueTest
{
protected:
    // The article's card, then its "Altri Ean".
    aggean *apri(qint32 codice)
    {
        // The card shows the article held in the session, so the code has to be set before the
        // window opens.
        s.articolo_scelto = codice;
        auto *card = qobject_cast<art03 *>(s.windows().show(win::art03));
        EXPECT_TRUE(card);
        // The ASSERT macros return without a value and can't be used here; the callers assert on
        // the null instead.
        if (!card)
            return nullptr;
        controls::click(*card, "Command1");
        return s.windows().find<aggean>(win::aggean);
    }
};

TEST_F(AliasTest, ListsTheArticlesBarcodesAndPrintsEachAsBlankLineAndBars)
{
    articolo(7);
    ean(QStringLiteral("8001234567891"), 7); // last digit wrong: printed with its check digit 7
    ean(QStringLiteral("4006381333931"), 7);
    ean(QStringLiteral("12345678"), 7); // eight characters: an empty barcode line
    ean(QStringLiteral("9999999999994"), 8);
    aggean *w = apri(7);
    ASSERT_TRUE(w);
    // Opened from the card, it stands in the middle of the screen.
    const QRect area = w->screen()->availableGeometry();
    EXPECT_LE((w->geometry().center() - area.center()).manhattanLength(), 4)
        << w->geometry().x() << "," << w->geometry().y();
    // Three of the four barcodes: the last belongs to article 8.
    ASSERT_EQ(w->griglia()->rowCount(), 3);
    // Rows come in text order, not in order of insertion: "1..." before "4..." before "8...".
    EXPECT_EQ(w->griglia()->text(0, 0), QStringLiteral("12345678"));
    EXPECT_EQ(w->griglia()->text(1, 0), QStringLiteral("4006381333931"));
    guarda(w, QStringLiteral("aggean_righe"));

    controls::click(*w, "Command2");
    ASSERT_EQ(recording->documents().size(), 1);
    const RecordedDocument &doc = recording->documents()[0];
    EXPECT_TRUE(doc.ended);
    ASSERT_EQ(doc.pages.size(), 1);
    const QList<PrintOp> &ops = doc.pages[0].ops;
    QStringList righe;
    for (const PrintOp &op : ops)
        righe << (op.kind == PrintOp::Kind::Barcode ? QStringLiteral("|") + op.text : op.text);
    // The empty barcode line draws nothing but takes its place.
    EXPECT_EQ(righe, (QStringList{" ", " ", "|4006381333931", " ", "|8001234567897"}));
    // Two operations for each row, less the bars of the eight-character code: 0 is its blank line,
    // 1 and 2 are 4006381333931, 3 and 4 are 8001234567897.
    ASSERT_EQ(ops.size(), 5);
    EXPECT_EQ(ops[2].fontSize, 25);
    EXPECT_GT(ops[1].y - ops[0].y, ops[3].y - ops[2].y) << "the first blank line and an empty barcode line";
    EXPECT_LT(ops[2].y, ops[3].y);
    QApplication::processEvents();
    EXPECT_FALSE(s.windows().isOpen(win::aggean)) << "the print closes the window";
}

TEST_F(AliasTest, ArticleWithoutBarcodesPrintsAnEmptyDocument)
{
    articolo(3);
    aggean *w = apri(3);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->griglia()->rowCount(), 0);
    controls::click(*w, "Command2");
    ASSERT_EQ(recording->documents().size(), 0) << "nothing printed, nothing started";
}

// The printed page, rendered to an image, reads back through a barcode scanner.
TEST(AliasPrint, PrintedPageScansBackAsTheBarcodes)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        << "zbarimg (zbar-tools, installed by scripts/setup.sh) is missing";
    QTemporaryDir dir;
    if (qEnvironmentVariableIsSet("TARVEK_KEEP_PRINT"))
        dir.setAutoRemove(false);
    const QString pdf = dir.filePath(QStringLiteral("ean.pdf"));
    {
        // The printer lives only in this block, so it is destroyed before pdftoppm reads the file.
        const std::unique_ptr<Printer> printer = Printer::open(Printer::pdfDeviceName, pdf);
        ASSERT_TRUE(printer);
        ASSERT_TRUE(
            catalogo::stampaEan(*printer, {QStringLiteral("4006381333931"), QStringLiteral("8001234567891"),
                                           QStringLiteral("0000000000000")}));
    }
    QProcess render;
    // With -singlefile the image is named pagina.png, with no page number added.
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                  QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                  dir.filePath(QStringLiteral("pagina"))});
    ASSERT_TRUE(render.waitForFinished(60000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().constData();
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"),
                                           dir.filePath(QStringLiteral("pagina.png"))});
    ASSERT_TRUE(zbar.waitForFinished(60000));
    QStringList letti =
        QString::fromLatin1(zbar.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString &l : letti)
        l = l.trimmed();
    // Sorted because the scanner's order need not be that of the page.
    letti.sort();
    // Check digit of 800123456789: 28 + 3 * 25 = 103, so 7 replaces the 1 handed in.
    EXPECT_EQ(letti, (QStringList{"0000000000000", "4006381333931", "8001234567897"}));
}

} // namespace
