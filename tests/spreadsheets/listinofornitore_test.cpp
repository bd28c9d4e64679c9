#include "platform/workbook/office.h"
#include "spreadsheets/fogli_fixture.h"
#include "spreadsheets/foglioordine.h"
#include "spreadsheets/listinofornitore.h"

#include <map>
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

// A cell as foglitest::flatSheet spells it, for the package the tests write: "s:" an empty inline
// string, "f:\"\"" a formula giving the empty text.
QVariant cellaXlsx(const QString &c)
{
    bool numero = false;
    const double v = c.toDouble(&numero);
    if (c.isEmpty())
        return _;
    if (c == u"f:\"\"")
        return foglitest::formulaVuota;
    if (numero)
        return v;
    return c.startsWith(QStringLiteral("s:")) ? c.mid(2) : c;
}

// The fields a row leaves to the row below it (description, unit, VAT, pack, group), each by its
// column of mappatura(), the cell an article row of group g writes (stored as written), and the
// article's column as the run stores a cell of blanks, a value read by the field's own rule (words of
// blanks, no unit read, a VAT of 0, a pack of 0).
struct Riportato
{
    int colonna;
    const char *campo;
    std::function<QString(int g)> cella;
    const char *bianco;
};
const Riportato riportati[] = {
    {1, "desart", [](int g) { return QStringLiteral("s:DESCR %1").arg(g); }, "  "},
    {2, "umart",
     [](int g) {
         return QStringLiteral("s:") + QStringList{"PZ", "BS", "FR", "PD", "KG"}.at(g);
     },
     "CT"},
    {3, "ivart", [](int g) { return QString::number(4 + g); }, "10"},
    {4, "imbart", [](int g) { return QString::number(6 * (g + 1)); }, "0"},
    {7, "desgru", [](int g) { return QStringLiteral("s:GRUPPO %1").arg(g); }, "  "},
};
const QString formulaVuota = QStringLiteral("f:\"\"");
const QString bianchi = QStringLiteral("s:  ");

// A supplier's list, in flatSheet's spelling: for each form of cell, an article row (group g), a row
// with the form in every carried field, one that leaves them out, and, for a form whose value
// equals the empty text, a row of nothing but it; past the range, rows of formulas giving "", as a
// template copied down.
struct ListinoDeiVuoti
{
    std::vector<std::vector<QString>> righe;
    int ultima = 0; // the range's last row
};
ListinoDeiVuoti listinoDeiVuoti(const QStringList &forme)
{
    ListinoDeiVuoti l;
    const auto riga = [&l](int g, int k, const std::function<QString(const Riportato &)> &campo) {
        std::vector<QString> r(9);
        r[0] = QString::number(8000000000000LL + 10 * g + k);
        r[5] = QStringLiteral("100");
        r[6] = QString::number(10 * g + k);
        for (const Riportato &f : riportati)
            r[size_t(f.colonna)] = campo(f);
        l.righe.push_back(r);
    };
    for (int g = 0; g < int(forme.size()); ++g) {
        riga(g, 1, [g](const Riportato &f) { return f.cella(g); });
        riga(g, 2, [&](const Riportato &) { return forme.at(g); });
        riga(g, 3, [](const Riportato &) { return QString(); });
        if (forme.at(g) != bianchi)
            l.righe.push_back(std::vector<QString>(9, forme.at(g)));
    }
    l.ultima = int(l.righe.size());
    for (int i = 0; i < 2; ++i)
        l.righe.push_back(std::vector<QString>(9, formulaVuota));
    return l;
}

// The list of `forme` read from `path`: the articles of the rows with a form hold the row above's
// values where the form's value equals the empty text, and the field's own reading of blanks where
// it is blanks; the rows of nothing but a form are no rows; the formulas past the range hold nothing
// that was not read.
void riportatiComeLaRigaSopra(Database &db, const QString &path, const QStringList &forme,
                              std::shared_ptr<Office> office = {})
{
    const ListinoDeiVuoti l = listinoDeiVuoti(forme);
    fogli::RichiestaListino r;
    r.percorso = path;
    r.mostrato = path;
    r.colonne = mappatura();
    r.ultima = l.ultima;
    r.office = std::move(office);
    r.conferma = [](const QString &) { return true; };
    const fogli::EsitoListino e = fogli::importaListino(db, r);
    ASSERT_EQ(e.stato, fogli::EsitoListino::Stato::Scritto) << e.messaggio.toStdString();
    EXPECT_TRUE(e.scartate.empty()) << e.resoconto().toStdString();
    EXPECT_EQ(e.oltre, 0) << e.resoconto().toStdString();
    EXPECT_EQ(e.scritte, 3 * forme.size());

    QStringList colonne;
    for (const Riportato &f : riportati)
        colonne << QString::fromLatin1(f.campo);
    QStringList letti, attesi;
    QSqlQuery q = db.exec(QStringLiteral("SELECT codart, codrep, %1 FROM articolo ORDER BY codart")
                              .arg(colonne.join(QStringLiteral(", "))));
    std::map<int, QString> gruppoDellaPrima;
    while (q.next()) {
        const int codice = q.value(0).toInt();
        QStringList valori{QString::number(codice)};
        for (int i = 0; i < colonne.size(); ++i)
            valori << q.value(2 + i).toString();
        // The group number of the row above, or another.
        if (codice % 10 == 1)
            gruppoDellaPrima[codice / 10] = q.value(1).toString();
        valori << (q.value(1).toString() == gruppoDellaPrima[codice / 10] ? QStringLiteral("suo gruppo")
                                                                          : QStringLiteral("altro gruppo"));
        letti << valori.join(u'|');
    }
    for (int g = 0; g < int(forme.size()); ++g)
        for (int k = 1; k <= 3; ++k) {
            const bool bianco = k > 1 && forme.at(g) == bianchi;
            QStringList valori{QString::number(10 * g + k)};
            for (const Riportato &f : riportati)
                valori << (bianco ? QString::fromLatin1(f.bianco) : f.cella(g).remove(QStringLiteral("s:")));
            valori << (bianco ? QStringLiteral("altro gruppo") : QStringLiteral("suo gruppo"));
            attesi << valori.join(u'|');
        }
    EXPECT_EQ(letti.join(u'\n').toStdString(), attesi.join(u'\n').toStdString());
}

} // namespace

// A cell that leaves its field to the row above: one with no value, an exporter's empty inline
// string, a formula giving "" (a text of blanks is a value, read by its field's rule).
TEST_F(FogliTest, SupplierListCarriesTheRowAboveForACellOfTheEmptyText)
{
    const QStringList forme{QString(), QStringLiteral("s:"), formulaVuota, bianchi};
    std::vector<foglitest::Riga> righe;
    for (const std::vector<QString> &r : listinoDeiVuoti(forme).righe) {
        foglitest::Riga riga;
        for (const QString &c : r)
            riga.push_back(cellaXlsx(c));
        righe.push_back(riga);
    }
    riportatiComeLaRigaSopra(s.dati, workbook(QStringLiteral("vuoti.xlsx"), {{"L", righe}}), forme);
}

// The same rows as LibreOffice saves them, as .xlsx and as .xls: its empty text a shared string (the
// .xls keeps none), its formulas' "" a text of their own.
TEST_F(FogliTest, SupplierListCarriesTheRowAboveForACellOfTheEmptyTextInLibreOfficeWorkbooks)
{
    const QStringList forme{QString(), QStringLiteral("s:"), formulaVuota, bianchi};
    const std::vector<std::vector<QString>> righe = listinoDeiVuoti(forme).righe;
    for (const char *formato : {"xlsx", "xls"}) {
        SCOPED_TRACE(formato);
        ASSERT_NO_FATAL_FAILURE(
            salvatiDaLibreOffice({{"listino.fods", righe}}, QString::fromLatin1(formato)));
        riportatiComeLaRigaSopra(s.dati, ts.local(QStringLiteral("C:\\tarvek\\listino.") + formato), forme,
                                 std::make_shared<Office>());
    }
}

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
