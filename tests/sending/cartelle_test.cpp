#include "flyer_fixture.h"
#include "orders/ordertotals.h"
#include "platform/archive/zippackage.h"
#include "platform/files/textfile.h"
#include "platform/workbook/office.h"
#include "platform/workbook/workbook.h"
#include "promotions/creooff.h"
#include "promotions/importofferte.h"
#include "promotions/offerte.h"
#include "sending/cartelle.h"
#include "sending/costruzionecartelle.h"
#include "sending_fixture.h"
#include "support/boundfile.h"
#include "support/pathsetting.h"
#include "support/smalldisk.h"

#include <chrono>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// The order workbooks on small generated flyer workbooks: where each line lands, the flyers
// filled in place (.xlsx and .xls), locked cells, the marking by what was mailed.

using namespace sending;

namespace {

const QString eanPasta = QStringLiteral("8001111111111");
const QString eanRiso = QStringLiteral("8002222222222");
const QString eanOlio = QStringLiteral("8003333333333");
const QString eanPesce = QStringLiteral("8004444444444");
const QString eanAssente = QStringLiteral("8009999999999");

} // namespace

class CartelleTest : public SendingTest
{
protected:
    static void SetUpTestSuite() { office = std::make_shared<Office>(); }
    static void TearDownTestSuite() { office.reset(); }

    void SetUp() override
    {
        SendingTest::SetUp();
        s.codice_cedi = 1234;
        s.orderHandOver().makeCurrent(2024, s.numero_ordine, s.data_ordine);
        QDir().mkpath(dati());
        s.dati.insert(QStringLiteral("unita"), {{QStringLiteral("codice"), QStringLiteral("FR")},
                                                {QStringLiteral("descrizione"), QStringLiteral("FARDELLI")}});
    }

    QString dati() const { return s.local(QStringLiteral("C:\\tarvek\\")); }

    void scrivi(const QString &name, const ZipPackage &p)
    {
        QString error;
        ASSERT_TRUE(p.write(dati() + u'/' + name, &error)) << error.toStdString();
    }

    void gr(const QString &name)
    {
        s.dati.insert(QStringLiteral("locte"),
                      {{QStringLiteral("tipo"), QStringLiteral("V")}, {QStringLiteral("dsccliente"), name}});
    }

    // A line of article art with barcode ean, offer kind and goods type.
    void linea(qint32 numero, qint32 bns, qint32 art, const QString &ean, const QVariant &tipoff,
               const QVariant &tipart = QStringLiteral("1"), double quantita = 1,
               const QString &um = QStringLiteral("CT"), qint32 anno = 2024)
    {
        Riga r;
        r.anno = anno;
        r.numero = numero;
        r.bns = bns;
        r.articoli = art;
        r.eanrig = ean;
        r.tipoff = tipoff;
        r.tipart = tipart;
        r.quantita = quantita;
        r.unitam = um;
        r.totrig = 10 * quantita;
        riga(r);
        if (!s.dati.first(QStringLiteral("SELECT 1 FROM codean WHERE eanare = ?"), {ean}))
            testdata::ean(s.dati, ean, art);
    }

    CartelleResult crea()
    {
        return creaCartelle(s, state,
                            {QStringLiteral("06/03/2024"), QStringLiteral("123,00"), QStringLiteral("12")},
                            raccogli(), office);
    }

    std::unique_ptr<workbook::Workbook> apri(const QString &name)
    {
        QString error;
        auto book = workbook::Workbook::open(dati() + u'/' + name, &error, office);
        EXPECT_TRUE(book) << error.toStdString();
        return book;
    }

    static QString valore(workbook::Sheet *sheet, int row, int col)
    {
        const workbook::Cell c = sheet->cell(row, col);
        return c.kind == workbook::Cell::Kind::Number ? QString::number(c.number) : c.text;
    }

    // The build's steps up to every line placed in its workbook; false when one ends the build.
    static bool finoAlleRighe(CostruzioneCartelle &c)
    {
        c.cancellaOrdiniVecchi();
        if (!c.scegliOrdini())
            return false;
        c.preparaPromozioni();
        c.trovaVolantini();
        if (!c.leggiVolantini())
            return false;
        c.assegnaRighe();
        return true;
    }

    static std::shared_ptr<Office> office;
    SendingState state;
};

std::shared_ptr<Office> CartelleTest::office;

TEST(Destino, ByOfferKind)
{
    struct Caso
    {
        const char *tipoff, *tipart;
        Destino atteso;
    } casi[] = {
        {nullptr, "1", Destino::Normale}, {"", "2", Destino::Normale},  {"L", "1", Destino::Cash},
        {"l", "3", Destino::Cash},        {"L", "0", Destino::Normale}, {"V", "0", Destino::Gr},
        {"V", "2", Destino::Gr},          {"X", "1", Destino::Normale},
    };
    for (const Caso &c : casi) {
        SelectedLine l;
        l.tipoff = c.tipoff ? QVariant(QString::fromLatin1(c.tipoff)) : QVariant();
        l.tipart = QString::fromLatin1(c.tipart);
        EXPECT_EQ(destino(l), c.atteso) << c.tipoff << " " << c.tipart;
    }
}

// Every line lands in exactly one workbook (.xlsx flyers, the order workbook as .xls read back):
// normal, cash, Gran Risparmio, frozen cash line, a promoted article ordered as normal, the same
// barcode on two lines summed, an empty A cell never matched; a line that fits nowhere is listed
// and waits with its order.
TEST_F(CartelleTest, EveryLineLandsInOneWorkbookSavedByLibreOffice)
{
    testa(2024, 1);
    testa(2024, 2);
    testa(2023, 9);
    linea(1, 1, 10, eanPasta, QVariant());                                                       // normal
    linea(1, 2, 20, eanRiso, QStringLiteral("L"), QStringLiteral("2"), 3);                       // cash
    linea(1, 3, 30, eanOlio, QStringLiteral("V"), QStringLiteral("0"), 2, QStringLiteral("FR")); // GR
    linea(2, 1, 40, eanPesce, QStringLiteral("L"), QStringLiteral("0"), 4); // frozen: normal
    linea(2, 2, 20, eanRiso, QVariant(), QStringLiteral("2"), 5);           // promoted, ordered as normal
    linea(2, 3, 20, eanRiso, QStringLiteral("L"), QStringLiteral("2"), 2);  // same barcode: summed
    linea(9, 1, 50, eanAssente, QStringLiteral("V"), QStringLiteral("1"), 1, QStringLiteral("CT"),
          2023); // in no flyer
    s.dati.insert(QStringLiteral("locmo"), {{QStringLiteral("articoli"), 20}});
    // A number 0 barcode of an article that a flyer's empty A cells must not match.
    testdata::ean(s.dati, QStringLiteral("0000000000000"), 20);

    scrivi(QStringLiteral("volantino cash 12.xlsx"),
           flyer(QStringLiteral("volantino"), {{1, QString()},
                                               {2, QStringLiteral("TCodice")},
                                               {3, QString()},
                                               {4, eanRiso},
                                               {5, eanPasta.mid(0)},
                                               {6, QStringLiteral("T") + eanOlio}}));
    scrivi(QStringLiteral("GR 7.xlsx"),
           flyer(QStringLiteral("PRODOTTI GR"), {{5, QString()}, {8, eanOlio}, {9, eanPasta}}));
    gr(QStringLiteral("GR 7.xlsx"));

    const CartelleResult r = crea();
    ASSERT_TRUE(r.built);
    EXPECT_EQ(r.nomefile, QStringLiteral("C:\\tarvek\\ordine.xls"));
    EXPECT_EQ(r.nomefileE, QStringLiteral("C:\\tarvek\\volantino cash 12.xlsx"));
    EXPECT_EQ(r.conversions, 1); // the order workbook only
    EXPECT_TRUE(state.fatto_normale);
    EXPECT_TRUE(state.fatto_volantino);
    EXPECT_EQ(state.fatto_gr, (std::array<bool, 3>{true, false, false}));
    EXPECT_EQ(state.nomi_gr.at(0), QStringLiteral("GR 7.xlsx"));
    ASSERT_EQ(r.nowhere.size(), 1u);
    EXPECT_EQ(r.nowhere.begin()->first, QStringLiteral("2023/9/1"));
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT count(*) FROM promozioni")).toInt(), 2 + 1 + 2 + 1);

    // The cash flyer: the two cash lines summed on the barcode's row, the rest emptied.
    auto cash = apri(QStringLiteral("volantino cash 12.xlsx"));
    workbook::Sheet *v = cash->sheet(QStringLiteral("volantino"));
    EXPECT_EQ(valore(v, 4, 2), QStringLiteral("5"));
    EXPECT_TRUE(v->cell(5, 2).isEmpty());
    EXPECT_TRUE(v->cell(6, 2).isEmpty());             // the GR line is not written in the cash flyer
    EXPECT_EQ(valore(v, 1, 2), QStringLiteral("99")); // empty A: untouched
    EXPECT_EQ(valore(v, 2, 2), QStringLiteral("99")); // a heading: untouched
    EXPECT_EQ(valore(v, 3, 4),
              QStringLiteral("Cliente: 001234 ") + QStringLiteral("SUPERMERCATO ROSSI").leftJustified(35));
    auto grBook = apri(QStringLiteral("GR 7.xlsx"));
    workbook::Sheet *g = grBook->sheet(QStringLiteral("PRODOTTI GR"));
    EXPECT_EQ(valore(g, 8, 2), QStringLiteral("2 FR"));
    EXPECT_TRUE(g->cell(9, 2).isEmpty());

    // The order workbook: the three normal lines, in goods-type order, and the totals line.
    auto ordine = apri(QStringLiteral("ordine.xls"));
    workbook::Sheet *o = ordine->sheet(0);
    EXPECT_EQ(o->cell(1, 1).text, QStringLiteral("ORDINE NORMALE DEL  06/03/2024"));
    EXPECT_EQ(o->cell(2, 1).text, QStringLiteral("CLIENTE : 001234 ") +
                                      QStringLiteral("SUPERMERCATO ROSSI").leftJustified(35) +
                                      QStringLiteral(" Agente: AGENTE1"));
    QStringList eans;
    for (int row = 4; row <= 6; ++row)
        eans << o->cell(row, 2).text;
    EXPECT_EQ(eans, (QStringList{eanPesce, eanPasta, eanRiso}));
    EXPECT_EQ(o->cell(4, 5).text, QStringLiteral("SURGELATI"));
    EXPECT_TRUE(o->cell(7, 2).isEmpty());
    EXPECT_EQ(o->cell(9, 2).text,
              QStringLiteral("TOTALE IMPONIBILE ORDINE(Normale+Cash+GR) = €  123,00 TOTALE COLLI = 12"));

    // Marking: the lines of the workbooks mailed went, every other line waits with its order.
    const QString gr7 = QStringLiteral("C:\\tarvek\\GR 7.xlsx");
    const SentOrders tutte = ordiniDaMarcare(r, {r.nomefile, r.nomefileE, gr7});
    EXPECT_EQ(tutte.orders, r.selection.orders);
    EXPECT_EQ(tutte.carried.size(), 6);
    EXPECT_EQ(tutte.leftOut, (QSet<LineKey>{{2023, 9, 1}}));
    EXPECT_EQ(ordiniDaMarcare(r, {r.nomefile, r.nomefileE}).leftOut,
              (QSet<LineKey>{{2023, 9, 1}, {2024, 1, 3}}));
    EXPECT_EQ(ordiniDaMarcare(r, {r.nomefileE}).carried, (QSet<LineKey>{{2024, 1, 2}, {2024, 2, 3}}));
    EXPECT_TRUE(ordiniDaMarcare(r, {}).orders.isEmpty());
}

// .xls flyers, converted together; a locked B cell of a Gran Risparmio sheet is named, its line
// listed, its flyer not marked done, while the cash sheet's B is written whatever its flag, on
// every row that lists the barcode; a flyer that cannot be read is named as such; a flyer named
// by the offers with a folder in it is refused.
TEST_F(CartelleTest, XlsFlyersAndLockedCellsThroughLibreOffice)
{
    testa(2024, 1);
    testa(2024, 2);
    linea(1, 1, 20, eanRiso, QStringLiteral("L"), QStringLiteral("2"), 2, QStringLiteral("PD"));
    linea(2, 1, 30, eanOlio, QStringLiteral("V"), QStringLiteral("1"), 1);
    testa(2024, 3);
    linea(3, 1, 40, eanPesce, QStringLiteral("V"), QStringLiteral("1"), 1);
    QTemporaryDir tmp;
    QString error;
    ASSERT_TRUE(flyer(QStringLiteral("volantino"), {{3, QString()}, {7, eanRiso}, {9, eanRiso}}, {7, 9})
                    .write(tmp.filePath(QStringLiteral("volantino cash.xlsx")), &error));
    ASSERT_TRUE(flyer(QStringLiteral("PRODOTTI GR"), {{5, QString()}, {11, eanOlio}}, {11})
                    .write(tmp.filePath(QStringLiteral("gr1.xlsx")), &error));
    ASSERT_TRUE(office->convert(
        {tmp.filePath(QStringLiteral("volantino cash.xlsx")), tmp.filePath(QStringLiteral("gr1.xlsx"))},
        QStringLiteral("xls:MS Excel 97"), dati(), &error))
        << error.toStdString();
    gr(QStringLiteral("..\\segreti.xls"));
    // A delivery site with its own customer code: the headers carry it, the shop's code stays.
    s.dati.insert(QStringLiteral("sedi"), {{QStringLiteral("codcliente"), 1},
                                           {QStringLiteral("codsede"), 0},
                                           {QStringLiteral("codfat"), QStringLiteral("12")},
                                           {QStringLiteral("dscsede"), QStringLiteral("PUNTO 2")}});
    gr(QStringLiteral("gr1.xls"));
    {
        QFile junk(dati() + QStringLiteral("/gr2.xls"));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("CODICE EAN;PRODOTTI\n8004444444444;merluzzo\n");
    }
    gr(QStringLiteral("gr2.xls"));

    const CartelleResult r = crea();
    EXPECT_EQ(r.conversions, 2); // both flyers in, flyers and order workbook out
    EXPECT_TRUE(state.fatto_volantino);
    EXPECT_EQ(state.fatto_gr, (std::array<bool, 3>{false, false, false}));
    EXPECT_TRUE(state.nomi_gr.at(0).isEmpty());
    EXPECT_EQ(state.nomi_gr.at(1), QStringLiteral("gr1.xls"));
    EXPECT_EQ(r.lockedCells, QStringList{QStringLiteral("gr1.xls!B11")});
    EXPECT_TRUE(r.nowhere.count(QStringLiteral("2024/2/1")));
    EXPECT_EQ(r.nowhere.at(QStringLiteral("2024/3/1")), QStringLiteral("volantino gr2.xls non leggibile"));
    EXPECT_FALSE(state.fatto_normale);
    EXPECT_TRUE(stato.join(u'\n').contains(QStringLiteral("gr1.xls!B11")));
    EXPECT_EQ(r.fatte.size(), 1u);
    // The unreadable flyer is named where the user finds it, not by LibreOffice's working copy
    // nor by the program's drive-letter form.
    const QString gr2 = QDir::toNativeSeparators(dati() + QStringLiteral("/gr2.xls"));
    EXPECT_TRUE(stato.contains(QStringLiteral("Conversione dei volantini non riuscita: ") + gr2 +
                               QStringLiteral(": non è una cartella di lavoro leggibile")))
        << stato.join(u'\n').toStdString();
    EXPECT_TRUE(
        stato.contains(QStringLiteral(" Attenzione ... File ") + gr2 +
                       QStringLiteral(" non leggibile: LibreOffice non lo apre come cartella di lavoro")))
        << stato.join(u'\n').toStdString();
    for (const QString &line : std::as_const(stato))
        EXPECT_FALSE(line.contains(QStringLiteral("v2.xls")) || line.contains(QStringLiteral("C:\\")))
            << line.toStdString();

    auto cash = apri(QStringLiteral("volantino cash.xls"));
    EXPECT_EQ(valore(cash->sheet(QStringLiteral("volantino")), 7, 2), QStringLiteral("2 PD"));
    EXPECT_EQ(valore(cash->sheet(QStringLiteral("volantino")), 9, 2), QStringLiteral("2 PD"));
    EXPECT_EQ(valore(cash->sheet(QStringLiteral("volantino")), 3, 4),
              QStringLiteral("Cliente: 000012 ") + QStringLiteral("PUNTO 2").leftJustified(35));
    EXPECT_EQ(s.codice_cedi, 1234);
}

// A flyer of 0 bytes is an empty file, not a workbook without its sheet: said so, its lines
// listed, the file left as it is; the order workbook is still built.
TEST_F(CartelleTest, AnEmptyFlyerIsNamedAsEmptyAndLeftAloneInALibreOfficeBuild)
{
    struct Caso
    {
        const char *file;
        bool gr;
    } casi[] = {{"volantino cash.xls", false}, {"gr1.xlsx", true}};
    for (const Caso &c : casi) {
        const QString nome = QString::fromLatin1(c.file);
        SCOPED_TRACE(c.file);
        s.dati.execScript(QStringLiteral("DELETE FROM testa; DELETE FROM movimenti; DELETE FROM locte"));
        for (const QString &f : QDir(dati()).entryList(QDir::Files))
            QFile::remove(dati() + u'/' + f);
        stato.clear();
        testa(2024, 1);
        linea(1, 1, 10, eanPasta, QVariant());
        linea(1, 2, 20, eanRiso, c.gr ? QStringLiteral("V") : QStringLiteral("L"));
        const QString percorso = dati() + u'/' + nome;
        {
            QFile vuoto(percorso);
            ASSERT_TRUE(vuoto.open(QIODevice::WriteOnly));
        }
        if (c.gr)
            gr(nome);

        const CartelleResult r = crea();
        EXPECT_TRUE(r.built);
        EXPECT_TRUE(stato.contains(QStringLiteral(" Attenzione ... File ") +
                                   QDir::toNativeSeparators(percorso) +
                                   QStringLiteral(" è vuoto: non è una cartella di lavoro")))
            << stato.join(u'\n').toStdString();
        EXPECT_FALSE(stato.join(u'\n').contains(QStringLiteral("senza il foglio")));
        EXPECT_EQ(r.nowhere.at(QStringLiteral("2024/1/2")),
                  QStringLiteral("volantino ") + nome + QStringLiteral(" vuoto"));
        EXPECT_FALSE(state.fatto_volantino);
        EXPECT_EQ(state.fatto_gr, (std::array<bool, 3>{false, false, false}));
        ASSERT_EQ(r.fatte.size(), 1u);
        EXPECT_EQ(r.fatte.front().programPath, r.nomefile);
        EXPECT_TRUE(QFileInfo::exists(percorso));
        EXPECT_EQ(QFileInfo(percorso).size(), 0);
    }
}

// No chosen line: said, nothing built; only the program's own order files are removed.
TEST_F(CartelleTest, NoLinesSaidAndOnlyOwnFilesDeleted)
{
    for (const char *name :
         {"ordine.xls", "ORD00123400001202403050915.TXT", "ordini clienti.ods", "ORDINE.PDF"})
        ts.scriviFile(QStringLiteral("C:\\tarvek\\") + QString::fromLatin1(name));
    const CartelleResult r = crea();
    EXPECT_FALSE(r.built);
    EXPECT_EQ(r.conversions, 0);
    EXPECT_TRUE(stato.join(u'\n').contains(QStringLiteral("Nessuna riga da inviare")));
    const QDir d(dati());
    EXPECT_TRUE(d.exists(QStringLiteral("ordini clienti.ods")));
    for (const char *name : {"ordine.xls", "ORD00123400001202403050915.TXT", "ORDINE.PDF"})
        EXPECT_FALSE(d.exists(QString::fromLatin1(name))) << name;
}

// An old order file that cannot be removed is named: beside the new order it could be taken for it
// and sent again. The others go all the same.
TEST_F(CartelleTest, AnOldOrderFileThatCannotBeRemovedIsNamed)
{
    for (const char *name : {"ordine.xls", "ORDINE.PDF"})
        ts.scriviFile(QStringLiteral("C:\\tarvek\\") + QString::fromLatin1(name));
    const QString tenuto = dati() + QStringLiteral("/ORDINE.PDF");
    const BoundFile held(tenuto);
    if (!held.held())
        GTEST_SKIP() << held.error().toStdString();
    CostruzioneCartelle c(s, state, {QStringLiteral("06/03/2024"), QString(), QString()}, raccogli(), office);
    c.cancellaOrdiniVecchi();
    ASSERT_EQ(ts.shown().size(), 1);
    EXPECT_TRUE(ts.shown().first().contains(QDir::toNativeSeparators(tenuto)))
        << ts.shown().first().toStdString();
    EXPECT_FALSE(ts.shown().first().contains(QStringLiteral("ordine.xls")))
        << ts.shown().first().toStdString();
    EXPECT_FALSE(QFileInfo::exists(dati() + QStringLiteral("/ordine.xls")));
}

// 20 orders of 100 lines and 5 flyers (.xlsx) take one LibreOffice run, and the orders land in
// the flyers.
TEST_F(CartelleTest, FiveFlyersTakeOneLibreOfficeRun)
{
    std::map<int, QString> rows;
    for (int i = 0; i < 400; ++i)
        rows[i + 6] = QString::number(8000000000000LL + i);
    scrivi(QStringLiteral("volantino cash.xlsx"), flyer(QStringLiteral("volantino"), rows));
    for (int k = 1; k <= 4; ++k) {
        scrivi(QStringLiteral("gr%1.xlsx").arg(k), flyer(QStringLiteral("PRODOTTI GR"), rows));
        gr(QStringLiteral("gr%1.xlsx").arg(k));
    }
    {
        Transaction tx(s.dati);
        for (int o = 1; o <= 20; ++o) {
            testa(2024, o);
            for (int l = 1; l <= 100; ++l) {
                const int art = (o * 100 + l) % 600;
                const QVariant kind = l % 3 == 0 ? QVariant(QStringLiteral("L"))
                                                 : (l % 3 == 1 ? QVariant(QStringLiteral("V")) : QVariant());
                linea(o, l, art, QString::number(8000000000000LL + art), kind);
            }
        }
        tx.commit();
    }
    const CartelleResult r = crea();
    ASSERT_TRUE(r.built);
    EXPECT_EQ(r.conversions, 1);
    size_t placed = 0;
    for (const CartellaFatta &f : r.fatte)
        placed += size_t(f.lines.size());
    EXPECT_GT(placed, 20u);
}

// A Gran Risparmio barcode listed first on a locked row and again on an unlocked one: the line
// goes to the unlocked row, and nothing is refused.
TEST_F(CartelleTest, GrBarcodeOnALockedRowThenAnUnlockedOneFillsTheUnlockedOneWithLibreOffice)
{
    testa(2024, 1);
    linea(1, 1, 30, eanOlio, QStringLiteral("V"), QStringLiteral("1"), 4);
    scrivi(QStringLiteral("gr1.xlsx"),
           flyer(QStringLiteral("PRODOTTI GR"), {{11, eanOlio}, {13, eanOlio}, {15, eanPasta}}, {11}));
    gr(QStringLiteral("gr1.xlsx"));

    const CartelleResult r = crea();
    EXPECT_TRUE(r.lockedCells.isEmpty()) << r.lockedCells.join(u' ').toStdString();
    EXPECT_TRUE(r.nowhere.empty());
    EXPECT_EQ(state.fatto_gr, (std::array<bool, 3>{true, false, false}));
    auto libro = apri(QStringLiteral("gr1.xlsx"));
    workbook::Sheet *foglio = libro->sheet(QStringLiteral("PRODOTTI GR"));
    ASSERT_TRUE(foglio);
    EXPECT_EQ(valore(foglio, 13, 2), QStringLiteral("4"));
    EXPECT_EQ(valore(foglio, 15, 2), QString());
}

// The steps up to the lines' places, with no workbook written: two cash lines of one barcode in
// different units cannot share its row (the second is listed), and a Gran Risparmio workbook
// without its sheet is named and its line listed as unreadable; the normal line waits for the
// order workbook.
TEST_F(CartelleTest, StepsPlaceEachLineOrSayWhyNotBeforeAnythingIsWritten)
{
    testa(2024, 1);
    linea(1, 1, 20, eanRiso, QStringLiteral("L"), QStringLiteral("2"), 3);
    linea(1, 2, 20, eanRiso, QStringLiteral("L"), QStringLiteral("2"), 2, QStringLiteral("FR"));
    linea(1, 3, 30, eanOlio, QStringLiteral("V"), QStringLiteral("1"), 4);
    linea(1, 4, 10, eanPasta, QVariant());
    scrivi(QStringLiteral("volantino cash 3.xlsx"), flyer(QStringLiteral("volantino"), {{7, eanRiso}}));
    scrivi(QStringLiteral("gr1.xlsx"), flyer(QStringLiteral("Foglio1"), {{8, eanOlio}}));
    gr(QStringLiteral("gr1.xlsx"));
    const QByteArray cash = leggiFile(dati() + QStringLiteral("/volantino cash 3.xlsx"));

    CostruzioneCartelle c(s, state, {QStringLiteral("06/03/2024"), QString(), QString()}, raccogli(), office);
    ASSERT_TRUE(finoAlleRighe(c));

    const CartelleResult &r = c.risultato();
    EXPECT_EQ(r.nowhere,
              (std::map<QString, QString>{
                  {QStringLiteral("2024/1/2"),
                   QStringLiteral("unità diversa sulla stessa riga del volantino volantino cash 3.xlsx")},
                  {QStringLiteral("2024/1/3"), QStringLiteral("volantino gr1.xlsx non leggibile")}}));
    EXPECT_TRUE(stato.contains(QStringLiteral(" Attenzione ... File ") +
                               QDir::toNativeSeparators(dati() + QStringLiteral("/gr1.xlsx")) +
                               QStringLiteral(" senza il foglio PRODOTTI GR")))
        << stato.join(u'\n').toStdString();
    ASSERT_EQ(c.volantini().size(), 2u);
    const auto riga = c.volantini().front().scritte.find(7);
    ASSERT_NE(riga, c.volantini().front().scritte.end());
    EXPECT_EQ(riga->second.colli, 3);
    EXPECT_EQ(riga->second.um, QStringLiteral("CT"));
    ASSERT_EQ(c.normali().size(), 1);
    EXPECT_EQ(c.normali().front()->key, (LineKey{2024, 1, 4}));
    EXPECT_EQ(leggiFile(dati() + QStringLiteral("/volantino cash 3.xlsx")), cash);
    EXPECT_FALSE(QFileInfo::exists(dati() + QStringLiteral("/ordine.xls")));
}

// Two cash flyers whose names differ only in case: the build reads and fills neither (no copy
// goes to LibreOffice), names both, and their lines wait in no flyer; both files stay as they were.
TEST_F(CartelleTest, TwoFlyersWhoseNamesDifferOnlyInCaseAreNamedAndNeitherFilled)
{
    testa(2024, 1);
    linea(1, 1, 20, eanRiso, QStringLiteral("L"), QStringLiteral("2"), 3);
    scrivi(QStringLiteral("volantino cash 3.xls"), flyer(QStringLiteral("volantino"), {{7, eanRiso}}));
    scrivi(QStringLiteral("VOLANTINO CASH 3.xls"),
           flyer(QStringLiteral("volantino"), {{7, eanRiso}, {8, eanOlio}}));
    const QString minuscolo = dati() + QStringLiteral("/volantino cash 3.xls");
    const QString maiuscolo = dati() + QStringLiteral("/VOLANTINO CASH 3.xls");
    const QByteArray primo = leggiFile(minuscolo);
    const QByteArray secondo = leggiFile(maiuscolo);

    CostruzioneCartelle c(s, state, {QStringLiteral("06/03/2024"), QString(), QString()}, raccogli(), office);
    ASSERT_TRUE(finoAlleRighe(c));
    c.riempiVolantini();

    const QString detto = stato.join(u'\n');
    EXPECT_TRUE(detto.contains(QDir::toNativeSeparators(minuscolo)) &&
                detto.contains(QDir::toNativeSeparators(maiuscolo)) &&
                detto.contains(QStringLiteral("diverso solo per maiuscole e minuscole")))
        << detto.toStdString();
    ASSERT_EQ(c.volantini().size(), 1u);
    EXPECT_TRUE(c.volantini().front().scritte.empty());
    EXPECT_EQ(c.risultato().nowhere.count(QStringLiteral("2024/1/1")), 1u);
    EXPECT_EQ(leggiFile(minuscolo), primo);
    EXPECT_EQ(leggiFile(maiuscolo), secondo);
}

// The temporary folder's disk is full: an .xls flyer cannot be copied there for LibreOffice. It is
// named with the cause and its line waits in no flyer; no conversion is started for it, and the
// flyer stays as it was.
TEST_F(CartelleTest, AnXlsFlyerThatCannotBeCopiedForTheConversionIsNamed)
{
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    SmallDisk disco(cartella.path(), 64);
    if (!disco.mounted())
        GTEST_SKIP() << disco.error().toStdString();
    testa(2024, 1);
    linea(1, 1, 20, eanRiso, QStringLiteral("L"), QStringLiteral("2"), 3);
    scrivi(QStringLiteral("volantino cash 3.xls"), flyer(QStringLiteral("volantino"), {{7, eanRiso}}));
    const QString volantino = dati() + QStringLiteral("/volantino cash 3.xls");
    const QByteArray prima = leggiFile(volantino);
    disco.leaveFree(0);

    {
        const EnvSetting temporanei("TMPDIR", cartella.path());
        CostruzioneCartelle c(s, state, {QStringLiteral("06/03/2024"), QString(), QString()}, raccogli(),
                              office);
        EXPECT_TRUE(finoAlleRighe(c));
        c.riempiVolantini();
        EXPECT_TRUE(stato.contains(QStringLiteral(" Attenzione ... File ") +
                                   QDir::toNativeSeparators(volantino) +
                                   QStringLiteral(" non copiato per la conversione: scrittura non riuscita "
                                                  "(disco pieno o non disponibile)")))
            << stato.join(u'\n').toStdString();
        ASSERT_EQ(c.volantini().size(), 1u);
        EXPECT_TRUE(c.volantini().front().scritte.empty());
        EXPECT_EQ(c.risultato().nowhere.count(QStringLiteral("2024/1/1")), 1u);
        EXPECT_EQ(c.risultato().conversions, 0);
    }
    EXPECT_EQ(leggiFile(volantino), prima);
}

// CAFFÈ is in cash promotion 62 and in GR promotion 63; the offers file lists them one way or the
// other, and the article keeps the offer kind of the last. An order made from each promotion and
// totalled as the editor does puts each line on its own promotion's flyer, the GR workbook found
// though its name on disk differs in case from the offers file's.
TEST_F(CartelleTest, APromotionLineGoesOnTheFlyerOfThePromotionItWasOrderedFrom)
{
    const QString caffe = QStringLiteral("8005555555555");
    const auto offerta = [&caffe](qint32 numero, const char *tipo, const QString &nome) {
        promozioni::RigaOfferta r = testdata::offerta(2024, numero, 50, caffe.toLongLong());
        r.dataPromozione = QStringLiteral("01/03/24");
        r.descrizione = QStringLiteral("CAFFÈ");
        r.imballo = 6;
        r.iva = QStringLiteral("22");
        r.costo = 3000;
        r.inizio = QStringLiteral("04/03/24");
        r.fine = QStringLiteral("17/03/24");
        r.tipo = QString::fromLatin1(tipo);
        r.pubblico = 4990;
        r.nome = nome;
        return promozioni::scriviOfferta(r);
    };
    const QString cash = offerta(62, "L", QStringLiteral("VOLANTINO 62"));
    const QString gr63 = offerta(63, "V", QStringLiteral("gr63.xlsx"));
    testdata::articolo(s.dati, {50, QStringLiteral("CAFFÈ"), QStringLiteral("CT"), 6, 3, 22});
    testdata::ean(s.dati, caffe, 50);
    scrivi(QStringLiteral("volantino cash 3.xlsx"), flyer(QStringLiteral("volantino"), {{7, caffe}}));
    scrivi(QStringLiteral("GR63.XLSX"), flyer(QStringLiteral("PRODOTTI GR"), {{8, caffe}}));
    // The shop takes part in both.
    const qint64 negozio = s.dati.scalar(QStringLiteral("SELECT codfat FROM clienti WHERE codcliente = 1"))
                               .toString()
                               .trimmed()
                               .toLongLong();
    QByteArray partecipa;
    for (const int numero : {62, 63})
        partecipa += QStringLiteral("2024%1%2S\r\n")
                         .arg(numero, 5, 10, QChar(u'0'))
                         .arg(negozio, 6, 10, QChar(u'0'))
                         .toLatin1();
    for (const QStringList &righe : {QStringList{cash, gr63}, QStringList{gr63, cash}}) {
        s.dati.exec(QStringLiteral("DELETE FROM movimenti"));
        s.dati.exec(QStringLiteral("DELETE FROM testa"));
        const QString offerte = dati() + QStringLiteral("/voriradura.txt");
        const QString adesioni = dati() + QStringLiteral("/darurazavev.txt");
        for (const auto &[file, testo] :
             {std::pair{offerte, textfile::toCp1252(righe.join(QStringLiteral("\r\n")) + "\r\n")},
              std::pair{adesioni, partecipa}}) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(testo);
        }
        double ricarico = 0;
        const promozioni::EsitoImport e = promozioni::elabora(s.dati, offerte, adesioni, ricarico, s.today());
        ASSERT_EQ(e.importate, 2) << e.messaggioScarti(offerte).toStdString();
        // Ordered from each: 4 cartons from the cash promotion, 3 from the GR one.
        std::map<qint32, qint32> ordini;
        for (const auto &[numero, quanti] : {std::pair{62, 4}, std::pair{63, 3}}) {
            s.dati.exec(QStringLiteral("UPDATE locmo SET sel = ? WHERE bnumer = ?"), {quanti, numero});
            const auto o = promozioni::creo_off(s.dati, {2024, numero, 0, 0}, {}, QDate(2024, 3, 5));
            ASSERT_TRUE(o);
            ordini[numero] = o->numero;
            orders::totalizza(s.dati, o->anno, o->numero, orders::TotalMode::Full);
        }
        s.dati.exec(QStringLiteral("UPDATE testa SET sel = 'X'"));

        CostruzioneCartelle c(s, state, {QStringLiteral("06/03/2024"), QString(), QString()}, raccogli(),
                              office);
        ASSERT_TRUE(finoAlleRighe(c)) << stato.join(u'\n').toStdString();
        EXPECT_TRUE(c.risultato().nowhere.empty()) << stato.join(u'\n').toStdString();
        std::map<QString, QString> dove;
        for (const Volantino &v : c.volantini())
            for (const auto &[riga, q] : v.scritte)
                for (const LineKey &k : q.linee)
                    dove[QStringLiteral("%1 x%2").arg(k.numero).arg(q.colli)] = v.nome;
        EXPECT_EQ(dove,
                  (std::map<QString, QString>{
                      {QStringLiteral("%1 x4").arg(ordini[62]), QStringLiteral("volantino cash 3.xlsx")},
                      {QStringLiteral("%1 x3").arg(ordini[63]), QStringLiteral("GR63.XLSX")}}))
            << righe.first().toStdString();
        stato.clear();
    }
}
