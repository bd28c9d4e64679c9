/*
 * Exercises unico, which turns the chosen order lines into a printed document, from database rows
 * to finished pages. The first fixture swaps in a printer factory that records text operations, so
 * tests can check positions, fonts, page breaks and totals without a PDF. The second keeps the
 * real printer and inspects the file through pdftotext, pdftoppm and the file system. In both,
 * rows must be inserted before unico runs, since the document is built from what the database
 * holds at that moment. Two plain tests between the fixtures cover path splitting and the
 * time-stamped status text.
 */
#include "platform/print/recordingprinter.h"
#include "sending/marking.h"
#include "sending/orderdocument.h"
#include "sending/paths.h"
#include "sending/status.h"
#include "sending/trasferimento.h"
#include "sending_fixture.h"
#include "support/files_print.h"
#include "support/fulldisk.h"
#include "support/testpaths.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

using namespace sending;

// Tests on this fixture insert orders with testa and riga, call stampa, then read the recorded
// pages through documento, testi and contenenti. GoogleTest builds a new fixture object for each
// test, so state, in and the recording start afresh every time.
class OrderDocumentTest : public SendingTest
{
protected:
    void SetUp() override
    {
        SendingTest::SetUp();
        auto factory = std::make_unique<RecordingPrinterFactory>();
        // The raw pointer has to be taken before the move, because the unique_ptr is null
        // afterwards. From then on s owns the factory, and recording is valid only while s keeps
        // it.
        recording = factory.get();
        s.setPrinterFactory(std::move(factory));
        // This code shows up in the expected headers padded to six digits: 1234 is printed as
        // 001234.
        s.codice_cedi = 1234;
        in.dataw = QStringLiteral("05/03/2024");
        in.datcow = QStringLiteral("06/03/2024");
        in.annow = QStringLiteral("2024");
        in.numerw = QStringLiteral("1");
        in.rigaw = QStringLiteral("NOTA UNO");
        in.riga2w = QStringLiteral("NOTA DUE");
        in.totordw = QStringLiteral("100,00");
        in.totcolliw = QStringLiteral("12");
    }

    DocumentResult stampa(DocumentKind kind = DocumentKind::Department)
    {
        // Clearing first lets assertions on stato see the messages of the latest run alone. The
        // state member is not reset, so what one run sets there is still visible to the next run
        // of the same test.
        stato.clear();
        return unico(s, state, kind, in, raccogli());
    }

    // n lines of order 1, department 40, unless told otherwise.
    void righe(int n, const QString &tipart = QStringLiteral("1"), int primo = 1)
    {
        for (int i = 0; i < n; ++i) {
            Riga r;
            r.bns = primo + i;
            r.articoli = 1000 + primo + i;
            r.tipart = tipart;
            r.descrizione = QStringLiteral("RIGA %1").arg(primo + i);
            riga(r);
        }
    }

    // Needs at least one recorded document, as last() on an empty list is invalid. Tests that
    // expect no document check documents() directly instead.
    const RecordedDocument &documento() const { return recording->documents().last(); }

    // The operations of a page that print exactly this text.
    static QList<PrintOp> testi(const RecordedPage &page, const QString &text)
    {
        // Matches keep the order in which they were drawn, and the comparison is exact, so padding
        // blanks count. A text printed as part of a longer string is not found here; contenenti
        // serves for that.
        QList<PrintOp> found;
        for (const PrintOp &op : page.ops)
            if (op.kind == PrintOp::Kind::Text && op.text == text)
                found << op;
        return found;
    }

    static QStringList contenenti(const RecordedPage &page, const QString &part)
    {
        // Returns whole texts rather than the matching part, so a test can compare the complete
        // line and, by comparing lists, also prove that no other text on the page contains the
        // same words.
        QStringList found;
        for (const PrintOp &op : page.ops)
            if (op.kind == PrintOp::Kind::Text && op.text.contains(part))
                found << op.text;
        return found;
    }

    // Not owned: it points into the factory handed over to s in SetUp.
    RecordingPrinterFactory *recording = nullptr;
    // Carries results from one run to the next within a test; fatto_normale is the flag checked
    // here, true after a department document was built and still false when none was.
    SendingState state;
    DocumentInput in;
};

TEST_F(OrderDocumentTest, DepartmentLinePositionsFontsAndTotals)
{
    testa(2024, 1);
    Riga r;
    r.articoli = 555;
    r.descrizione = QStringLiteral("OLIO");
    r.unitam = QStringLiteral("CT");
    r.quantita = 3;
    r.imballo = 12;
    r.prezzo = 10;
    r.totrig = 30;
    r.iva = 22;
    r.note = QStringLiteral("fragile");
    riga(r);
    s.dati.insert(QStringLiteral("unita"), {{QStringLiteral("codice"), QStringLiteral("CT")},
                                            {QStringLiteral("descrizione"), QStringLiteral("Cartone")}});
    const DocumentResult res = stampa();
    ASSERT_EQ(recording->documents().size(), 1);
    const RecordedDocument &doc = documento();
    // Drawn under a passing name, put in place once whole.
    EXPECT_EQ(doc.pdfFile, ts.local(QStringLiteral("C:\\tarvek\\ORDINE.PDF.part")));
    ASSERT_EQ(doc.pages.size(), 1);
    const RecordedPage &page = doc.pages.first();

    const QList<PrintOp> desc = testi(page, QStringLiteral("OLIO"));
    ASSERT_EQ(desc.size(), 1);
    EXPECT_DOUBLE_EQ(desc[0].x, 95);
    EXPECT_EQ(desc[0].fontName, QStringLiteral("tahoma"));
    EXPECT_EQ(desc[0].fontSize, 8);
    // The description fixes the baseline of the row; the other columns must share it, and the note
    // must sit 10 units lower.
    const double y = desc[0].y;
    // Quantity 3 cartons of 12: 36 pieces; price 10 + 22 % VAT; amount 30 + 6,60.
    for (const auto &[x, t] :
         std::initializer_list<std::pair<double, QString>>{{10, QStringLiteral("555")},
                                                           {260, QStringLiteral("        3")},
                                                           {290, QStringLiteral("Cartone")},
                                                           {330, QStringLiteral("   12,200")},
                                                           {370, QStringLiteral(" 12")},
                                                           {400, QStringLiteral("       36")},
                                                           {450, QStringLiteral("36,60")},
                                                           {490, QStringLiteral(" 22")}}) {
        SCOPED_TRACE(t.toStdString());
        // Numbers are padded on the left, and the blanks are part of the text: quantity, price and
        // pieces are 9 characters wide, pack size and VAT rate 3. The amount 36,60 is expected
        // without padding.
        const QList<PrintOp> ops = testi(page, t);
        ASSERT_FALSE(ops.isEmpty());
        // The last match is used because the same text may also have been drawn earlier on the
        // page, outside this row.
        EXPECT_DOUBLE_EQ(ops.last().x, x);
        EXPECT_DOUBLE_EQ(ops.last().y, y);
    }
    const QList<PrintOp> note = testi(page, QStringLiteral("fragile"));
    ASSERT_EQ(note.size(), 1);
    EXPECT_DOUBLE_EQ(note[0].y, y + 10);
    EXPECT_EQ(note[0].fontSize, 7);

    // The word occurs in both the department's heading and its totals line, hence two matches in
    // drawing order. The totals line shows the amount with VAT, 36,60, not the net 30.
    const QStringList reparto = contenenti(page, QStringLiteral("REPARTO"));
    ASSERT_EQ(reparto.size(), 2);
    EXPECT_EQ(reparto[0], QStringLiteral("****** REPARTO : 40  PASTA **********************"));
    EXPECT_EQ(reparto[1], QStringLiteral(" TOTALI REPARTO :  Colli = 3        Importo 36,60"));
    EXPECT_EQ(
        contenenti(page, QStringLiteral("IMPONIBILE")),
        QStringList(QStringLiteral("IMPONIBILE  = 30,00 IMPOSTA  = 6,60 TOTALE  = 36,60 TOTALE COLLI =  3")));
    EXPECT_EQ(testi(page, QStringLiteral("NOTA DUE")).size(), 1);
    EXPECT_EQ(contenenti(page, QStringLiteral("Pagina Nr.")),
              QStringList(QStringLiteral("Data di consegna: 06/03/2024              Pagina Nr. 1")));
    // The header writes the colon directly after the word, while the footer has a blank before it,
    // so this search finds the header alone.
    EXPECT_EQ(contenenti(page, QStringLiteral("Cliente:")),
              QStringList(QStringLiteral("Cliente: 001234 Ag. AGENTE1")));
    EXPECT_TRUE(state.fatto_normale);
    EXPECT_TRUE(res.leftOut.isEmpty());
}

TEST_F(OrderDocumentTest, UnknownUnitPrintsItsOwnCode)
{
    testa(2024, 1);
    Riga r;
    r.unitam = QStringLiteral("PL");
    riga(r);
    r.bns = 2;
    r.unitam = QStringLiteral("ZZ");
    riga(r);
    r.bns = 3;
    r.unitam = QStringLiteral("PL");
    riga(r);
    stampa();
    const RecordedPage &page = documento().pages.first();
    // Both PL lines print the description, yet the table ends with a single PL row. The unknown ZZ
    // prints as its code and leaves no row behind, so an unrecognised unit is not added to the
    // table.
    EXPECT_EQ(testi(page, QStringLiteral("Platò")).size(), 2);
    EXPECT_EQ(testi(page, QStringLiteral("ZZ")).size(), 1);
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT count(*) FROM unita WHERE codice = 'PL'")).toInt(), 1);
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT count(*) FROM unita WHERE codice = 'ZZ'")).toInt(), 0);
}

TEST_F(OrderDocumentTest, FrozenUnderMinimumAndPromotionLinesAreListedAndNotMarked)
{
    testa(2024, 1);
    testa(2024, 2);
    righe(2);
    // Order 1 now has two ordinary lines, and this third one is frozen with 14 cartons, one below
    // the minimum of 15. The same Riga is then reused for order 2, so fields not set again keep
    // their earlier values.
    Riga r;
    r.bns = 3;
    r.articoli = 77;
    r.tipart = QStringLiteral("0");
    r.quantita = 14;
    riga(r);
    r.numero = 2; // an order made only of a promotion line
    r.bns = 1;
    r.articoli = 88;
    r.tipart = QStringLiteral("1");
    r.quantita = 1;
    riga(r);
    articolo(88, {{QStringLiteral("tipart"), QStringLiteral("1")},
                  {QStringLiteral("tipoff"), QStringLiteral("L")}});
    // The blanks around the code are deliberate test data: the promotion must be recognised for
    // article 88 although the stored text is padded.
    s.dati.insert(QStringLiteral("locmo"), {{QStringLiteral("articoli"), QStringLiteral(" 88 ")}});

    const DocumentResult res = stampa();
    // Keys are year, order and line. The set joins both reasons for leaving a line out, while
    // inPromozione below holds just the promotion line, so the two sets must not be treated as the
    // same.
    EXPECT_EQ(res.leftOut, (QSet<LineKey>{{2024, 1, 3}, {2024, 2, 1}}));
    EXPECT_EQ(stato.filter(QStringLiteral("Riga non stampata")).size(), 2);
    EXPECT_TRUE(stato.contains(QStringLiteral(
        "Riga non stampata: ordine 1/2024 articolo 77 ARTICOLO (surgelati sotto il minimo di 15 colli)")));

    EXPECT_EQ(res.inPromozione, (QSet<LineKey>{{2024, 2, 1}}));
    // The cartons of the two lines printed, not of the 14 and the 1 left out.
    ASSERT_FALSE(documento().pages.isEmpty());
    const QStringList totali = contenenti(documento().pages.last(), QStringLiteral("TOTALE COLLI"));
    ASSERT_EQ(totali.size(), 1);
    EXPECT_TRUE(totali.first().endsWith(QStringLiteral("TOTALE COLLI =  2"))) << totali.first().toStdString();

    segnoTrasmessi(s.dati, SentOrders::from(res.selection, Documento::Reparti, res.leftOut));
    EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("I"));
    EXPECT_EQ(righeInviate(2024, 1), 2);
    EXPECT_EQ(leggiTesta(2024, 2).value(0).toString(), QStringLiteral("I"));
    EXPECT_EQ(righeInviate(2024, 2), 0);
}

TEST_F(OrderDocumentTest, TotalsNeverRunPastThePageAndFootersTellTheRealPages)
{
    // Enough lines that the last one ends just above the page end: the totals go to a new page.
    testa(2024, 1);
    int n = 1;
    // Grows the order one line at a time until a second page appears. The first such n is the
    // tightest case: n - 1 lines still fitted on one page with their totals. The loop has no other
    // exit, so it relies on the document eventually overflowing.
    for (;; ++n) {
        // Lines are numbered from 1 again on each pass, so the previous ones must go first. The
        // recording is emptied too, leaving just the latest attempt.
        s.dati.execScript(QStringLiteral("DELETE FROM movimenti"));
        righe(n);
        recording->log()->documents.clear();
        stampa();
        if (documento().pages.size() > 1)
            break;
    }
    const RecordedDocument &doc = documento();
    for (const RecordedPage &page : doc.pages) {
        for (const PrintOp &op : page.ops) {
            if (op.kind == PrintOp::Kind::Text) {
                // The bound is strict: a text placed exactly at pageFull already counts as past
                // the page.
                EXPECT_LT(op.y, pageFull) << op.text.toStdString();
            }
        }
    }

    // The goods-type document: a page per goods type, each with "Pagina  n di m".
    s.dati.execScript(QStringLiteral("DELETE FROM movimenti"));
    righe(2, QStringLiteral("0"));
    righe(2, QStringLiteral("1"), 10);
    righe(2, QStringLiteral("2"), 20);
    stampa(DocumentKind::GoodsType);
    ASSERT_EQ(documento().pages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const RecordedPage &page = documento().pages[i];
        EXPECT_EQ(contenenti(page, QStringLiteral("Pagina")),
                  QStringList(QStringLiteral("Pagina   %1  di  3 ").arg(i + 1)));
        const QList<PrintOp> footer = testi(page, QStringLiteral("Pagina   %1  di  3 ").arg(i + 1));
        EXPECT_DOUBLE_EQ(footer.first().y, 645);
        EXPECT_EQ(footer.first().fontSize, 8);
    }
    // Pages follow the goods type: "0" comes first as SURGELATI and "2" last as SECCHI.
    EXPECT_EQ(testi(documento().pages[0], QStringLiteral("SURGELATI")).size(), 1);
    EXPECT_EQ(testi(documento().pages[2], QStringLiteral("SECCHI")).size(), 1);
}

TEST_F(OrderDocumentTest, GoodsTypePageFullBreakKeepsCountsConsistent)
{
    testa(2024, 1);
    // All lines share one goods type, so here a new page can come only from running out of room,
    // not from a change of type.
    righe(60);
    stampa(DocumentKind::GoodsType);
    const QList<RecordedPage> &pages = documento().pages;
    ASSERT_GE(pages.size(), 2);
    const int total = pages.size();
    // Each footer, the first page's included, must state the final page count. The total therefore
    // has to be known before the first footer is complete, and a break in the middle of a type
    // must be counted like any other.
    for (int i = 0; i < total; ++i)
        EXPECT_EQ(contenenti(pages[i], QStringLiteral("Pagina")),
                  QStringList(QStringLiteral("Pagina   %1  di  %2 ").arg(i + 1).arg(total)));
    // A continuation page carries the grey band, not the page header.
    EXPECT_TRUE(testi(pages[1], QStringLiteral("Ordine")).isEmpty());
    EXPECT_DOUBLE_EQ(testi(pages[1], QStringLiteral("Descrizione")).first().y, 13);
}

TEST_F(OrderDocumentTest, NoChosenLineNoDocument)
{
    // Nothing was inserted, so the selection is empty. The run must still report its start and
    // then the reason for stopping, as the last two messages.
    const DocumentResult res = stampa();
    EXPECT_FALSE(res.written);
    EXPECT_TRUE(recording->documents().isEmpty());
    EXPECT_EQ(
        stato.mid(stato.size() - 2),
        (QStringList{QStringLiteral("INIZIO ELABORAZIONI ORDINI  "),
                     QStringLiteral("Elaborazione interrotta, nessun file creato. Nessuna riga da inviare: "
                                    "nessun ordine in stato \"I\" scelto per l'invio")}));
}

// Every chosen line left out of the document (frozen goods under the minimum, a promotion line): no
// document is built, the clerk reads why, once for each reason.
TEST_F(OrderDocumentTest, ADocumentThatWouldCarryNoLineIsNotBuilt)
{
    testa(2024, 1);
    Riga r;
    r.tipart = QStringLiteral("0");
    // Two frozen lines of 7 cartons make 14, so the minimum of 15 is missed whether lines are
    // counted singly or together. The third line keeps the 7 but changes goods type, and is left
    // out for the promotion alone.
    r.quantita = 7;
    riga(r);
    r.bns = 2;
    riga(r);
    r.bns = 3;
    r.articoli = 88;
    r.tipart = QStringLiteral("1");
    riga(r);
    articolo(88, {{QStringLiteral("tipart"), QStringLiteral("1")}});
    s.dati.insert(QStringLiteral("locmo"), {{QStringLiteral("articoli"), QStringLiteral("88")}});

    const DocumentResult res = stampa();
    EXPECT_FALSE(res.written);
    EXPECT_TRUE(recording->documents().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(res.localFile));
    // An interrupted run must leave the flag unset, otherwise the department document would pass
    // for done.
    EXPECT_FALSE(state.fatto_normale);
    // Two lines fail for the same reason, yet it is named once; the distinct reasons are joined
    // with a semicolon.
    EXPECT_EQ(stato.last(),
              QStringLiteral("Elaborazione interrotta, nessun file creato. Nessuna delle righe scelte "
                             "va nel documento: surgelati sotto il minimo di 15 colli; articolo in "
                             "promozione"));
    EXPECT_TRUE(stato.filter(QStringLiteral("pronto per essere inviato")).isEmpty());
}

// Both documents' header and footer name the site of a site's order and the shop of its own order
// (a shop without a row of its own in the sites), with the site's own code, else the shop's.
TEST_F(OrderDocumentTest, HeaderAndFooterNameTheSiteOfASitesOrderAndTheShopOfItsOwn)
{
    s.dati.insert(QStringLiteral("sedi"), {{QStringLiteral("codcliente"), 1},
                                           {QStringLiteral("codsede"), 3},
                                           {QStringLiteral("dscsede"), QStringLiteral("FILIALE")},
                                           {QStringLiteral("codfat"), 4567}});
    // One order owner with what its document must show: sede 0 is the shop itself, printed with
    // the code 1234 from s, and sede 3 is the inserted site, printed with its codfat 4567.
    struct Caso
    {
        qint16 sede;
        const char *nome;
        const char *cliente;
    };
    for (const Caso &c : {Caso{0, "SUPERMERCATO ROSSI", "Cliente: 001234 Ag. AGENTE1"},
                          Caso{3, "FILIALE", "Cliente: 004567 Ag. AGENTE1"}}) {
        // Both cases reuse order 1 of 2024, so the former order and its lines are removed before
        // inserting it for the next owner.
        s.dati.exec(QStringLiteral("DELETE FROM testa"));
        s.dati.exec(QStringLiteral("DELETE FROM movimenti"));
        testa(2024, 1, c.sede);
        // Two goods types: the department document prints its footer where the first one ends.
        righe(1);
        righe(1, QStringLiteral("2"), 2);
        // The document prints names in this fixed form of width 35, and testi compares exactly, so
        // the expected name must go through the same function.
        const QString nome = vb::fixed(QString::fromLatin1(c.nome), 35);
        for (DocumentKind kind : {DocumentKind::Department, DocumentKind::GoodsType}) {
            SCOPED_TRACE(std::string(c.nome) + (kind == DocumentKind::Department ? ", reparti" : ", tipi"));
            stampa(kind);
            ASSERT_FALSE(recording->documents().isEmpty());
            const RecordedPage &page = documento().pages.first();
            EXPECT_EQ(contenenti(page, QStringLiteral("Cliente:")),
                      QStringList(QString::fromLatin1(c.cliente)));
            // The header holds the name as a text of its own. The footer puts it behind "Cliente :
            // " in one string, so it does not count here and is checked separately below.
            EXPECT_EQ(testi(page, nome).size(), 1);
            EXPECT_EQ(contenenti(page, QStringLiteral("Cliente : ")),
                      QStringList(QStringLiteral("Cliente : ") + nome));
        }
    }
}

TEST_F(OrderDocumentTest, HeaderKeepsTheShopsCodeAndChoosesTheFirm)
{
    s.dati.insert(QStringLiteral("sedi"), {{QStringLiteral("codcliente"), 1},
                                           {QStringLiteral("codsede"), 3},
                                           {QStringLiteral("dscsede"), QStringLiteral("FILIALE")},
                                           {QStringLiteral("citta"), QStringLiteral("ALBA")},
                                           {QStringLiteral("codfat"), 4567}});
    testa(2024, 1, 3);
    righe(1);
    stampa(DocumentKind::GoodsType);
    const RecordedPage &page = documento().pages.first();
    EXPECT_EQ(contenenti(page, QStringLiteral("Cliente:")),
              QStringList(QStringLiteral("Cliente: 004567 Ag. AGENTE1")));
    // The site's code 4567 belongs to the printed header only. The shared value in s must survive
    // the run, or later work would use the site's code as the shop's.
    EXPECT_EQ(s.codice_cedi, 1234);
    EXPECT_EQ(testi(page, QStringLiteral("tarvek SRL")).size(), 1);
    EXPECT_EQ(testi(page, vb::fixed(QStringLiteral("FILIALE"), 35)).size(), 1);
    EXPECT_EQ(testi(page, QStringLiteral("10100 ALBA TO")).size(), 1);
    EXPECT_EQ(testi(page, QStringLiteral("FRESCHI")).size(), 1);
    const QList<PrintOp> heading = testi(page, QStringLiteral("Quantità"));
    ASSERT_EQ(heading.size(), 1);
    EXPECT_DOUBLE_EQ(heading[0].x, 400);
    EXPECT_DOUBLE_EQ(heading[0].y, 100);
    EXPECT_TRUE(heading[0].bold);

    // The distributor text on the customer row decides which firm heads the page, so changing it
    // and printing again must change the name without touching the order.
    s.dati.exec(QStringLiteral("UPDATE clienti SET distri = 'FOMIRA 2'"));
    stampa(DocumentKind::GoodsType);
    EXPECT_EQ(testi(documento().pages.first(), QStringLiteral("FOMIRA DISTRIBUZIONE SRL  ")).size(), 1);
}

// Long descriptions, the fruit pages' codes and the firms' names end before the next column.
TEST_F(OrderDocumentTest, TextsStayInTheirColumns)
{
    // Two boxes overlap when they cross on both axes. The comparisons are strict, so a text ending
    // at 95 may touch one starting at 95. Identity is tested by address, so op must be an element
    // of this page's own ops, not a copy; blank texts are ignored.
    const auto sovrapposti = [](const RecordedPage &page, const PrintOp &op) {
        QStringList altri;
        for (const PrintOp &o : page.ops)
            if (o.kind == PrintOp::Kind::Text && &o != &op && !o.text.trimmed().isEmpty() && o.x < op.x2 &&
                op.x < o.x2 && o.y < op.y2 && op.y < o.y2)
                altri << o.text;
        return altri;
    };
    const QString lunga = QStringLiteral("W").repeated(50);
    testa(2024, 1);
    Riga r;
    r.articoli = 123456;
    r.descrizione = lunga;
    r.quantita = 999;
    r.tipart = QStringLiteral("O");
    // 5 + 250 = 255 characters, far wider than the page, so the note has to be cut or broken to
    // stay inside the limits below.
    const QString nota = QStringLiteral("NOTA ") + QStringLiteral("X").repeated(250);
    r.note = nota;
    riga(r);
    for (const char *distributore : {"AGENTE1", "FOMIRA 2", "AGENTE DI ZONA CON UN NOME MOLTO LUNGO"}) {
        s.dati.exec(QStringLiteral("UPDATE clienti SET distri = ?"), {QString::fromLatin1(distributore)});
        for (DocumentKind kind : {DocumentKind::Department, DocumentKind::GoodsType}) {
            SCOPED_TRACE(std::string(distributore) +
                         (kind == DocumentKind::Department ? " reparti" : " tipi"));
            stampa(kind);
            const RecordedPage &page = documento().pages.first();
            // Pointers into page.ops, as sovrapposti needs the original elements. They are used up
            // before the next stampa records another document.
            QList<const PrintOp *> controllati;
            for (const PrintOp &op : page.ops)
                if (op.kind == PrintOp::Kind::Text &&
                    (lunga.startsWith(op.text) || op.text == QStringLiteral("123456") || op.underline ||
                     op.text.startsWith(QStringLiteral("Cliente: ")) ||
                     op.text.startsWith(QStringLiteral("NOTA "))))
                    controllati << &op;
            // Guards against an empty check: if a change of wording made the filter select too
            // little, the loop below would pass without testing anything.
            ASSERT_GE(controllati.size(), 5);
            for (const PrintOp *op : std::as_const(controllati)) {
                EXPECT_TRUE(sovrapposti(page, *op).isEmpty())
                    << op->text.toStdString() << " / " << sovrapposti(page, *op).join(u'|').toStdString();
                // Nothing runs off the page or into the grey "Ordine" box.
                EXPECT_LE(op->x2, 510) << op->text.toStdString();
                if (op->y < 70) {
                    EXPECT_LE(op->x2, 390) << op->text.toStdString();
                }
            }
        }
    }
}

TEST(SendingPaths, SplitPath)
{
    // One path and its five expected parts. Backslashes are doubled by C++ escaping, so the third
    // case is really \\srv\share\a.b.txt.
    struct Case
    {
        const char *full, *drive, *path, *filename, *file, *extension;
    } cases[] = {
        {"c:\\tarvek\\Ordine", "c:", "c:\\tarvek", "Ordine", "Ordine", ""},
        {"C:\\", "C:", "C:\\", "", "", ""},
        {"\\\\srv\\share\\a.b.txt", "\\\\srv", "\\\\srv\\share", "a.b.txt", "a.b", "txt"},
        {"\\\\srv\\share", "\\\\srv", "\\\\srv", "share", "share", ""},
        {"\\\\srv", "\\\\srv", "", "", "", ""},
        {"C:x.pdf", "kept", "C", "x.pdf", "x", "pdf"},
        {"x.pdf", "kept", "", "x.pdf", "x", "pdf"},
        {"ordine", "kept", "", "ordine", "ordine", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.full);
        // Prefilled parts show which outputs are left alone. Without a drive followed by a
        // backslash, or a server name, the drive keeps its old value, while the other four are
        // overwritten, if need be with an empty string. So "C:x.pdf" leaves the drive as it was
        // and gives the path "C".
        SplitPathParts parts{QStringLiteral("kept"), QStringLiteral("kept"), QStringLiteral("kept"),
                             QStringLiteral("kept"), QStringLiteral("kept")};
        splitPath(QString::fromLatin1(c.full), parts);
        EXPECT_EQ(parts.drive, QLatin1String(c.drive));
        EXPECT_EQ(parts.path, QLatin1String(c.path));
        EXPECT_EQ(parts.filename, QLatin1String(c.filename));
        EXPECT_EQ(parts.file, QLatin1String(c.file));
        EXPECT_EQ(parts.extension, QLatin1String(c.extension));
    }
}

TEST(SendingStatus, LinesAreTimeStamped)
{
    // The time is passed in, which makes the result predictable. The first entry gets no line
    // break before it; later ones are joined with CR LF, and hours, minutes and seconds are padded
    // to two digits.
    QString box = aggiungiStato(QString(), QStringLiteral("uno"), QTime(9, 5, 7));
    EXPECT_EQ(box, QStringLiteral("09:05:07: uno"));
    box = aggiungiStato(box, QStringLiteral("due"), QTime(10, 0, 0));
    EXPECT_EQ(box, QStringLiteral("09:05:07: uno\r\n10:00:00: due"));
}

// --- Real PDF ---------------------------------------------------------------------------------

class OrderPdfTest : public SendingTest
{
protected:
    static DocumentInput ingresso()
    {
        DocumentInput in;
        in.dataw = QStringLiteral("05/03/2024");
        in.datcow = QStringLiteral("06/03/2024");
        in.annow = QStringLiteral("2024");
        in.rigaw = QStringLiteral("CONSEGNA AL MATTINO");
        return in;
    }
};

TEST_F(OrderPdfTest, DocumentIsWrittenAndReadsBack)
{
    testa(2024, 1);
    Riga r;
    r.descrizione = QStringLiteral("PASSATA DI POMODORO");
    r.codgru = 12;
    r.desgru = QStringLiteral("CONSERVE");
    riga(r);
    // An old document must not pass for this run's.
    ts.scriviFile(QStringLiteral("C:\\tarvek\\ORDINE.PDF"), "vecchio");
    SendingState state;
    const DocumentInput in = ingresso();
    QStringList lines;
    // A successful run must replace the old file. The text read back below could not come from
    // "vecchio", so the checks also prove that the content is new.
    const DocumentResult res =
        unico(s, state, DocumentKind::Department, in, [&](const QString &l) { lines << l; });
    ASSERT_TRUE(res.written);
    EXPECT_TRUE(lines.contains(QStringLiteral("File creato   e pronto per essere inviato ...")));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), res.localFile, QStringLiteral("-")});
    // Also returns false when the program could not be started, so a missing pdftotext fails here
    // rather than as missing text further on.
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    const QStringList order = {QStringLiteral("Ordine"),
                               QStringLiteral("Numero Ordine 1"),
                               QStringLiteral("REPARTO : 12 CONSERVE"),
                               QStringLiteral("PASSATA DI POMODORO"),
                               QStringLiteral("TOTALI REPARTO"),
                               QStringLiteral("IMPONIBILE"),
                               QStringLiteral("CONSEGNA AL MATTINO")};
    qsizetype at = 0;
    // Checks order as well as presence: each search starts where the previous text was found. A
    // missing text gives -1, and max then keeps the old position, so the remaining texts are still
    // checked from there.
    for (const QString &t : order) {
        const qsizetype found = text.indexOf(t, at);
        EXPECT_GE(found, 0) << t.toStdString() << "\n" << text.toStdString();
        at = std::max(at, found);
    }
}

TEST_F(OrderPdfTest, AFileThatCannotBeWrittenIsAMessage)
{
    testa(2024, 1);
    riga({});
    // A folder in the place of the file: neither removable as a file nor writable.
    QDir().mkpath(ts.local(QStringLiteral("C:\\tarvek\\ORDINE.PDF")) + QStringLiteral("/x"));
    SendingState state;
    DocumentInput in;
    in.annow = QStringLiteral("2024");
    const DocumentResult res = unico(s, state, DocumentKind::GoodsType, in, [](const QString &) {});
    EXPECT_FALSE(res.written);
    // The failure must reach the user exactly once, as one shown message, besides written being
    // false.
    EXPECT_EQ(ts.shown().size(), 1);
}

// The first page of a department document, drawn as an image and compared with the page kept in
// tests/fixtures/sending (looked at by eye when it was made: header, department, lines, totals).
// TARVEK_UPDATE_FIXTURES=1 writes the fixture anew.
TEST_F(OrderPdfTest, RenderedPageMatchesTheFixture)
{
    testa(2024, 1);
    Riga r;
    r.codgru = 12;
    r.desgru = QStringLiteral("CONSERVE");
    const char *articoli[] = {"PASSATA DI POMODORO", "PELATI INTERI", "TONNO ALL'OLIO"};
    // Gives quantities 2, 3 and 4 at 1,25, 2,50 and 3,75, so the line amounts are 2,50, 7,50 and
    // 15,00: 25,00 net and 9 cartons. Changing any of these values changes the page and calls for
    // a new fixture image.
    for (int i = 0; i < 3; ++i) {
        r.bns = i + 1;
        r.articoli = 100 + i;
        r.descrizione = QString::fromLatin1(articoli[i]);
        r.quantita = i + 2;
        r.prezzo = 1.25 * (i + 1);
        r.totrig = r.quantita * r.prezzo;
        riga(r);
    }
    SendingState state;
    DocumentInput in = ingresso();
    // As the window fills it at load.
    in.totcolliw = totaliScelti(s.dati).colliTesto();
    const DocumentResult res = unico(s, state, DocumentKind::Department, in, [](const QString &) {});
    ASSERT_TRUE(res.written);

    QProcess p;
    const QString base = ts.root() + QStringLiteral("/pagina");
    // Renders page 1 alone, in grey at 60 dots per inch. With -singlefile the tool adds no page
    // number, so the result is exactly base plus ".png". Resolution and grey mode must match those
    // the fixture was made with.
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-gray"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
             QStringLiteral("1"), res.localFile, base});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    const QImage pagina = QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(pagina.isNull());

    const QString fixture = testpaths::fixture(QStringLiteral("sending/ordine_reparto_pagina1.png"));
    // In update mode the test goes on after saving and compares the page with the image just
    // written, so such a run says nothing about whether the page is right.
    if (qEnvironmentVariableIsSet("TARVEK_UPDATE_FIXTURES")) {
        QDir().mkpath(QFileInfo(fixture).absolutePath());
        ASSERT_TRUE(pagina.save(fixture));
    }
    // An absent or unreadable fixture gives a null image of size 0 x 0, and the size check then
    // stops the test before any scan line is read.
    const QImage atteso = QImage(fixture).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_EQ(pagina.size(), atteso.size());
    qint64 diversi = 0, inchiostro = 0;
    for (int y = 0; y < pagina.height(); ++y) {
        const uchar *a = pagina.constScanLine(y);
        const uchar *b = atteso.constScanLine(y);
        for (int x = 0; x < pagina.width(); ++x) {
            // Grayscale8 has one byte per pixel, 0 being black. Only differences above 96 levels
            // count, which lets slight changes in the smoothing of letter edges pass; ink means
            // darker than the middle of the scale.
            diversi += std::abs(int(a[x]) - int(b[x])) > 96;
            inchiostro += a[x] < 128;
        }
    }
    const qint64 pixel = qint64(pagina.width()) * pagina.height();
    // On a page of 350,000 pixels this asks for more than 1,750 dark ones and, on the next line,
    // fewer than 700 that differ. The ink check is needed because two blank images would match
    // perfectly.
    EXPECT_GT(inchiostro, pixel / 200) << "the page is blank";
    EXPECT_LT(diversi, pixel / 500) << diversi << " of " << pixel << " pixels differ";
}

// A document cut by a full disk is no document: not reported written, not left under its name
// nor under a passing one, and the message names the file and the cause.
TEST_F(OrderPdfTest, ADocumentCutByAFullDiskIsNotWritten)
{
    testa(2024, 1);
    // Enough lines to make the file clearly larger than the 2000 bytes taken off the limit later.
    for (int i = 1; i <= 120; ++i) {
        Riga r;
        r.bns = i;
        r.descrizione = QStringLiteral("ARTICOLO NUMERO %1").arg(i);
        riga(r);
    }
    SendingState state;
    const DocumentInput in = ingresso();
    // A complete run first, to learn the full size and the final path. The file is then removed so
    // that anything found after the second run comes from that run.
    const DocumentResult whole = unico(s, state, DocumentKind::Department, in, [](const QString &) {});
    ASSERT_TRUE(whole.written);
    const qint64 size = QFileInfo(whole.localFile).size();
    QFile::remove(whole.localFile);

    DocumentResult cut;
    {
        // The limit falls 2000 bytes short of the full size, so writing starts normally and fails
        // near the end, the case where a cut file most resembles a whole one. The inner block ends
        // the limit's life before the checks run.
        const FileSizeLimit fullDisk(size - 2000);
        cut = unico(s, state, DocumentKind::Department, in, [](const QString &) {});
    }
    EXPECT_FALSE(cut.written);
    // The pattern also matches a passing name such as ORDINE.PDF.part, and hidden files are
    // included, so no remainder of the cut document can go unnoticed.
    EXPECT_TRUE(QDir(ts.local(QStringLiteral("C:\\tarvek")))
                    .entryList({QStringLiteral("*ORDINE*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
    // One message in total, which also shows that the complete run before it displayed none.
    ASSERT_EQ(ts.shown().size(), 1);
    EXPECT_TRUE(ts.shown().first().contains(QDir::toNativeSeparators(whole.localFile)) &&
                ts.shown().first().contains(QStringLiteral("disco pieno")))
        << ts.shown().first().toStdString();
}
