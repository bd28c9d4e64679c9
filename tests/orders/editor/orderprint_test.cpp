/*
 * Checks the printed order by sending rows through stampa2 to a recording printer and reading back
 * the operations it kept. Small helpers build a row, a header and a print run, and testi reduces
 * the result to the text operations of each page. On the pages checked here the first five texts
 * are the header, so rows start at index 5, and the last page ends with two total lines. The
 * session tests go through stampaOrdine, which also picks the printer and reads the price changes
 * from the database.
 */
#include "orders/orders_fixture.h"

#include "orders/editor/orderprint.h"
#include "platform/print/recordingprinter.h"

using namespace orders;

namespace {

// The total is given by the caller and not worked out from price and quantity, so a test can
// choose amounts that show one formatting or rounding case. Pieces stay at 12 whatever packs are
// passed.
LineRow rigaStampata(qint32 articoli, double totale, QVariant colli = 2, double prezzo = 1.5, qint32 iva = 10)
{
    LineRow r;
    r.articoli = articoli;
    r.colli = colli;
    r.codiceEan = QStringLiteral("8001234567890");
    r.descrizione = QStringLiteral("ACQUA MINERALE NATURALE 1,5 LT");
    r.um = QStringLiteral("CT");
    r.imb = 6.0;
    r.prezzo = prezzo;
    r.iva = iva;
    r.totale = totale;
    r.pezzi = 12.0;
    return r;
}

// Both names are padded to 35 characters here, as the header test expects them in the printed
// line. dataStampa is ready-made text, while oggi is a date that the print formats itself, as
// 05/03/2024.
IntestazioneStampa intestazione()
{
    IntestazioneStampa h;
    h.codiceCliente = 1;
    h.nomeCliente = QStringLiteral("BOTTEGA").leftJustified(35);
    h.nomeSede = QStringLiteral("NEGOZIO").leftJustified(35);
    h.anno = 2024;
    h.numero = 17;
    h.dataStampa = QStringLiteral("04/03/2024");
    h.oggi = QDate(2024, 3, 5);
    return h;
}

// Text ops of the document, page by page.
QList<QList<PrintOp>> testi(const RecordedDocument &doc)
{
    // A page without text still adds an empty list, so an index here is the same as in doc.pages.
    QList<QList<PrintOp>> pages;
    for (const RecordedPage &p : doc.pages) {
        QList<PrintOp> ops;
        for (const PrintOp &op : p.ops)
            if (op.kind == PrintOp::Kind::Text)
                ops << op;
        pages << ops;
    }
    return pages;
}

RecordedDocument stampa(const std::vector<LineRow> &rows, const VariazionePrezzo &var = {})
{
    RecordingPrinterFactory factory;
    auto printer = factory.create(QStringLiteral("Laser"));
    stampa2(*printer, intestazione(), rows, var);
    // value(0) gives an empty document if nothing was recorded, so the tests fail on their checks
    // and do not read out of range. The printer still exists at this point, so its destruction
    // cannot be what ended the document.
    return factory.documents().value(0);
}

} // namespace

TEST(OrderPrint, PrinterIndexIgnoresCase)
{
    const QStringList installed{"Laser", "Ufficio", "PDFCreator"};
    EXPECT_EQ(indice_stampante(installed, "pdfcreator"), 2);
    EXPECT_EQ(indice_stampante(installed, "UFFICIO"), 1);
    // An unknown name gives 0, the first printer, and so does an empty list: 0 alone does not
    // prove that a printer was found.
    EXPECT_EQ(indice_stampante(installed, "Assente"), 0);
    EXPECT_EQ(indice_stampante({}, "Laser"), 0);
}

TEST(OrderPrint, RowPiecesSitAtTheirPositions)
{
    const QString row = rigaStampa(rigaStampata(12345, 9), QString());
    ASSERT_EQ(row.size(), 117);
    struct Piece
    {
        // Columns counted from 1, both ends included, so {59, 61} is read as mid(58, 3).
        int from, to;
        const char *text;
    };
    const Piece pieces[] = {
        {1, 9, "    12345"},       {11, 40, "ACQUA MINERALE NATURALE 1,5 LT"},
        {44, 56, "8001234567890"}, {59, 61, "  6"},
        {65, 67, " CT"},           {69, 77, "        2"},
        {79, 87, "       12"},     {90, 98, "   1,5000"},
        {102, 112, "       9,00"}, {115, 117, " 10"},
    };
    for (const Piece &p : pieces)
        EXPECT_EQ(row.mid(p.from - 1, p.to - p.from + 1), QString::fromUtf8(p.text)) << p.from;
}

TEST(OrderPrint, RowWidthsCutAndBlank)
{
    LineRow r = rigaStampata(1, 0.5, 0, 1234.5678);
    r.descrizione = QStringLiteral("DESCRIZIONE DI TRENTACINQUE CARATT");
    r.descrizione += QLatin1Char('I');
    const QString row = rigaStampa(r, QString());
    EXPECT_EQ(row.mid(10, 30), r.descrizione.left(30));
    EXPECT_EQ(row.mid(68, 9), QString(9, ' ')); // 0 packs print nothing
    // Cut, not rounded: rounding to three decimals would end in 568.
    EXPECT_EQ(row.mid(89, 9), "1.234,567");     // leftmost 9 of "1.234,5678"
    EXPECT_EQ(row.mid(101, 11), "       0,50");
}

TEST(OrderPrint, PriceChangeMarksTheRow)
{
    // Article 4 has no entry, so the lookup answers nullopt; it must print like the fall of
    // article 3, plain and unmarked.
    const std::map<qint32, double> perc{{1, 12.4}, {2, 100}, {3, -5}, {5, 0.3}};
    const VariazionePrezzo var = [&](qint32 c) -> std::optional<double> {
        auto it = perc.find(c);
        return it == perc.end() ? std::nullopt : std::optional<double>(it->second);
    };
    const auto doc = stampa(
        {rigaStampata(1, 9), rigaStampata(2, 9), rigaStampata(3, 9), rigaStampata(4, 9), rigaStampata(5, 9)},
        var);
    const auto ops = testi(doc).value(0);
    // Title, customer, blanks, order line, column header, then the rows.
    ASSERT_GE(ops.size(), 10);
    struct Case
    {
        bool bold;
        // Column, from 1, where the amount starts. The mark goes in at column 101 and pushes the
        // amount right by its own length: 102 without a mark, 104 after "12", 105 after "100".
        int amountAt;
        QString mark;
    };
    // A rise below one half prints bold although its mark prints nothing.
    const Case cases[] = {
        {true, 104, "12"}, {true, 105, "100"}, {false, 102, ""}, {false, 102, ""}, {true, 102, ""}};
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const PrintOp &op = ops.at(5 + i);
        EXPECT_EQ(op.bold, cases[i].bold) << i;
        EXPECT_EQ(op.fontSize, 8);
        EXPECT_EQ(op.fontName.toLower(), "courier new");
        EXPECT_EQ(op.text.mid(cases[i].amountAt - 1, 11), "       9,00") << i;
        // An empty mark compares no characters here, so for those rows it is the amount still at
        // column 102 that shows nothing was put in.
        EXPECT_EQ(op.text.mid(100, cases[i].mark.size()), cases[i].mark) << i;
    }
}

TEST(OrderPrint, PageHeaderTexts)
{
    const auto ops = testi(stampa({rigaStampata(1, 1)})).value(0);
    ASSERT_GE(ops.size(), 5);
    EXPECT_EQ(ops[0].text, "                    ***   STAMPA ORDINE   ***");
    EXPECT_EQ(ops[0].fontSize, 16);
    EXPECT_EQ(ops[1].text, "Cliente:--1--" + QString("BOTTEGA").leftJustified(35) + " " +
                               QString("NEGOZIO").leftJustified(35));
    EXPECT_EQ(ops[1].fontSize, 12);
    EXPECT_EQ(ops[2].text, "       ");
    EXPECT_EQ(ops[3].text, "        Ordine numero 17 Anno 2024 del 04/03/2024        Richiesta il 05/03/2024"
                           "         Pag. 1");
    EXPECT_EQ(ops[3].fontSize, 10);
    const QString header = ops[4].text;
    EXPECT_EQ(header.size(), 120);
    EXPECT_TRUE(ops[4].bold);
    // Header words have positions of their own, also from 1: "Descrizione" is at 18 while the text
    // under it starts at 11.
    const std::pair<const char *, int> words[] = {
        {"Codice", 1}, {"Descrizione", 18}, {"Codice Ean", 44}, {"Imb.", 60},     {"U.M.", 66},
        {"Colli", 73}, {"Pezzi", 82},       {"Prezzo", 93},     {"Importo", 105}, {"Iva", 116}};
    for (const auto &[w, at] : words)
        EXPECT_EQ(header.mid(at - 1, int(strlen(w))), w);
}

TEST(OrderPrint, RulesFrameTheHeaderAndTheTotals)
{
    const auto doc = stampa({rigaStampata(1, 1)});
    ASSERT_EQ(doc.pages.size(), 1);
    QList<PrintOp> lines;
    for (const PrintOp &op : doc.pages[0].ops)
        if (op.kind == PrintOp::Kind::Line)
            lines << op;
    ASSERT_EQ(lines.size(), 3);
    for (const PrintOp &l : lines) {
        EXPECT_EQ(l.x, 0);
        EXPECT_EQ(l.x2, 16000);
        EXPECT_EQ(l.y, l.y2);
        EXPECT_EQ(l.color, QColor(Qt::black));
    }
    EXPECT_TRUE(doc.ended);
}

TEST(OrderPrint, SixtyFiveRowsFillAPage)
{
    // The two sizes on either side of the limit. With 65 rows the first page is full and the
    // totals alone move to a second page; with 66 one row goes with them.
    for (int n : {65, 66}) {
        std::vector<LineRow> rows;
        for (int i = 1; i <= n; ++i)
            rows.push_back(rigaStampata(i, 1));
        const auto pages = testi(stampa(rows));
        ASSERT_EQ(pages.size(), 2) << n;
        EXPECT_EQ(pages[0].size(), 5 + 65);
        const QList<PrintOp> &p2 = pages[1];
        // Continuation header: no customer code, two blanks as separators.
        EXPECT_EQ(p2[0].text, "                    ***   STAMPA ORDINE   ***");
        EXPECT_EQ(p2[1].text, "Cliente:  " + QString("BOTTEGA").leftJustified(35) + "  " +
                                  QString("NEGOZIO").leftJustified(35));
        EXPECT_TRUE(p2[3].text.endsWith("Pag. 2"));
        EXPECT_EQ(p2.size(), 5 + (n - 65) + 2) << n; // rows left over and the two totals
        if (n == 66) {
            EXPECT_TRUE(p2[5].text.startsWith("       66 "));
        }
        EXPECT_GT(p2[0].y, 0); // an empty line before the header
    }
}

TEST(OrderPrint, Totals)
{
    struct Case
    {
        std::vector<LineRow> rows;
        QString colli, imponibile, iva, generale;
    };
    // In the second case 10% of 1000 is 100 and 4% of 122,27 is 4,8908, so the tax is 104,89 and
    // the grand total 1122,27 + 104,89 = 1227,16. Formats differ by field: packs fill 11
    // characters from the left and are blank at zero, the taxable amount has thousands points and
    // no zero before the comma, the grand total has no points and no padding zeros.
    const Case cases[] = {
        {{rigaStampata(1, 0.5, 0, 0.5, 0)}, "           ", ",50", "0,00", "0,5"},
        {{rigaStampata(1, 1000, 3, 1, 10), rigaStampata(2, 122.27, 1500, 1, 4)},
         "1.503      ",
         "1.122,27",
         "104,89",
         "1227,16"},
        {{rigaStampata(1, 1234.5, 1, 1, 0)}, "1          ", "1.234,50", "0,00", "1234,5"},
    };
    for (const Case &c : cases) {
        const auto pages = testi(stampa(c.rows));
        const QList<PrintOp> &last = pages.last();
        ASSERT_GE(last.size(), 2);
        EXPECT_EQ(last[last.size() - 2].text, "   Totale Colli = " + c.colli);
        EXPECT_EQ(last.last().text, "   Totale Imponibile = " + c.imponibile + "   Totale Iva = " + c.iva +
                                        "   Totale generale = " + c.generale);
        EXPECT_TRUE(last.last().bold);
        EXPECT_EQ(last.last().fontSize, 10);
    }
}

TEST(OrderPrint, NoRowsPrintsHeaderAndZeroTotals)
{
    const auto pages = testi(stampa({}));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].size(), 5 + 2);
    EXPECT_TRUE(pages[0].last().text.endsWith("Totale generale = 0"));
}

// Adds nothing to OrdersTest. It has its own name because GoogleTest does not accept TEST and
// TEST_F in the same suite.
class OrderPrintSession : public OrdersTest
{
};

TEST_F(OrderPrintSession, ChoosesThePrinterAndReadsVariazioni)
{
    s.dati.insert(QStringLiteral("variazioni"), {{"codart", 7}, {"perc", 12.4}});
    s.codice_cliente = 1;
    s.nome_cliente = QStringLiteral("BOTTEGA");
    s.orderHandOver().makeCurrent(2024, 3, s.data_ordine);
    s.data_stampa = QString(); // an order started with "Nuovo"
    RecordingPrinterFactory factory;
    stampaOrdine(s, factory, QStringLiteral("pdfcreator"), {rigaStampata(7, 9), rigaStampata(8, 9)});
    ASSERT_EQ(factory.documents().size(), 1);
    const RecordedDocument &doc = factory.documents()[0];
    EXPECT_EQ(doc.deviceName, "PDFCreator");
    const auto ops = testi(doc)[0];
    // An empty print date leaves ten blanks, the width of a printed date, so the rest of the line
    // stays in place.
    EXPECT_TRUE(ops[3].text.contains(" del " + QString(10, ' ') + "        Richiesta il 05/03/2024"));
    EXPECT_TRUE(ops[5].bold);
    EXPECT_EQ(ops[5].text.mid(100, 2), "12");
    EXPECT_FALSE(ops[6].bold);
}

TEST(OrderPrintChoice, MissingPrinterTakesTheFirst)
{
    CoreTestSession ts({"Laser", "Ufficio"}, "Ufficio");
    ASSERT_TRUE(ts.creaDatabase());
    RecordingPrinterFactory factory;
    // Not among the installed names, so index 0 is used and the job goes to Laser.
    stampaOrdine(ts.session(), factory, QStringLiteral("PDFCreator"), {});
    stampaOrdine(ts.session(), factory, QStringLiteral("ufficio"), {});
    ASSERT_EQ(factory.documents().size(), 2);
    EXPECT_EQ(factory.documents()[0].deviceName, "Laser");
    EXPECT_EQ(factory.documents()[1].deviceName, "Ufficio");
}
