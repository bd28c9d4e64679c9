/*
 * Checks the promotion sheet at three levels: the text of codes and amounts, the drawing
 * operations caught by a recording printer, and a real PDF read back by outside tools. riga and
 * catalogo supply the rows and the article look-up handed to stampa3, and FoglioStampa searches
 * what was drawn. The page counter goes in by reference and comes back raised, so each test sets
 * its own start. PromoTest serves the one test that picks the printer by name through the session.
 */
#include "platform/print/recordingprinter.h"
#include "promo_fixture.h"

#include "promotions/stampa3.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace promozioni;

namespace {

RigaPromozione riga(const QString &codice, const QString &ean,
                    const QString &descrizione = QStringLiteral("PASTA"))
{
    RigaPromozione r;
    r.codInt = codice;
    r.gruppo = QStringLiteral("ALIMENTARI");
    r.ean = ean;
    r.descArt = descrizione;
    // These amounts reach the sheet as text that the tests look for: 1234.5 as " 1.234,50" and
    // 0.125 as "0,12".
    r.costo = 1234.5;
    r.marg = 0.125;
    r.przven = 12.0;
    return r;
}

// Article 99 is the one the catalogue does not know; any other code gets the same unit, pack and
// amounts.
const CercaArticolo catalogo = [](qint32 codart) -> std::optional<ArticoloStampa> {
    if (codart == 99)
        return std::nullopt;
    return ArticoloStampa{QStringLiteral("CT"), 12, 0.5, 10};
};

// Records one sheet: doc() takes the factory's first document, so a second sheet needs a
// FoglioStampa of its own. factory must stay declared before printer, which is created from it.
struct FoglioStampa
{
    RecordingPrinterFactory factory;
    std::unique_ptr<Printer> printer = factory.create(QStringLiteral("Stampante"));

    const RecordedDocument &doc() const { return factory.documents().at(0); }
    // The ops of a page at a given top (rows: y of their texts).
    QStringList testiA(int page, double y) const
    {
        QStringList out;
        // A bar code counts as text here, so a row's list holds its code beside its cells. Tops
        // are doubles and are matched within 0.01, far less than the 20 between two rows.
        for (const PrintOp &op : doc().pages.at(page).ops)
            if ((op.kind == PrintOp::Kind::Text || op.kind == PrintOp::Kind::Barcode) &&
                qAbs(op.y - y) < 0.01)
                out << op.text;
        return out;
    }
    QList<PrintOp> barcodes() const
    {
        // Kept in page and drawing order, so that a test can take index 0 as the promotion's code
        // and the following ones as the rows.
        QList<PrintOp> out;
        for (const RecordedPage &p : doc().pages)
            for (const PrintOp &op : p.ops)
                if (op.kind == PrintOp::Kind::Barcode)
                    out << op;
        return out;
    }
};

} // namespace

TEST(Stampa3, CodesAndAmounts)
{
    // "9999" and eight digits, without the check digit. A number of four digits moves one place
    // left: 999 gives 00000999, 1234 gives 00012340, and 12345 is again padded only on the left,
    // 00012345.
    const std::pair<qint32, const char *> promo[] = {{7, "999900000007"},    {999, "999900000999"},
                                                     {1000, "999900010000"}, {1234, "999900012340"},
                                                     {9999, "999900099990"}, {12345, "999900012345"}};
    for (const auto &[n, code] : promo)
        EXPECT_EQ(codicePromozione(n), QString::fromLatin1(code)) << n;
    // Twelve of the thirteen digits stay. 8001234567890 loses its last one, the check digit, while
    // 0000000012345 loses a leading zero and keeps all of 12345.
    const std::pair<const char *, const char *> ean[] = {{"0000000000000", "000000000000"},
                                                         {"0000000012345", "000000012345"},
                                                         {"8001234567890", "800123456789"},
                                                         {"0000012345678", "000001234567"}};
    for (const auto &[in, code] : ean)
        EXPECT_EQ(codiceBarreRiga(QString::fromLatin1(in)), QString::fromLatin1(code)) << in;
    // Nine characters, blanks in front, so the commas of a column stand at the same character.
    EXPECT_EQ(importoAllineato(1234.5), QStringLiteral(" 1.234,50"));
    EXPECT_EQ(importoAllineato(12), QStringLiteral("    12,00"));
    EXPECT_EQ(importoAllineato(0.5), QStringLiteral("     0,50"));
}

TEST(Stampa3, SheetWithHeaderRowsAndBars)
{
    FoglioStampa f;
    qint32 pagina = 4;
    // The second row repeats the first and is not printed; the fourth has the same code but
    // follows another one and is printed. A repeat is therefore judged against the row just
    // before, and equal codes merge only when they arrive together.
    const std::vector<RigaPromozione> righe = {riga("1", "8001234567890"), riga("1", "8001234567890"),
                                               riga("99", "0000000012345", QString(40, u'X')),
                                               riga("1", "8001234567890")};
    stampa3(*f.printer, {2023, 45, numeroGiorno(QDate(2023, 3, 20)), numeroGiorno(QDate(2023, 4, 2))},
            QDate(2024, 3, 5), righe, catalogo, pagina);
    // One page was printed: the counter went in as 4, the sheet says page 5, and 5 is what the
    // caller gets back.
    EXPECT_EQ(pagina, 5);
    ASSERT_TRUE(f.doc().ended);
    EXPECT_EQ(f.doc().pages.at(0).orientation, PageOrientation::Landscape);
    const QStringList testi = f.doc().texts();
    EXPECT_TRUE(testi.contains(QStringLiteral("05/03/2024")));
    EXPECT_TRUE(testi.contains(QStringLiteral("tarvek SRL - VOLANTINO Nr.  45 ")));
    EXPECT_TRUE(testi.contains(QStringLiteral("   Valida Dal 20/03/2023 Al  02/04/2023")));
    EXPECT_TRUE(testi.contains(QStringLiteral("Pag.  5 ")));
    EXPECT_TRUE(testi.contains(QStringLiteral(" Descrizione")));

    // Three rows: the repeated code once, then again after another code.
    const QList<PrintOp> bars = f.barcodes();
    ASSERT_EQ(bars.size(), 4); // the promotion's own and one per row
    // The check digit of 999900000045: the odd places add up to 22, the even ones to 23, and 22 +
    // 3 x 23 = 91 needs 9 to reach 100.
    EXPECT_EQ(bars[0].text, QStringLiteral("9999000000459"));
    // Here 28 + 3 x 25 = 103 needs 7 to reach 110; the 0 that the row's barcode ended with is not
    // used.
    EXPECT_EQ(bars[1].text, QStringLiteral("8001234567897")); // the check digit computed anew
    EXPECT_EQ(bars[2].text, QStringLiteral("0000000123457"));
    EXPECT_EQ(bars[1].fontName, QStringLiteral("code ean13"));

    // The row of an article missing from the catalogue is whole, its catalogue cells blank.
    const double y2 = bars[2].y;
    // A row's bar code and its cells share one top, so the code's y finds the whole row.
    const QStringList riga2 = f.testiA(0, y2);
    // The description of 40 characters is cut to 30.
    EXPECT_TRUE(riga2.contains(QString(30, u'X')));
    EXPECT_TRUE(riga2.contains(QStringLiteral(" 1.234,50")));
    EXPECT_TRUE(riga2.contains(QStringLiteral("0,12")));
    EXPECT_FALSE(riga2.contains(QStringLiteral("CT")));
    const QStringList riga1 = f.testiA(0, bars[1].y);
    EXPECT_TRUE(riga1.contains(QStringLiteral("CT")));
    EXPECT_TRUE(riga1.contains(QStringLiteral(" 12 ")));
    EXPECT_TRUE(riga1.contains(QStringLiteral("     0,50")));
    // Rows stand one under the other.
    EXPECT_DOUBLE_EQ(bars[2].y - bars[1].y, 20);
    // Every heading ends inside its own cell.
    const QList<PrintOp> &ops = f.doc().pages.at(0).ops;
    // Finds the first operation with exactly this text; a heading that was not drawn gives an
    // empty PrintOp instead of a failure.
    const auto titolo = [&ops](const QString &t) {
        const auto it =
            std::find_if(ops.begin(), ops.end(), [&t](const PrintOp &op) { return op.text == t; });
        return it == ops.end() ? PrintOp{} : *it;
    };
    // An end of 0 would pass the comparison below without proving anything, so a real one is asked
    // for first.
    EXPECT_GT(titolo(QStringLiteral("Prezzo V.")).x2, 0);
    // The next cell's border stands 2 before its heading: a heading ends clear of it.
    EXPECT_LE(titolo(QStringLiteral("Prezzo V.")).x2, titolo(QStringLiteral("Q.tà")).x - 3);
}

TEST(Stampa3, ManyRowsBreakPagesAndAnEmptyGridPrintsTheHeader)
{
    FoglioStampa f;
    // Started at 0, the counter ends equal to the number of pages in the document.
    qint32 pagina = 0;
    std::vector<RigaPromozione> righe;
    // Each row has a code of its own, so none is dropped as a repeat of the one before.
    for (int i = 1; i <= 40; ++i)
        righe.push_back(riga(QString::number(i), QStringLiteral("8001234567890")));
    stampa3(*f.printer, {2023, 45}, QDate(2024, 3, 5), righe, catalogo, pagina);
    EXPECT_EQ(f.doc().pages.size(), pagina);
    EXPECT_GE(pagina, 3);
    for (const RecordedPage &p : f.doc().pages)
        for (const PrintOp &op : p.ops)
            EXPECT_LE(op.y, 450);

    FoglioStampa vuoto;
    // pagina still carries the first sheet's count, so the document's own pages are counted here.
    stampa3(*vuoto.printer, {2023, 45}, QDate(2024, 3, 5), {}, catalogo, pagina);
    ASSERT_TRUE(vuoto.doc().ended);
    EXPECT_EQ(vuoto.doc().pages.size(), 1);
}

TEST_F(PromoTest, UnknownPrinterShowsAMessageAndPrintsNothing)
{
    auto factory = std::make_unique<RecordingPrinterFactory>();
    // Taken before the move, to look at the documents once the session holds the factory.
    RecordingPrinterFactory *printers = factory.get();
    s.setPrinterFactory(std::move(factory));
    qint32 pagine = 0;
    stampaFoglioPromozione(s, QStringLiteral("Nessuna"), {2023, 45}, {}, pagine);
    EXPECT_EQ(ts.messages().texts(),
              QStringList{QStringLiteral("ATTENZIONE !!! La stampante Nessuna non è installata")});
    EXPECT_TRUE(printers->documents().isEmpty());
    EXPECT_EQ(pagine, 0);

    // Letter case aside, the name selects the printer.
    stampaFoglioPromozione(s, QStringLiteral("pdfcreator"), {2023, 45}, {}, pagine);
    ASSERT_EQ(printers->documents().size(), 1);
    // The document carries the installed printer's spelling, not the one asked for.
    EXPECT_EQ(printers->documents().at(0).deviceName, QStringLiteral("PDFCreator"));
    // The refused call left the counter at 0, and a sheet without rows still takes one page.
    EXPECT_EQ(pagine, 1);
}

// The sheet on the PDF printer: landscape text that a reader finds. TARVEK_GRAB_DIR keeps it.
TEST(Stampa3, PdfSheet)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("promozione.pdf"));
    {
        // The printer is destroyed at the end of this block, so the file is let go before
        // pdftotext opens it.
        std::unique_ptr<Printer> printer = Printer::open(QStringLiteral("PDFCreator"), file);
        qint32 pagina = 0;
        stampa3(*printer, {2023, 45, numeroGiorno(QDate(2023, 3, 20)), numeroGiorno(QDate(2023, 4, 2))},
                QDate(2024, 3, 5), {riga("1", "8001234567890"), riga("2", "0000000012345")}, catalogo,
                pagina);
    }
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // Also false when pdftotext cannot be started, so a missing tool stops the test here.
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // The sheet's text has two blanks before 45; pdftotext sets words out by their position, and
    // one comes back.
    EXPECT_TRUE(text.contains(QStringLiteral("VOLANTINO Nr. 45"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Gruppo Merc.")));
    const QString grab = qEnvironmentVariable("TARVEK_GRAB_DIR");
    // The temporary folder goes when the test ends, so the copy is made here. QFile::copy does not
    // overwrite: a file already there under that name stays.
    if (!grab.isEmpty())
        QFile::copy(file, QDir(grab).filePath(QStringLiteral("promozione.pdf")));
}

// The sheet's bars scan: printed to PDF, rendered at 300 and 200 dpi in grey as an office printer puts
// it on paper and read by zbarimg, every row's code and the promotion's come back.
TEST(Stampa3, PrintedBarsScanBackToTheirCodes)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()) << "zbar-tools missing";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        << "poppler-utils missing";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("promozione.pdf"));
    // EAN-13 draws no bars for the first digit: the patterns of the next six tell it. First digits
    // 8, 4, 5, 9 and 2 thus exercise different patterns.
    const QStringList codici = {QStringLiteral("8001234567897"), QStringLiteral("4006381333931"),
                                QStringLiteral("5901234123457"), QStringLiteral("9780201379624"),
                                QStringLiteral("2987654321096"), QStringLiteral("8000000000019")};
    std::vector<RigaPromozione> righe;
    for (int i = 0; i < codici.size(); ++i)
        righe.push_back(riga(QString::number(i + 1), codici.at(i).left(12) + u'0'));
    {
        auto printer = Printer::open(QStringLiteral("PDFCreator"), file);
        qint32 pagina = 0;
        stampa3(*printer, {2023, 45}, QDate(2024, 3, 5), righe, catalogo, pagina);
        ASSERT_TRUE(printer->errorString().isEmpty()) << printer->errorString().toStdString();
    }
    QStringList attesi{QStringLiteral("EAN-13:9999000000459")};
    for (const QString &c : codici)
        attesi << QStringLiteral("EAN-13:") + c;
    // zbarimg reports codes in the order it finds them, so both lists are sorted before they are
    // compared.
    attesi.sort();
    // 200 dpi is as coarse as a printer or a scanner's eye may be: the bars must keep the
    // code's minimum width.
    for (const int dpi : {300, 200}) {
        SCOPED_TRACE(dpi);
        const QString radice = dir.filePath(QStringLiteral("pagina%1").arg(dpi));
        QProcess render;
        // Only the first page is rendered, so all six rows must fit on it. With -singlefile no
        // page number is added to the name, which is why radice with ".png" finds the image.
        render.start(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                      QStringLiteral("-png"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                      QStringLiteral("1"), QStringLiteral("-singlefile"), file, radice});
        ASSERT_TRUE(render.waitForFinished(60000));
        ASSERT_TRUE(QFile::exists(radice + QStringLiteral(".png")));
        QProcess zbar;
        // The order of the options counts: every kind of code is switched off first, then EAN-13
        // alone is switched on. The other way round nothing would be read.
        zbar.start(QStringLiteral("zbarimg"),
                   {QStringLiteral("--quiet"), QStringLiteral("-Sdisable"), QStringLiteral("-Sean13.enable"),
                    radice + QStringLiteral(".png")});
        ASSERT_TRUE(zbar.waitForFinished(60000));
        QStringList letti;
        for (const QString &line :
             QString::fromUtf8(zbar.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
            letti << line.trimmed();
        letti.sort();
        // Equal lists mean seven codes, each read once: a bar that does not scan fails the test,
        // and so does an extra reading.
        EXPECT_EQ(letti, attesi) << letti.join(u' ').toStdString();
        if (!qEnvironmentVariable("TARVEK_GRAB_DIR").isEmpty())
            QFile::copy(radice + QStringLiteral(".png"),
                        QDir(qEnvironmentVariable("TARVEK_GRAB_DIR"))
                            .filePath(QFileInfo(radice).fileName() + QStringLiteral(".png")));
    }
}
