/*
 * Checks the invoice control view, which builds the SQL and parameters that the totals,
 * selections, price recalculation, barcode sending and deletions work on, and the list of price
 * changes with its printout. The control tests insert variatil rows, call the functions in
 * sequence and read the table again, so later expectations depend on earlier steps. The printing
 * tests examine recorded text operations, or the words pdftotext finds in a real PDF, to verify
 * page breaks and that neighbouring values do not overlap.
 */
#include "invoices/controllo.h"
#include "invoices/variazioni.h"
#include "invoices_fixture.h"
#include "platform/print/printer.h"
#include "platform/print/recordingprinter.h"

#include <algorithm>
#include <cmath>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace invoices;

namespace {

class ControlloTest : public InvoicesTest
{
protected:
    // Inserts a complete row from defaults, and campi replaces or adds single columns. The article
    // code equals bns unless overridden, so searches by code can use the row number.
    void riga(int bns, const QString &ean, const QString &desart, const QVariantMap &campi = {})
    {
        QVariantMap r{{"bns", bns},         {"numero", 12345}, {"ea1art", ean},   {"desart", desart},
                      {"desfor", "tarvek"}, {"colli", 1},      {"quantità", 1.0}, {"przart", 1.0},
                      {"ivart", 22},        {"prezpub", 2.0},  {"prezoff", 0},    {"codart", bns},
                      {"codafo", "C"},      {"sel", ""}};
        for (auto it = campi.begin(); it != campi.end(); ++it)
            r[it.key()] = it.value();
        db().insert(QStringLiteral("variatil"), r);
    }

    // Runs the SQL the view produces with the view's own parameters, so both the filter and the
    // sort order are under test.
    QStringList descrizioni(const VistaControllo &v)
    {
        QStringList out;
        QSqlQuery q = db().exec(v.sql(QStringLiteral("desart")), v.params());
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
};

} // namespace

TEST_F(ControlloTest, SearchesTakeAnyTextAndConditionsJoinFromAList)
{
    riga(1, QStringLiteral("8001234567890"), QStringLiteral("ACQUA"));
    riga(2, QStringLiteral("8000000000017"), QStringLiteral("L'ORIGINALE"), {{"sel", "X"}});
    riga(3, QStringLiteral("8000000000024"), QStringLiteral("MAIS 50%_X"), {{"sel", "X"}});
    riga(4, QStringLiteral("8000000000031"), QStringLiteral("ZUCCHERO"));
    VistaControllo v;
    EXPECT_EQ(descrizioni(v).size(), 4);
    // An apostrophe is a text like any other.
    v.cerca(Ricerca::Descrizione, QStringLiteral("L'"));
    // This search is a starting point, not a prefix match: it keeps the descriptions from L'
    // onwards, so ACQUA drops out and ZUCCHERO stays.
    EXPECT_EQ(descrizioni(v), (QStringList{QStringLiteral("L'ORIGINALE"), QStringLiteral("MAIS 50%_X"),
                                           QStringLiteral("ZUCCHERO")}));
    // Enter narrows with a literal "contains".
    v.contiene(Ricerca::Descrizione, QStringLiteral("%_"));
    // Taken as LIKE wildcards, %_ would match all four descriptions; as plain text it is found in
    // one.
    EXPECT_EQ(descrizioni(v), QStringList{QStringLiteral("MAIS 50%_X")});
    // An empty text lifts the restriction. ACQUA is back too, so the earlier search from L' no
    // longer applies either.
    v.contiene(Ricerca::Descrizione, QString());
    EXPECT_EQ(descrizioni(v).size(), 4);
    // "Vedi selezioni" with no search at all.
    v.azzera();
    v.soloSelezionati();
    EXPECT_EQ(descrizioni(v), (QStringList{QStringLiteral("L'ORIGINALE"), QStringLiteral("MAIS 50%_X")}));
    // The code is read from the leading digits, here 3. Row 2 is selected as well but is left out,
    // which shows that the code and the selection are combined.
    v.cerca(Ricerca::Codice, QStringLiteral("3x"));
    v.soloSelezionati();
    EXPECT_EQ(descrizioni(v), QStringList{QStringLiteral("MAIS 50%_X")});
}

TEST_F(ControlloTest, TotalsMarksRecomputeFlagsAndDeletions)
{
    riga(1, QStringLiteral("8001234567890"), QStringLiteral("A"), {{"quantità", 4.0}, {"prezoff", 1.5}});
    riga(2, QStringLiteral("8000000000017"), QStringLiteral("B"),
         {{"quantità", 2.0}, {"przart", 3.0}, {"ivart", 50}});
    riga(3, QStringLiteral("8000000000017"), QStringLiteral("C"));
    VistaControllo v;
    const auto e = caltot(db(), v);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->numero, 12345);
    // Quantity times cost over the three rows: 4 x 1 + 2 x 3 + 1 x 1 = 11.
    EXPECT_EQ(e->totali.costo.format(QStringLiteral("0.00")), QStringLiteral("11,00"));
    // The margin comes from the offer price 1.5, not the public price 2: without 22% VAT it is
    // 1.23 after rounding, and 0.23 / 1.23 gives 18.70%. caltot also writes it to the row, so it
    // is more than a read.
    EXPECT_NEAR(db().scalar(QStringLiteral("SELECT margc FROM variatil WHERE bns = 1")).toDouble(), 18.70,
                1e-4);

    invertiSelezioni(db(), v);
    // No row was selected at the start, so inverting marks all three.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM variatil WHERE sel = 'X'")).toInt(), 3);
    const qint64 rowid1 =
        db().scalar(QStringLiteral("SELECT rowid FROM variatil WHERE bns = 1")).toLongLong();
    // The result is the new state: row 1 was just marked, so the first call clears it and the
    // second marks it again.
    EXPECT_FALSE(invertiSelezione(db(), rowid1));
    EXPECT_TRUE(invertiSelezione(db(), rowid1));

    // The markup as the box shows it after Enter ("12,5"): 12.5, not 12.
    ricalcolaPrezzi(db(), v, leggiNumero(QStringLiteral("12,5      ")));
    // Cost 3 x 1.125 = 3.375, rounded to 3.38. A markup cut to 12 would give 3.36. The VAT of 50
    // set on this row does not enter the price.
    EXPECT_NEAR(db().scalar(QStringLiteral("SELECT prezpub FROM variatil WHERE bns = 2")).toDouble(), 3.38,
                1e-6);
    EXPECT_NEAR(db().scalar(QStringLiteral("SELECT rica FROM variatil WHERE bns = 2")).toDouble(), 12.5,
                1e-6);

    EXPECT_EQ(inviaBarcode(db(), v), 3); // 8000000000017 twice: its one codean row each time
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM codean WHERE flagean = 'S'")).toInt(), 2);

    // The Delete key removes the row shown, not the first with that barcode.
    const qint64 rowid3 =
        db().scalar(QStringLiteral("SELECT rowid FROM variatil WHERE bns = 3")).toLongLong();
    eliminaRiga(db(), rowid3);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM variatil WHERE bns = 2")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM variatil")).toInt(), 2);

    db().insert(QStringLiteral("testaof"),
                {{"codutente", 7}, {"numfa", 12345}, {"annofa", 2023}, {"codfor", 0}});
    // The two calls differ in the year alone: the same number from the same supplier in another
    // year is a different invoice.
    EXPECT_TRUE(giaCaricato(db(), 7, 12345, 2023, 0));
    EXPECT_FALSE(giaCaricato(db(), 7, 12345, 2024, 0));

    const auto fa = righeFA(db(), v);
    // Rows 1 and 2 remain after the deletion, and the one with quantity 4 comes first.
    ASSERT_EQ(fa.size(), 2u);
    EXPECT_DOUBLE_EQ(fa[0].quantita, 4);
    v.cerca(Ricerca::Descrizione, QStringLiteral("B"));
    // Deletes what the view shows, not the whole table: the search starts at B, so A survives.
    eliminaVista(db(), v);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM variatil")).toInt(), 1);
    VistaControllo vuota;
    // No description sorts from ZZZ onwards, so the view is empty and caltot returns no result
    // instead of zero totals.
    vuota.cerca(Ricerca::Descrizione, QStringLiteral("ZZZ"));
    EXPECT_FALSE(caltot(db(), vuota));
}

namespace {

// Varies just the old price and the percentage. Both are variants so that a case can pass null,
// which is distinct from an old price of 0.
RigaVariazione var(QVariant vecchio, QVariant perc)
{
    RigaVariazione r;
    r.codice = 1;
    r.vecchio = vecchio;
    r.nuovo = 1.0;
    r.perc = perc;
    return r;
}

} // namespace

TEST(Variazioni, SelectionOfTheThreeLists)
{
    struct Case
    {
        QVariant vecchio, perc;
        char modo;
        double soglia;
        bool stampa;
    };
    const QVariant nulla;
    // Mode + takes changes at or above the threshold, mode - those at or below it, both including
    // equality. A change of exactly 100 marks a new article: it belongs to N and is kept out of +,
    // even with an old price of 1. A null old price does not exclude a row from +.
    const Case cases[] = {
        {1.0, 0.0, '+', 0, true},   {1.0, 0.0, '-', 0, true},     {1.0, 5.0, '+', 5.5, false},
        {1.0, 6.0, '+', 5.5, true}, {1.0, -3.0, '-', 5, true},    {1.0, -3.0, '-', -5, false},
        {1.0, -6.0, '-', -5, true}, {0.0, 100.0, '+', 0, false},  {1.0, 100.0, '+', 0, false},
        {0.0, 100.0, 'N', 0, true}, {nulla, 100.0, 'N', 0, true}, {1.0, 2.0, 'N', 0, false},
        {nulla, 3.0, '+', 0, true}};
    for (const Case &c : cases)
        EXPECT_EQ(daStampare(var(c.vecchio, c.perc), QLatin1Char(c.modo), c.soglia), c.stampa)
            << c.modo << " " << c.perc.toDouble() << " " << c.soglia;
}

TEST_F(InvoicesTest, VariazioniSearchesAndPagesOf37Rows)
{
    // One row more than a page holds, so the break at 37 leaves a single row for the second page.
    for (int i = 0; i < 38; ++i)
        db().insert(QStringLiteral("variazioni"),
                    {{"codart", i + 1},
                     {"desart", QStringLiteral("ART %1").arg(i, 2, 10, QLatin1Char('0'))},
                     {"przvec", 1.0},
                     {"przart", 1.1},
                     {"perc", 10.0},
                     {"desfor", "D'ANGELO"}});
    VistaVariazioni v;
    v.cerca(RicercaVariazioni::Fornitore, QStringLiteral("D'A"));
    auto rows = righeVariazioni(db(), v);
    EXPECT_EQ(rows.size(), 38u);
    // Trailing letters are dropped: 12a finds code 12, which must be the first row.
    v.cerca(RicercaVariazioni::Codice, QStringLiteral("12a"));
    EXPECT_EQ(righeVariazioni(db(), v).front().codice, 12);

    RecordingPrinterFactory factory;
    auto printer = factory.create(QStringLiteral("PDFCreator"), QStringLiteral("/tmp/none.pdf"));
    // The rows were read before the search by code, so all 38 are still here. Each rises by 10%
    // against a threshold of 0, and the return value counts the printed ones.
    EXPECT_EQ(stampaVariazioni(*printer, rows, QLatin1Char('+'), 0, QDate(2024, 3, 5)), 38);
    printer->endDoc();
    const RecordedDocument &d = factory.documents().last();
    ASSERT_EQ(d.pages.size(), 2);
    int righePagina2 = 0;
    // Counts article lines by the start of their description, so headings and other cells do not
    // add to the sum.
    for (const PrintOp &op : d.pages[1].ops)
        righePagina2 += op.kind == PrintOp::Kind::Text && op.text.startsWith(QStringLiteral("ART "));
    EXPECT_EQ(righePagina2, 1);
    EXPECT_TRUE(d.texts().contains(QStringLiteral("LISTA ARTICOLI AUMENTATI")));
    EXPECT_TRUE(d.texts().contains(QStringLiteral("1,1000")));
    EXPECT_TRUE(d.texts().contains(QStringLiteral("10,00")));
}

// Every value of the list fits its cell: the widest change in percent ends before the group.
TEST_F(InvoicesTest, VariazioniValuesFitTheirCells)
{
    RigaVariazione r;
    r.codice = 1;
    r.descrizione = QStringLiteral("ARTICOLO");
    r.vecchio = 1.5;
    // A new price of 0 is a fall of 100%, whose sign and three digits make the percentage as wide
    // as a fall can be.
    r.nuovo = 0.0;
    r.perc = -100.0;
    r.gruppo = QStringLiteral("GRUPPO");
    r.fornitore = QStringLiteral("FORNITORE");
    RecordingPrinterFactory factory;
    auto printer = factory.create(QStringLiteral("PDFCreator"), QStringLiteral("/tmp/none.pdf"));
    ASSERT_EQ(stampaVariazioni(*printer, {r}, QLatin1Char('-'), 0, QDate(2024, 3, 5)), 1);
    printer->endDoc();
    const RecordedDocument &d = factory.documents().last();
    const auto &ops = d.pages[0].ops;
    // The description gives the height of the row; texts at the same y are its other cells.
    const auto descrizione = std::find_if(ops.begin(), ops.end(), [&](const PrintOp &op) {
        return op.kind == PrintOp::Kind::Text && op.text == r.descrizione;
    });
    ASSERT_NE(descrizione, ops.end());
    // The values of the row, left to right: each ends before the next one's cell begins.
    std::vector<PrintOp> riga;
    for (const PrintOp &op : ops)
        if (op.kind == PrintOp::Kind::Text && !op.text.isEmpty() && op.y == descrizione->y)
            riga.push_back(op);
    // Printing order need not run from left to right, and the comparison of neighbours below
    // relies on it.
    std::sort(riga.begin(), riga.end(), [](const PrintOp &a, const PrintOp &b) { return a.x < b.x; });
    // Seven values are set on the row. Without this minimum, a row with missing cells could pass
    // the loop below with little or nothing compared.
    ASSERT_GE(riga.size(), 7u);
    // Written as i + 1 < size because size() is unsigned and size() - 1 would wrap on an empty
    // list. Neighbours need a gap of at least 2 units.
    for (size_t i = 0; i + 1 < riga.size(); ++i)
        EXPECT_LE(riga[i].x2, riga[i + 1].x - 2)
            << riga[i].text.toStdString() << " / " << riga[i + 1].text.toStdString();
}

// The list of new articles ("Nuovi") on the printed page: a description of 30 characters, the
// widest letters or a shop's words, ends before the barcode beside it (the words' places as
// pdftotext reads them).
TEST_F(InvoicesTest, NewArticlesKeepA30CharacterDescriptionOutOfTheBarcodeOnThePdf)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString descrizioni[] = {QStringLiteral("WWWWWWWWWW WWWWWWWWW MMMMMMMMM"),
                                   QStringLiteral("MOZZARELLA DI BUFALA CAMPANA 2"),
                                   QStringLiteral("ACQUA MINERALE NATURALE 6X1,5L")};
    std::vector<RigaVariazione> righe;
    for (int i = 0; i < 3; ++i) {
        RigaVariazione r;
        r.codice = 100 + i;
        r.descrizione = descrizioni[i];
        ASSERT_EQ(r.descrizione.size(), 30);
        // The last digit differs per row, so a barcode identifies its line in the PDF text.
        r.ean = QStringLiteral("800123456789%1").arg(i);
        r.nuovo = 12.5;
        // Mode N picks rows by this 100, and the old price stays null as for an article without
        // one.
        r.perc = 100.0;
        r.gruppo = QStringLiteral("GRUPPO");
        r.fornitore = QStringLiteral("FORNITORE");
        righe.push_back(r);
    }
    const QString pdf = dir.filePath(QStringLiteral("nuovi.pdf"));
    {
        // The inner block ends the document and destroys the printer before pdftotext opens the
        // file.
        auto printer = Printer::open(Printer::pdfDeviceName, pdf);
        ASSERT_EQ(stampaVariazioni(*printer, righe, QLatin1Char('N'), 0, QDate(2024, 3, 5)), 3);
        ASSERT_TRUE(printer->endDoc());
    }
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Also false when the program cannot be started, so this test needs pdftotext on the machine.
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString box = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // Each word with where it starts and ends, and its line (its top).
    struct Parola
    {
        double da, a, alto;
        QString testo;
    };
    std::vector<Parola> parole;
    const QRegularExpression parola(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>"));
    // The second and third captures change places: the expression finds left, top, right, while
    // Parola holds start, end, top.
    for (const QRegularExpressionMatch &m : parola.globalMatch(box))
        parole.push_back(
            {m.captured(1).toDouble(), m.captured(3).toDouble(), m.captured(2).toDouble(), m.captured(4)});
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(descrizioni[i].toStdString());
        const QString ean = righe[size_t(i)].ean;
        // A barcode has no spaces, so it is expected as one word and can be found by equality.
        const auto barcode =
            std::find_if(parole.begin(), parole.end(), [&](const Parola &p) { return p.testo == ean; });
        ASSERT_NE(barcode, parole.end()) << box.toStdString();
        // The description's words on the barcode's line, each ending before it.
        int viste = 0;
        for (const Parola &p : parole) {
            // Tops may differ by up to 2 units within a line. Words that start at or after the
            // barcode cannot run into it from the left, and the article code is not part of the
            // description.
            if (std::abs(p.alto - barcode->alto) > 2 || p.da >= barcode->da ||
                p.testo == QString::number(100 + i))
                continue;
            ++viste;
            EXPECT_LT(p.a, barcode->da) << p.testo.toStdString();
        }
        // If no description word was found on the line, the loop above would have checked nothing
        // and still passed.
        EXPECT_GT(viste, 0) << box.toStdString();
    }
}
