#include "platform/workbook/office.h"
#include "spreadsheets/fogli_fixture.h"
#include "spreadsheets/foglioordine.h"
#include "spreadsheets/listinofornitore.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using foglitest::_;
using foglitest::n;
using foglitest::t;

// Barcode A, description B, unit C, VAT D, pack E, price F, code G, group H, recommended price I.
fogli::Colonne mappatura()
{
    fogli::Colonne c;
    const int campi[] = {1, 2, 3, 4, 5, 6, 7, 8, 11};
    for (int i = 0; i < 9; ++i)
        c[campi[i]] = i;
    return c;
}

} // namespace

TEST_F(FogliTest, MappingLivesInTheShopRecord)
{
    fogli::Colonne c;
    c[1] = 0;
    c[3] = 24;
    c[7] = 5;
    fogli::salvaMappatura(s.dati, c, 2); // no shop record yet: it is made
    fogli::Mappatura m = fogli::leggiMappatura(s.dati);
    EXPECT_TRUE(m.negozio);
    EXPECT_EQ(m.colonne, c);
    EXPECT_EQ(m.decimali, 2);
    EXPECT_EQ(
        s.dati.scalar(QStringLiteral("SELECT posiz3 || '/' || posiz2 FROM clienti WHERE codcliente = 1"))
            .toString(),
        QStringLiteral("24/"));
    EXPECT_EQ(fogli::colonnaSalvata(QStringLiteral(" 7 ")), 7);
    EXPECT_EQ(fogli::colonnaSalvata(QStringLiteral("  ")), std::nullopt);
    EXPECT_EQ(fogli::colonnaSalvata(QVariant()), std::nullopt);
}

// The run reads the whole workbook, asks (default No, saying what is deleted), and replaces
// articles, barcodes and groups in one transaction; bad rows are skipped and listed.
TEST_F(FogliTest, SupplierListReplacesTheCatalogue)
{
    const QString path = workbook(
        QStringLiteral("listino.xlsx"),
        {{"L",
          {{t("EAN"), t("DESCR"), t("UM"), t("IVA"), t("IMB"), t("PREZZO"), t("COD"), t("GRUPPO"), t("CONS")},
           {n(8000000000017), t("ACQUA NUOVA"), t("PZ  "), _, n(6), n(12345), n(501), t("BEVANDE"), n(1.99)},
           {n(12345678), _, _, n(4), _, t("1.234,5"), n(502), _, t("2,5 €")},
           {t("abc"), t("NIENTE"), _, _, _, _, n(600)},
           {n(8000000000031), t("PASTA"), t("Pezzi"), n(22), n(2.5), n(100)},
           {n(8000000000048), t("RISO"), _, _, _, n(250), n(503), t("ALIMENTARI")},
           {n(8000000000055), t("RISO BIS"), _, _, _, n(300), n(501)},
           {n(8000000000062), t("LATTE"), _, _, _, n(100), n(504), t("bevande")}}}});
    fogli::RichiestaListino r;
    r.percorso = path;
    r.mostrato = QStringLiteral("C:\\tarvek\\listino.xlsx");
    r.colonne = mappatura();
    r.decimali = 2;
    QStringList domande;
    bool risposta = false;
    r.conferma = [&](const QString &d) {
        domande << d;
        return risposta;
    };

    fogli::EsitoListino e = fogli::importaListino(s.dati, r);
    EXPECT_EQ(e.stato, fogli::EsitoListino::Stato::Annullato);
    ASSERT_EQ(domande.size(), 1);
    EXPECT_TRUE(domande[0].contains(QStringLiteral("cancella TUTTI gli articoli")));
    EXPECT_EQ(conta("articolo"), 3) << "No keeps the catalogue";

    risposta = true;
    e = fogli::importaListino(s.dati, r);
    ASSERT_EQ(e.stato, fogli::EsitoListino::Stato::Scritto) << e.messaggio.toStdString();
    std::vector<int> scartate;
    for (const fogli::Scartata &sc : e.scartate)
        scartate.push_back(sc.riga);
    EXPECT_EQ(scartate, std::vector<int>({1, 4, 5})) << e.resoconto().toStdString();
    EXPECT_EQ(e.lette, 8);
    EXPECT_EQ(e.scritte, 5);

    QStringList articoli;
    QSqlQuery q =
        s.dati.exec(QStringLiteral("SELECT codart, ea1art, desart, umart, ivart, imbart, przart, codrep, "
                                   "desgru, przpub, tipges, przoff, data1 IS NULL AND data2 IS NULL "
                                   "FROM articolo ORDER BY codart"));
    while (q.next()) {
        QStringList f;
        for (int i = 0; i < 13; ++i)
            f << q.value(i).toString();
        articoli << f.join(u'|');
    }
    EXPECT_EQ(articoli, QStringList({
                            "501|8000000000017|RISO BIS|Pe|22|2.5|3|2|ALIMENTARI|0|M|0|1",
                            "502|0000012345678|ACQUA NUOVA|PZ|4|6|12.345|1|BEVANDE|2.5|M|0|1",
                            "503|8000000000048|RISO|Pe|22|2.5|2.5|2|ALIMENTARI|0|M|0|1",
                            "504|8000000000062|LATTE|Pe|22|2.5|1|1|bevande|0|M|0|1",
                        }));
    EXPECT_EQ(
        s.dati.scalar(QStringLiteral("SELECT group_concat(codice || '=' || descrizione, ',') FROM gruppi"))
            .toString(),
        QStringLiteral("1=BEVANDE,2=ALIMENTARI"));
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT group_concat(eanare || '>' || codare, ',') FROM codean"))
                  .toString(),
              QStringLiteral("8000000000017>501,0000012345678>502,8000000000048>503,8000000000055>501,"
                             "8000000000062>504"));
}

// Nothing is deleted when the mapping lacks the barcode or the code, the file is missing or
// unreadable, or no row can be written; no question is asked then.
TEST_F(FogliTest, SupplierListChecksBeforeDeleting)
{
    const QString buono = workbook(QStringLiteral("b.xlsx"), {{"L", {{n(8000000000017), t("X")}}}});
    const QString senzaRighe =
        workbook(QStringLiteral("v.xlsx"), {{"L", {{t("EAN"), t("X"), _, _, _, _, n(1)}}}});
    ts.scriviFile(QStringLiteral("C:\\tarvek\\rotto.xlsx"), "rotto");
    fogli::Colonne senzaCodice = mappatura();
    senzaCodice[7].reset();
    struct Caso
    {
        QString percorso;
        fogli::Colonne colonne;
    };
    const Caso casi[] = {
        {buono, senzaCodice},
        {{}, mappatura()},
        {ts.local(QStringLiteral("C:\\tarvek\\rotto.xlsx")), mappatura()},
        {ts.local(QStringLiteral("C:\\tarvek\\manca.xlsx")), mappatura()},
        {senzaRighe, mappatura()},
    };
    for (const Caso &c : casi) {
        fogli::RichiestaListino r;
        r.percorso = c.percorso;
        r.colonne = c.colonne;
        bool chiesto = false;
        r.conferma = [&](const QString &) { return chiesto = true; };
        const fogli::EsitoListino e = fogli::importaListino(s.dati, r);
        EXPECT_EQ(e.stato, fogli::EsitoListino::Stato::Errore) << c.percorso.toStdString();
        EXPECT_FALSE(e.messaggio.isEmpty());
        EXPECT_FALSE(chiesto);
    }
    EXPECT_EQ(conta("articolo"), 3);
    EXPECT_EQ(conta("codean"), 5);
}

// A quantity or price that LibreOffice keeps as a date or a percentage is no number of pieces or
// euros: its row is refused, naming the cell, in an order sheet and in a supplier's list alike.
TEST_F(FogliTest, DateOrPercentageCellsOfALibreOfficeWorkbookAreRefusedByRowAndCell)
{
    salvatiDaLibreOffice(
        {{"ordine.fods",
          {{"d:2024-01-05", "8000000000017"}, {"p:0.05", "8000000000031"}, {"2", "8000000000017"}}},
         {"listino.fods",
          {{"8000000000017", "PASTA", "CT", "10", "6", "d:2024-02-01", "17"},
           {"8000000000031", "RISO", "CT", "10", "6", "p:0.04", "31"},
           {"8000000000048", "OLIO", "CT", "10", "6", "3.5", "48"}}}});

    const fogli::Esito ordine =
        fogli::importa(s.dati, *fogli::politica(QStringLiteral("lis06b")),
                       richiesta(ts.local(QStringLiteral("C:\\tarvek\\ordine.xlsx"))));
    EXPECT_EQ(ordine.scritte, 1);
    ASSERT_EQ(ordine.scartate.size(), 2u);
    EXPECT_EQ(ordine.scartate[0].riga, 1);
    EXPECT_EQ(ordine.scartate[0].motivo,
              QStringLiteral("quantità in formato data nella cella A1 (\"05/01/2024\")"));
    EXPECT_EQ(ordine.scartate[1].motivo,
              QStringLiteral("quantità in formato percentuale nella cella A2 (\"5%\")"));

    fogli::RichiestaListino r;
    r.percorso = ts.local(QStringLiteral("C:\\tarvek\\listino.xlsx"));
    r.colonne = mappatura();
    r.prima = 1;
    r.ultima = 100;
    r.conferma = [](const QString &) { return true; };
    const fogli::EsitoListino listino = fogli::importaListino(s.dati, r);
    EXPECT_EQ(listino.scritte, 1);
    ASSERT_EQ(listino.scartate.size(), 2u);
    EXPECT_EQ(listino.scartate[0].motivo,
              QStringLiteral("prezzo in formato data nella cella F1 (\"01/02/2024\")"));
    EXPECT_EQ(listino.scartate[1].motivo,
              QStringLiteral("prezzo in formato percentuale nella cella F2 (\"4%\")"));
    EXPECT_EQ(conta("articolo"), 1);
}

// A price written as zero or less, in any spelling, or not written at all, is refused and listed
// with its cell; a row with a price is written.
TEST_F(FogliTest, SupplierListRefusesPricesOfZeroOrLess)
{
    const QString path = workbook(QStringLiteral("p.xlsx"),
                                  {{"L",
                                    {{n(8000000000017), t("A"), t("CT"), n(10), n(6), t("-4,5"), n(1)},
                                     {n(8000000000024), t("B"), t("CT"), n(10), n(6), n(-4.5), n(2)},
                                     {n(8000000000031), t("C"), t("CT"), n(10), n(6), n(0), n(3)},
                                     {n(8000000000048), t("D"), t("CT"), n(10), n(6), t(" 0,00 "), n(4)},
                                     {n(8000000000055), t("E"), t("CT"), n(10), n(6), _, n(5)},
                                     {n(8000000000062), t("F"), t("CT"), n(10), n(6), t("4,5"), n(6)}}}});
    fogli::RichiestaListino r;
    r.percorso = path;
    r.colonne = mappatura();
    r.prima = 1;
    r.ultima = 100;
    r.conferma = [](const QString &) { return true; };
    const fogli::EsitoListino e = fogli::importaListino(s.dati, r);
    ASSERT_EQ(e.stato, fogli::EsitoListino::Stato::Scritto) << e.messaggio.toStdString();
    QStringList scartate;
    for (const fogli::Scartata &sc : e.scartate)
        scartate << QStringLiteral("%1 %2").arg(sc.riga).arg(sc.motivo);
    EXPECT_EQ(scartate, QStringList({"1 prezzo negativo o zero nella cella F1 (\"-4,5\")",
                                     "2 prezzo negativo o zero nella cella F2 (\"-4,5\")",
                                     "3 prezzo negativo o zero nella cella F3 (\"0\")",
                                     "4 prezzo negativo o zero nella cella F4 (\" 0,00 \")",
                                     "5 manca il prezzo nella cella F5"}))
        << scartate.join(u'|').toStdString();
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT group_concat(codart || ':' || przart) FROM articolo"))
                  .toString()
                  .toStdString(),
              "6:4.5");
}
