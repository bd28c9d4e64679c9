#include "spreadsheets/fogli_fixture.h"

#include "orders/linetotal.h"
#include "platform/workbook/office.h"
#include "sending/orderfile.h"
#include "sending/selection.h"

#include <QFileInfo>

namespace {

using foglitest::Foglio;
using foglitest::Riga;

using foglitest::_;
using foglitest::n;
using foglitest::t;

struct Caso
{
    const char *politica;
    std::vector<Foglio> fogli;
    QStringList righe;         // the order's lines, see FogliTest::righe
    std::vector<int> scartate; // sheet rows reported as skipped
    QStringList nonPresenti;
    int lette, scritte;
};

std::vector<Caso> casi()
{
    return {
        // A quantity, B barcode. Rows 4 and 5: a PZ article merges by its own unit rule.
        {"lis06b",
         {{"Ordine",
           {{t("Qta"), t("Ean")},
            {n(3), n(8000000000017)},
            {n(2), t("8000000000024")},
            {n(3), n(8000000000031)},
            {n(2), n(8000000000031)},
            {n(1), n(9999999999999)},
            {n(4), n(8000000000048)},
            {n(2), n(12345678)},
            {n(1), t("abc")}}}},
         {"101 CT 5 30 60.00 8000000000017", "102 PZ 5 5 10.00 8000000000031",
          "103 PZ 2 2 3.00 0000012345678"},
         {1, 6, 7, 9},
         {"9999999999999"},
         9,
         5},
        // C address, D name, J code, K barcode, N pieces.
        {"velnor",
         {{"Foglio1",
           {{_, _, _, t("Cliente"), _, _, _, _, _, _, _, _, _, t("Pezzi")},
            {_, _, t("VIA ROMA 12345"), t("CLIENTE VELNOR SRL"), _, _, _, _, _, n(101), _, _, _, n(30)},
            {_, _, _, _, _, _, _, _, _, t("102"), _, _, _, n(6)},
            {_, _, _, _, _, _, _, _, _, _, n(8000000000031), _, _, n(6)},
            {_, _, _, _, _, _, _, _, _, n(555), n(8000000000017), _, _, n(1)},
            {_, _, _, _, _, _, _, _, _, _, n(9999999999999), _, _, n(1)}}}},
         {"101 CT 5 30 60.00 8000000000017", "102 PZ 12 12 24.00 8000000000031"},
         {1, 5, 6},
         {"9999999999999"},
         6,
         3},
        // A quantity, B unit word, C barcode; the line's barcode is the article's own.
        {"lis06c",
         {{"Listino",
           {{n(5), t(" PEZZO "), n(12345678)},
            {n(2), t("pezzo"), n(8000000000024)},
            {n(3), _, t("8000000000017")},
            {n(1), _, n(9999999999999)},
            {n(2), t("PEDANA"), n(8000000000031)}}}},
         {"103 PZ 5 5 7.50 0000012345678", "101 CT 5 30 60.00 8000000000017",
          "102 PD 2 2 4.00 8000000000031"},
         {4},
         {},
         5,
         4},
        // Sheet "ordinialim" (not the first): A cartons, C barcode.
        {"lis06e",
         {{"Altro", {{t("niente")}}},
          {"ordinialim",
           {{t("Quantità"), t("Descrizione"), t("Ean")},
            {n(5), t("biscotti"), n(12345678)},
            {n(2), n(8000000000031), _},
            {n(2), _, n(8000000000031)},
            {n(3), _, n(8000000000031)}}}},
         {"103 CT 5 60 90.00 0000012345678", "102 CT 5 30 60.00 8000000000031"},
         {1, 3},
         {"0000000000000"},
         5,
         3},
        // A 9-character code or a barcode, B quantity, C unit word. Row 2's 3 pieces make no whole
        // carton of 101's line: a line of their own.
        {"lis06f",
         {{"Volantino",
           {{t("000000101"), n(2), _},
            {n(8000000000024), n(3), t("PEZZO")},
            {n(102), n(1), _},
            {t("ABCDEFGHI"), n(1), _},
            {n(12345678), n(5), t("PEZZO")}}}},
         {"101 CT 2 12 24.00 8000000000017", "101 PZ 3 3 6.00 8000000000017",
          "103 PZ 5 5 7.50 0000012345678"},
         {3, 4},
         {},
         5,
         3},
        // A supplier's code (shown only), B barcode, E cartons (a text one too).
        {"lis06d",
         {{"Fostrica",
           {{t("XYZ"), n(8000000000031), _, _, n(2)},
            {_, n(9999999999999), _, _, n(1)},
            {n(123), n(12345678), _, _, t(" 2 ")}}}},
         {"102 CT 2 12 24.00 8000000000031", "103 CT 2 24 36.00 0000012345678"},
         {2},
         {"9999999999999"},
         3,
         2},
    };
}

} // namespace

// Each layout's policy on its own small workbook, as .xlsx and as .xls: the lines written, the rows
// skipped and reported, the barcodes for the printed list.
TEST_F(FogliTest, EachPolicyImportsItsLayoutAlsoFromAnXlsOfLibreOffice)
{
    const std::vector<Caso> tutti = casi();
    QStringList xlsx;
    for (const Caso &c : tutti)
        xlsx << workbook(QLatin1String(c.politica) + QStringLiteral(".xlsx"), c.fogli);
    auto office = std::make_shared<Office>();
    QStringList formati = {QStringLiteral("xlsx")};
    QString error;
    QStringList xls;
    for (const QString &file : xlsx)
        xls << QFileInfo(file).path() + QLatin1Char('/') + QFileInfo(file).completeBaseName() +
                   QStringLiteral(".xls");
    // Read back in one start too.
    if (office->convert(xlsx, QStringLiteral("xls:MS Excel 97"), ts.local(QStringLiteral("C:\\tarvek")),
                        &error) &&
        office->readAhead(xls, &error))
        formati << QStringLiteral("xls");
    else
        ADD_FAILURE() << "no .xls: " << error.toStdString();

    for (const QString &formato : formati)
        for (const Caso &c : tutti) {
            SCOPED_TRACE(std::string(c.politica) + "." + formato.toStdString());
            const fogli::Politica *p = fogli::politica(QLatin1String(c.politica));
            ASSERT_TRUE(p);
            fogli::Richiesta r =
                richiesta(ts.local(QStringLiteral("C:\\tarvek\\%1.%2").arg(c.politica, formato)));
            r.office = office;
            const fogli::Esito e = fogli::importa(s.dati, *p, r);
            ASSERT_TRUE(e.scritto()) << e.messaggio.toStdString();
            EXPECT_EQ(righe(e.numero), c.righe);
            std::vector<int> scartate;
            for (const fogli::Scartata &sc : e.scartate)
                scartate.push_back(sc.riga);
            EXPECT_EQ(scartate, c.scartate) << e.resoconto().toStdString();
            EXPECT_EQ(e.nonPresenti, c.nonPresenti);
            EXPECT_EQ(e.lette, c.lette);
            EXPECT_EQ(e.scritte, c.scritte);
            EXPECT_EQ(e.ultimaRiga, c.righe.size());
        }
}

// The client layout keeps the client its rows name on its order, in fields of its own (the name's
// first 45 characters, the address's first 10), and never touches the shop record; the header's
// customer and site are the shop's and the site's, as every header has them.
TEST_F(FogliTest, ClientLayoutKeepsTheCustomerOnTheOrder)
{
    ts.inserisciNegozio({{QStringLiteral("dsccliente"), QStringLiteral("BOTTEGA")},
                         {QStringLiteral("indirizzo"), QStringLiteral("PIAZZA 1")}});
    const QString path = workbook(QStringLiteral("v.xlsx"),
                                  {{"F",
                                    {{_, _, _, _, _, _, _, _, _, _, _, _, _, n(0)},
                                     {_, _, t("VIA ROMA 12345"), t(QString(60, u'N').toLatin1().constData()),
                                      _, _, _, _, _, n(101), _, _, _, n(6)}}}});
    const fogli::Esito e =
        fogli::importa(s.dati, *fogli::politica(QStringLiteral("velnor")), richiesta(path));
    ASSERT_TRUE(e.scritto());
    EXPECT_EQ(e.cliente, QString(45, u'N'));
    const auto testa =
        s.dati.first(QStringLiteral("SELECT dsccliente, dscsede, cliente_nome, cliente_indirizzo "
                                    "FROM testa WHERE anno = 2024 AND numero = ?"),
                     {e.numero});
    ASSERT_TRUE(testa);
    EXPECT_EQ(testa->value(0).toString(), QStringLiteral("BOTTEGA").leftJustified(35));
    EXPECT_EQ(testa->value(1).toString(), QString(35, u' ')); // the shop has no site row here
    EXPECT_EQ(testa->value(2).toString(), QString(45, u'N'));
    EXPECT_EQ(testa->value(3).toString(), QStringLiteral("VIA ROMA 1"));
    const auto negozio =
        s.dati.first(QStringLiteral("SELECT dsccliente, indirizzo FROM clienti WHERE codcliente = 1"));
    EXPECT_EQ(negozio->value(0).toString(), QStringLiteral("BOTTEGA"));
    EXPECT_EQ(negozio->value(1).toString(), QStringLiteral("PIAZZA 1"));
}

namespace {

// Line 3 of order 7: one carton of six of article 101 at 2,00, waiting or already sent.
QVariantMap rigaDel101(bool inviata = false)
{
    return {{QStringLiteral("articoli"), 101},
            {QStringLiteral("unitam"), QStringLiteral("CT")},
            {QStringLiteral("quantita"), 1},
            {QStringLiteral("colli"), 6},
            {QStringLiteral("imballo"), 6},
            {QStringLiteral("prezzo"), 2.0},
            {QStringLiteral("totrig"), 12.0},
            {QStringLiteral("eanrig"), QStringLiteral("8000000000017")},
            {QStringLiteral("bflag3"), inviata ? 1 : 0}};
}

} // namespace

// "Crea nuovo" takes the year's next number; "Aggiunge a ultimo" merges into and continues the
// year's last order, creates order 1 in an empty year, and refuses an order that is not open.
TEST_F(FogliTest, OrderNumberAndLastOrder)
{
    const QString path =
        workbook(QStringLiteral("o.xlsx"), {{"O", {{n(2), n(8000000000017)}, {n(1), n(8000000000031)}}}});
    const fogli::Politica &p = *fogli::politica(QStringLiteral("lis06b"));

    fogli::Esito e = fogli::importa(s.dati, p, richiesta(path, true));
    ASSERT_TRUE(e.scritto());
    EXPECT_TRUE(e.nuovo);
    EXPECT_EQ(e.numero, 1);

    for (int numero : {2, 7})
        testdata::testa(s.dati, 2024, numero, {{QStringLiteral("fl3ts"), QStringLiteral("I")}});
    testdata::riga(s.dati, 2024, 7, 3, rigaDel101());
    e = fogli::importa(s.dati, p, richiesta(path));
    EXPECT_EQ(e.numero, 8);

    s.dati.exec(QStringLiteral("DELETE FROM testa WHERE numero = 8"));
    s.dati.exec(QStringLiteral("DELETE FROM movimenti WHERE bnumer = 8"));
    e = fogli::importa(s.dati, p, richiesta(path, true));
    ASSERT_TRUE(e.scritto());
    EXPECT_FALSE(e.nuovo);
    EXPECT_EQ(e.numero, 7);
    EXPECT_EQ(e.ultimaRiga, 4);
    EXPECT_EQ(righe(7), QStringList({"101 CT 3 18 36.00 8000000000017", "102 PZ 1 1 2.00 8000000000031"}));

    for (const char *stato : {"T", "A"}) {
        s.dati.exec(QStringLiteral("UPDATE testa SET fl3ts = ? WHERE numero = 7"),
                    {QString::fromLatin1(stato)});
        e = fogli::importa(s.dati, p, richiesta(path, true));
        EXPECT_EQ(e.stato, fogli::Esito::Stato::Rifiutato) << stato;
        EXPECT_FALSE(e.messaggio.isEmpty());
        EXPECT_EQ(righe(7).size(), 2) << "nothing added to a sent or cancelled order";
    }
}

// "Aggiunge a ultimo" on an order whose line of the article went already: that line stays as it
// went, and the workbook's pieces go as a new line of their own, which the next sending carries.
TEST_F(FogliTest, PiecesAddedToALineAlreadySentGoAsANewLine)
{
    const QString path = workbook(QStringLiteral("o.xlsx"), {{"O", {{n(2), n(8000000000017)}}}});
    testdata::testa(s.dati, 2024, 7, {{QStringLiteral("fl3ts"), QStringLiteral("I")}});
    testdata::riga(s.dati, 2024, 7, 3, rigaDel101(true));
    const fogli::Esito e =
        fogli::importa(s.dati, *fogli::politica(QStringLiteral("lis06b")), richiesta(path, true));
    ASSERT_TRUE(e.scritto()) << e.messaggio.toStdString();
    EXPECT_EQ(e.numero, 7);
    EXPECT_EQ(e.ultimaRiga, 4);
    EXPECT_EQ(righe(7), QStringList({"101 CT 1 6 12.00 8000000000017", "101 CT 2 12 24.00 8000000000017"}));
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT group_concat(bflag3) FROM movimenti WHERE bnumer = 7"))
                  .toString(),
              QStringLiteral("1,0"));
}

// A row that would take its article's line beyond the order record's five digits is refused and
// names the sum it would make, every digit of it; the line keeps what it had, up to the largest
// quantity itself.
TEST_F(FogliTest, ARowAddedBeyondTheLargestQuantityNamesTheSum)
{
    const struct
    {
        double aggiunta;
        const char *motivo;
    } casi[] = {
        {50000, "quantità 50000 (in tutto 110000) oltre il massimo di una riga (99999)"},
        {999999999999999,
         "quantità 999999999999999 (in tutto 1000000000059999) oltre il massimo di una riga (99999)"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.motivo);
        const QString path = workbook(QStringLiteral("o.xlsx"), {{"O",
                                                                  {{n(60000), n(8000000000017)},
                                                                   {n(c.aggiunta), n(8000000000024)},
                                                                   {n(99999), n(8000000000031)}}}});
        const fogli::Esito e =
            fogli::importa(s.dati, *fogli::politica(QStringLiteral("lis06b")), richiesta(path));
        ASSERT_TRUE(e.scritto()) << e.messaggio.toStdString();
        ASSERT_EQ(e.scartate.size(), 1u) << e.resoconto().toStdString();
        EXPECT_EQ(e.scartate[0].riga, 2);
        EXPECT_EQ(e.scartate[0].motivo.toStdString(), c.motivo);
        EXPECT_EQ(e.scritte, 2);
        const QStringList scritte = righe(e.numero);
        ASSERT_EQ(scritte.size(), 2);
        EXPECT_TRUE(scritte[0].startsWith(QStringLiteral("101 CT 60000 "))) << scritte[0].toStdString();
        EXPECT_TRUE(scritte[1].startsWith(QStringLiteral("102 PZ 99999 "))) << scritte[1].toStdString();
    }
}

// Bad workbooks, a first row under 1, a missing sheet, an import where every row is skipped: a
// message, and no header, no line.
TEST_F(FogliTest, NothingWrittenWithoutLines)
{
    ts.scriviFile(QStringLiteral("C:\\tarvek\\rotto.xlsx"), "not a workbook");
    const QString vuoto =
        workbook(QStringLiteral("vuoto.xlsx"), {{"O", {{t("Qta")}, {n(1), n(9999999999999)}}}});
    const QString buono = workbook(QStringLiteral("buono.xlsx"), {{"O", {{n(1), n(8000000000017)}}}});
    const fogli::Politica &b = *fogli::politica(QStringLiteral("lis06b"));

    fogli::Esito e = fogli::importa(s.dati, b, richiesta(ts.local(QStringLiteral("C:\\tarvek\\rotto.xlsx"))));
    EXPECT_EQ(e.stato, fogli::Esito::Stato::Errore);
    EXPECT_TRUE(e.messaggio.contains(QStringLiteral("rotto.xlsx")));

    fogli::Richiesta zero = richiesta(buono);
    zero.prima = 0;
    EXPECT_EQ(fogli::importa(s.dati, b, zero).stato, fogli::Esito::Stato::Errore);

    e = fogli::importa(s.dati, *fogli::politica(QStringLiteral("lis06e")), richiesta(buono));
    EXPECT_EQ(e.stato, fogli::Esito::Stato::Errore);
    EXPECT_TRUE(e.messaggio.contains(QStringLiteral("ordinialim")));

    e = fogli::importa(s.dati, b, richiesta(vuoto));
    EXPECT_EQ(e.stato, fogli::Esito::Stato::Niente);
    EXPECT_EQ(e.scartate.size(), 2u);

    fogli::Richiesta rovescia = richiesta(buono);
    rovescia.prima = 5;
    rovescia.ultima = 2;
    EXPECT_EQ(fogli::importa(s.dati, b, rovescia).stato, fogli::Esito::Stato::Niente);
    EXPECT_EQ(conta("testa"), 0);
    EXPECT_EQ(conta("movimenti"), 0);
}

// The boxes show the row being written: its own article, 0 when its barcode is unknown.
TEST_F(FogliTest, ShownCodeIsTheCurrentRows)
{
    const QString path =
        workbook(QStringLiteral("m.xlsx"),
                 {{"O", {{n(1), n(9999999999999)}, {n(2), n(8000000000031)}, {n(1), n(9999999999999)}}}});
    fogli::Richiesta r = richiesta(path);
    QStringList mostrate;
    r.mostra = [&](const fogli::RigaMostrata &m) {
        mostrate << QStringLiteral("%1:%2:%3").arg(m.conteggio).arg(m.codice).arg(m.descrizione);
    };
    ASSERT_TRUE(fogli::importa(s.dati, *fogli::politica(QStringLiteral("lis06b")), r).scritto());
    EXPECT_EQ(mostrate, QStringList({"1:0:", "2:102:PASTA", "3:0:"}));
}

// Quantities that are not whole, as a clerk types them in LibreOffice (1.5, "1,5", 0,4, " 2,5 ")
// and a whole 3, in each layout: the fractions are refused and listed with their cell, and the
// order file sends each line's quantity as stored. velnor's pieces of a carton article are judged
// by the cartons their sum makes; an article sold by the piece takes them as they are.
TEST_F(FogliTest, OnlyWholeQuantitiesReachTheOrderFileFromWorkbooksOfLibreOffice)
{
    articolo(104, "OLIO", "CT", 6, 5.00, "8000000000055");
    articolo(105, "RISO", "PZ", 6, 1.00, "8000000000062");
    testdata::ean(s.dati, QStringLiteral("8000000000055"), 104);
    testdata::ean(s.dati, QStringLiteral("8000000000062"), 105);
    const QStringList quantita = {"1.5", "1,5", "0.4", " 2,5 ", "3"};
    const QStringList barcode = {"8000000000017", "8000000000031", "0000012345678", "8000000000055",
                                 "8000000000062"};
    struct Strato
    {
        const char *politica;
        int colonnaQuantita, colonnaBarcode; // from 1
        QString foglio;
    };
    const std::vector<Strato> strati = {
        {"lis06b", 1, 2, QStringLiteral("Foglio1")}, {"lis06c", 1, 3, QStringLiteral("Foglio1")},
        {"lis06d", 5, 2, QStringLiteral("Foglio1")}, {"lis06e", 1, 3, QStringLiteral("ordinialim")},
        {"lis06f", 2, 1, QStringLiteral("Foglio1")}, {"velnor", 14, 11, QStringLiteral("Foglio1")}};
    std::vector<FoglioPiatto> libri;
    QStringList nomi;
    for (const Strato &st : strati) {
        nomi << QLatin1String(st.politica) + QStringLiteral(".fods");
        std::vector<std::vector<QString>> righe;
        const auto riga = [&](const QString &q, const QString &ean) {
            std::vector<QString> r(14);
            r[st.colonnaQuantita - 1] = q;
            r[st.colonnaBarcode - 1] = ean;
            righe.push_back(r);
        };
        for (qsizetype i = 0; i < quantita.size(); ++i)
            riga(quantita[i], barcode[i]);
        if (QLatin1String(st.politica) == u"velnor") {
            riga(QStringLiteral("12"), barcode[0]); // 2 cartons of 6
            riga(QStringLiteral("4"), barcode[1]);  // with the next row: 12 pieces of PZ
            riga(QStringLiteral("8"), barcode[1]);  //
            riga(QStringLiteral("10"), barcode[2]); // 10 pieces of PZ, whatever the pack
            riga(QStringLiteral("9"), barcode[3]);  // 9 pieces of a carton of 6: not whole cartons
        }
        libri.push_back({nullptr, righe, st.foglio});
    }
    // One LibreOffice start for every workbook.
    std::vector<QByteArray> nomiLatin;
    for (const QString &nome : nomi)
        nomiLatin.push_back(nome.toLatin1());
    for (size_t i = 0; i < libri.size(); ++i)
        libri[i].nome = nomiLatin[i].constData();
    salvatiDaLibreOffice(libri);

    for (const Strato &st : strati) {
        const QString nome = QLatin1String(st.politica);
        SCOPED_TRACE(nome.toStdString());
        const bool velnor = nome == u"velnor";
        const fogli::Esito e = fogli::importa(
            s.dati, *fogli::politica(nome),
            richiesta(ts.local(QStringLiteral("C:\\tarvek\\") + nome + QStringLiteral(".xlsx"))));
        ASSERT_TRUE(e.scritto()) << e.messaggio.toStdString() << e.resoconto().toStdString();

        // Rows 1 to 4 are refused by their cell (velnor's row 10: by the cartons its pieces make).
        QStringList scartate;
        for (const fogli::Scartata &sc : e.scartate)
            scartate << QStringLiteral("%1 %2").arg(sc.riga).arg(sc.motivo);
        const QList<int> attese = velnor ? QList<int>{1, 2, 3, 4, 10} : QList<int>{1, 2, 3, 4};
        ASSERT_EQ(scartate.size(), attese.size()) << e.resoconto().toStdString();
        for (qsizetype i = 0; i < attese.size(); ++i) {
            EXPECT_TRUE(scartate[i].startsWith(QStringLiteral("%1 quantità non intera").arg(attese[i])))
                << scartate[i].toStdString();
            if (attese[i] <= 4) {
                EXPECT_TRUE(scartate[i].contains(QStringLiteral("cella ") +
                                                 workbook::cellReference(attese[i], st.colonnaQuantita)))
                    << scartate[i].toStdString();
            }
        }

        // What the order file sends, line by line, as "article quantity".
        s.dati.exec(
            QStringLiteral("UPDATE testa SET sel = 'X', fl3ts = 'I' WHERE anno = 2024 AND numero = ?"),
            {e.numero});
        const sending::Selection scelte = sending::chosenOrders(s.dati, sending::LineOrder::TypeGroup);
        const sending::RecordContext contesto{QDate(2024, 3, 5), 1, e.numero};
        QStringList inviate;
        for (const sending::SelectedLine &l : scelte.lines) {
            if (l.key.numero != e.numero)
                continue;
            const QString ord =
                sending::orderRecord(sending::OrderFileKind::Ord, contesto, l).section(u';', 10, 10);
            const QString xxx =
                sending::orderRecord(sending::OrderFileKind::Xxx, contesto, l).section(u';', 10, 10);
            EXPECT_EQ(ord, xxx) << l.articoli;
            EXPECT_EQ(ord.toDouble(), l.quantita) << "sent as stored: " << l.articoli;
            inviate << QStringLiteral("%1 %2").arg(l.articoli).arg(ord);
        }
        inviate.sort();
        EXPECT_EQ(inviate, velnor ? QStringList({"101 00002", "102 00012", "103 00010", "105 00003"})
                                  : QStringList({"105 00003"}));
        s.dati.exec(QStringLiteral("UPDATE testa SET sel = NULL"));
    }
}

namespace {

// KEFIR is sold by the piece (pack 8, 0,25 a piece), FUSILLI by the carton (pack 12, 2,50 a
// piece); a line of either may stand in another unit (the clerk changed it in the editor).
class UnitaTest : public FogliTest
{
protected:
    void SetUp() override
    {
        FogliTest::SetUp();
        articolo(104, "KEFIR", "PZ", 8, 0.25, "8000000000055");
        articolo(105, "FUSILLI", "CT", 12, 2.50, "8000000000062");
        testdata::ean(s.dati, QStringLiteral("8000000000055"), 104);
        testdata::ean(s.dati, QStringLiteral("8000000000062"), 105);
    }
    // Order 7, still to send, with one line per "article unit quantity".
    void ordine7(const QStringList &righe)
    {
        s.dati.exec(QStringLiteral("DELETE FROM movimenti"));
        s.dati.exec(QStringLiteral("DELETE FROM testa"));
        testdata::testa(s.dati, 2024, 7, {{QStringLiteral("fl3ts"), QStringLiteral("I")}});
        qint32 bns = 0;
        for (const QString &r : righe) {
            const QStringList c = r.split(u' ');
            const qint32 articolo = c[0].toInt();
            const double imballo = articolo == 104 ? 8 : 12;
            const double prezzo = articolo == 104 ? 0.25 : 2.50;
            const double quantita = c[2].toDouble();
            const double colli = orders::pezziCartoni(c[1], quantita, imballo);
            testdata::riga(s.dati, 2024, 7, ++bns,
                           {{QStringLiteral("articoli"), articolo},
                            {QStringLiteral("unitam"), c[1]},
                            {QStringLiteral("quantita"), quantita},
                            {QStringLiteral("colli"), colli},
                            {QStringLiteral("imballo"), imballo},
                            {QStringLiteral("prezzo"), prezzo},
                            {QStringLiteral("totrig"), colli * prezzo},
                            {QStringLiteral("eanrig"), articolo == 104 ? QStringLiteral("8000000000055")
                                                                       : QStringLiteral("8000000000062")}});
        }
    }
    // What the order file sends of order 7, line by line, as "article quantity".
    QStringList inviate()
    {
        s.dati.exec(QStringLiteral("UPDATE testa SET sel = 'X'"));
        const sending::Selection scelte = sending::chosenOrders(s.dati, sending::LineOrder::TypeGroup);
        const sending::RecordContext contesto{QDate(2024, 3, 5), 1, 7};
        QStringList out;
        for (const sending::SelectedLine &l : scelte.lines)
            out << QStringLiteral("%1 %2")
                       .arg(l.articoli)
                       .arg(sending::orderRecord(sending::OrderFileKind::Ord, contesto, l)
                                .section(u';', 10, 10));
        s.dati.exec(QStringLiteral("UPDATE testa SET sel = NULL"));
        return out;
    }
};

} // namespace

// "Aggiunge a ultimo" keeps what each row asks, whatever the unit of its article's line: in the
// same unit it adds; cartons into pieces and pieces into cartons are converted when the pieces
// make a whole quantity of the line's unit; otherwise the row is a line of its own, in its own
// unit. Every row that meets a line of another unit is named in the summary. The price-list sheet
// gives each row its unit word; the client layout counts pieces.
TEST_F(UnitaTest, ARowAddedToALineOfAnotherUnitKeepsWhatItAsks)
{
    const struct
    {
        const char *caso;
        const char *politica;
        QStringList prima;       // order 7's lines
        std::vector<Riga> righe; // the sheet's rows
        QStringList dopo;        // order 7's lines after the import
        QStringList dette;       // rows named beside their article's line of another unit
        QStringList file;        // what the order file sends
    } casi[] = {
        {"CT in PZ",
         "lis06c",
         {"104 PZ 4"},
         {{n(2), _, n(8000000000055)}},
         {"104 PZ 20 20 5.00 8000000000055"},
         {"1: 2 CT dell'articolo 104 aggiunti alla sua riga in PZ: 16 PZ"},
         {"104 00020"}},
        {"PZ in CT, cartoni interi",
         "lis06c",
         {"105 CT 1"},
         {{n(24), t("PEZZO"), n(8000000000062)}},
         {"105 CT 3 36 90.00 8000000000062"},
         {"1: 24 PZ dell'articolo 105 aggiunti alla sua riga in CT: 2 CT"},
         {"105 00003"}},
        {"PZ in CT, non interi: una riga a parte, che poi prende i pezzi",
         "lis06c",
         {"105 CT 12"},
         {{n(5), t("PEZZO"), n(8000000000062)}, {n(7), t("PEZZO"), n(8000000000062)}},
         {"105 CT 12 144 360.00 8000000000062", "105 PZ 12 12 30.00 8000000000062"},
         {"1: 5 PZ dell'articolo 105 scritti in una riga a parte in PZ: non fanno cartoni interi della "
          "sua riga in CT (imballo 12)"},
         {"105 00012", "105 00012"}},
        {"stessa unità CT",
         "lis06c",
         {"105 CT 1"},
         {{n(2), t("CARTONE"), n(8000000000062)}},
         {"105 CT 3 36 90.00 8000000000062"},
         {},
         {"105 00003"}},
        {"stessa unità PZ",
         "lis06c",
         {"104 PZ 4"},
         {{n(3), t("PEZZO"), n(8000000000055)}},
         {"104 PZ 7 7 1.75 8000000000055"},
         {},
         {"104 00007"}},
        {"PD in PZ: nessun imballo la converte",
         "lis06c",
         {"104 PZ 4"},
         {{n(1), t("PEDANA"), n(8000000000055)}},
         {"104 PZ 4 4 1.00 8000000000055", "104 PD 1 1 0.25 8000000000055"},
         {"1: 1 PD dell'articolo 104 scritti in una riga a parte in PD: la sua riga è in PZ"},
         {"104 00004", "104 00001"}},
        {"una riga per unità: il CT va nella sua",
         "lis06c",
         {"105 PZ 5", "105 CT 1"},
         {{n(1), _, n(8000000000062)}},
         {"105 PZ 5 5 12.50 8000000000062", "105 CT 2 24 60.00 8000000000062"},
         {},
         {"105 00005", "105 00002"}},
        {"pezzi di un articolo a pezzi in una riga in CT",
         "velnor",
         {"104 CT 1"},
         {{_, _, _, _, _, _, _, _, _, n(104), _, _, _, n(16)}},
         {"104 CT 3 24 6.00 8000000000055"},
         {"1: 16 pezzi dell'articolo 104 aggiunti alla sua riga in CT: 2 CT"},
         {"104 00003"}},
        {"pezzi di un articolo a cartoni in una riga in PZ",
         "velnor",
         {"105 PZ 5"},
         {{_, _, _, _, _, _, _, _, _, n(105), _, _, _, n(12)}},
         {"105 PZ 17 17 42.50 8000000000062"},
         {"1: 12 pezzi dell'articolo 105 aggiunti alla sua riga in PZ: 12 PZ"},
         {"105 00017"}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        ordine7(c.prima);
        const QString path = workbook(QStringLiteral("u.xlsx"), {{"U", c.righe}});
        const fogli::Esito e =
            fogli::importa(s.dati, *fogli::politica(QLatin1String(c.politica)), richiesta(path, true));
        ASSERT_TRUE(e.scritto()) << e.messaggio.toStdString() << e.resoconto().toStdString();
        EXPECT_EQ(e.numero, 7);
        EXPECT_EQ(righe(7), c.dopo);
        QStringList dette;
        for (const fogli::Scartata &d : e.inAltraUnita) {
            dette << QStringLiteral("%1: %2").arg(d.riga).arg(d.motivo);
            EXPECT_TRUE(e.resoconto().contains(QStringLiteral("Riga %1: %2").arg(d.riga).arg(d.motivo)));
        }
        EXPECT_EQ(dette, c.dette);
        EXPECT_TRUE(e.scartate.empty()) << e.resoconto().toStdString();
        EXPECT_EQ(e.scritte, int(c.righe.size()));
        EXPECT_EQ(inviate(), c.file);
    }
}

// The client layout counts pieces: an article sold by the piece takes them as pieces, a carton
// article the cartons they make (the line judged on its sum); the order file sends the line's
// quantity in the line's unit.
TEST_F(UnitaTest, TheClientLayoutKeepsPiecesOfAnArticleSoldByThePiece)
{
    const QString path =
        workbook(QStringLiteral("v.xlsx"), {{"V",
                                             {{_, _, _, _, _, _, _, _, _, n(104), _, _, _, n(16)},
                                              {_, _, _, _, _, _, _, _, _, _, n(8000000000062), _, _, n(18)},
                                              {_, _, _, _, _, _, _, _, _, n(105), _, _, _, n(6)}}}});
    const fogli::Esito e =
        fogli::importa(s.dati, *fogli::politica(QStringLiteral("velnor")), richiesta(path));
    ASSERT_TRUE(e.scritto()) << e.messaggio.toStdString();
    EXPECT_EQ(righe(e.numero),
              QStringList({"104 PZ 16 16 4.00 8000000000055", "105 CT 2 24 60.00 8000000000062"}));
    EXPECT_TRUE(e.scartate.empty()) << e.resoconto().toStdString();
    EXPECT_TRUE(e.inAltraUnita.empty()) << e.resoconto().toStdString();
    EXPECT_EQ(inviate(), QStringList({"104 00016", "105 00002"}));
}
