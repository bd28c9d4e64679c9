#include "finestre_fixture.h"
#include "flyer_fixture.h"
#include "orders/linetotal.h"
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

// The workbook window's fixture without its orders.
class CartelleTest : public FinestreTest
{
protected:
    static void SetUpTestSuite() { office = std::make_shared<Office>(); }
    static void TearDownTestSuite() { office.reset(); }

    void SetUp() override
    {
        FinestreTest::SetUp();
        s.dati.execScript(QStringLiteral("DELETE FROM movimenti; DELETE FROM testa"));
        // The shop's settings, as the start reads them from its record.
        s.codice_cedi = 1234;
        s.distributore = QStringLiteral("AGENTE1");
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

    // A Gran Risparmio promotion of the offers naming its workbook (number 0: one the test does not
    // name).
    void gr(const QString &name, qint32 numero = 0)
    {
        s.dati.insert(QStringLiteral("locte"), {{QStringLiteral("anno"), 2024},
                                                {QStringLiteral("numero"), numero},
                                                {QStringLiteral("tipo"), QStringLiteral("V")},
                                                {QStringLiteral("dsccliente"), name}});
    }

    // Articles on the lines of promotion `numero` of the offers.
    void inPromozione(std::initializer_list<qint32> articoli, qint32 numero = 0)
    {
        for (const qint32 a : articoli)
            s.dati.insert(QStringLiteral("locmo"), {{QStringLiteral("bannoc"), 2024},
                                                    {QStringLiteral("bnumer"), numero},
                                                    {QStringLiteral("articoli"), QString::number(a)}});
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

    // One record of the distributor's offers: promotion `numero` of 2024 and one of its articles.
    struct Offerta
    {
        qint32 numero;
        const char *tipo;
        QString nome; // the promotion's name: a Gran Risparmio one's names its workbook
        qint32 articolo;
        QString ean;
        QString descrizione;
    };

    // The offers as the offers window imports them, in the order given, the shop taking part in
    // every promotion.
    void importaOfferte(const std::vector<Offerta> &righe)
    {
        const qint64 negozio =
            s.dati.scalar(QStringLiteral("SELECT codfat FROM clienti WHERE codcliente = 1"))
                .toString()
                .trimmed()
                .toLongLong();
        QStringList offerte;
        QByteArray partecipa;
        for (const Offerta &o : righe) {
            promozioni::RigaOfferta r = testdata::offerta(2024, o.numero, o.articolo, o.ean.toLongLong());
            r.dataPromozione = QStringLiteral("01/03/24");
            r.descrizione = o.descrizione;
            r.imballo = 6;
            r.iva = QStringLiteral("22");
            r.costo = 3000;
            r.inizio = QStringLiteral("04/03/24");
            r.fine = QStringLiteral("17/03/24");
            r.tipo = QString::fromLatin1(o.tipo);
            r.pubblico = 4990;
            r.nome = o.nome;
            offerte << promozioni::scriviOfferta(r);
            partecipa += QStringLiteral("2024%1%2S\r\n")
                             .arg(o.numero, 5, 10, QChar(u'0'))
                             .arg(negozio, 6, 10, QChar(u'0'))
                             .toLatin1();
        }
        const QString fileOfferte = dati() + QStringLiteral("/voriradura.txt");
        const QString adesioni = dati() + QStringLiteral("/darurazavev.txt");
        for (const auto &[file, testo] :
             {std::pair{fileOfferte, textfile::toCp1252(offerte.join(QStringLiteral("\r\n")) + "\r\n")},
              std::pair{adesioni, partecipa}}) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(testo);
        }
        double ricarico = 0;
        const promozioni::EsitoImport e =
            promozioni::elabora(s.dati, fileOfferte, adesioni, ricarico, s.today());
        ASSERT_EQ(e.importate, int(righe.size())) << e.messaggioScarti(fileOfferte).toStdString();
    }

    // "Crea Ordine" of promotion `numero` with `quanti` of each of its lines, totalled as the editor
    // does opening it, chosen for the sending; its number.
    qint32 ordineDa(qint32 numero, double quanti)
    {
        s.dati.exec(QStringLiteral("UPDATE locmo SET sel = ? WHERE bnumer = ?"), {quanti, numero});
        const auto o = promozioni::creo_off(s.dati, {2024, numero, 0, 0}, {}, s.today());
        EXPECT_TRUE(o);
        if (!o)
            return 0;
        orders::totalizza(s.dati, o->anno, o->numero, orders::TotalMode::Full);
        s.dati.exec(QStringLiteral("UPDATE testa SET sel = 'X' WHERE anno = ? AND numero = ?"),
                    {o->anno, o->numero});
        return o->numero;
    }

    // A line of the article added to order `numero` of 2024 as quick entry adds one (the article's
    // words, unit and pack), the order totalled after it.
    void aggiungi(qint32 numero, qint32 articolo, const QString &ean, double quanti)
    {
        const auto a = s.dati.first(
            QStringLiteral("SELECT desart, ivart, umart, imbart FROM articolo WHERE codart = ?"), {articolo});
        ASSERT_TRUE(a) << articolo;
        orders::Line l;
        l.bdator = s.today();
        l.articoli = articolo;
        l.eanrig = ean;
        l.descrizione = a->value(0).toString();
        l.iva = a->value(1).toInt();
        l.unitam = a->value(2).toString();
        l.imballo = a->value(3).toDouble();
        l.quantita = quanti;
        l.colli = orders::pezziCartoni(l.unitam, quanti, l.imballo);
        l.prezzo = Currency::fromDouble(1);
        orders::appendLines(s.dati, 2024, numero, {l});
        orders::totalizza(s.dati, 2024, numero, orders::TotalMode::Full);
    }

    // "Crea file Excel" and "Invia" in the workbook window, its mails going to the loopback server;
    // the workbooks they carried, read back from the mails' bytes, by name (`allegati` names each
    // as often as it went).
    std::map<QString, std::unique_ptr<workbook::Workbook>> creaEInvia()
    {
        std::map<QString, std::unique_ptr<workbook::Workbook>> libri;
        SmtpTestServer smtp;
        EXPECT_GT(smtp.port(), 0) << smtp.error().toStdString();
        postaDelNegozio();
        s.modo_invio = 0;
        trxordMB w(s);
        w.setTransport(postaInLocale(smtp.port()));
        premi(w, "Command1");
        EXPECT_TRUE(attivo(w, "Command3")) << statoFinestra(w).toStdString();
        premi(w, "Command3");
        finestra = statoFinestra(w);
        allegati.clear();
        for (const QVariantMap &mail : smtp.mails())
            for (const QVariant &a : mail.value(QStringLiteral("attachments")).toList()) {
                const QString nome = a.toMap().value(QStringLiteral("name")).toString();
                allegati << nome;
                const QString file = arrivati.filePath(nome);
                QFile f(file);
                EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(QByteArray::fromBase64(a.toMap().value(QStringLiteral("data")).toByteArray()));
                f.close();
                QString error;
                libri[nome] = workbook::Workbook::open(file, &error, office);
                EXPECT_TRUE(libri[nome]) << nome.toStdString() << ": " << error.toStdString();
            }
        return libri;
    }

    // The quantity cell of a flyer's row (column B), as the mail carried it.
    static QString quantita(const std::map<QString, std::unique_ptr<workbook::Workbook>> &libri,
                            const QString &nome, const char *foglio, int riga)
    {
        const auto l = libri.find(nome);
        if (l == libri.end() || !l->second || !l->second->sheet(QString::fromLatin1(foglio)))
            return QStringLiteral("(non inviato)");
        return valore(l->second->sheet(QString::fromLatin1(foglio)), riga, 2);
    }

    static std::shared_ptr<Office> office;
    SendingState state;
    QTemporaryDir arrivati;
    QStringList allegati;
    QString finestra;
};

std::shared_ptr<Office> CartelleTest::office;

// Where a line is looked for, by the promotion its order was made from and those its article is
// on, and whether "ordine.xls" takes it where no flyer lists it (a line ordered at the list's terms); the
// line's own offer kind plays no part.
TEST(Destino, ByTheOrdersPromotionAndThoseOfTheArticle)
{
    using Via = Destino::Via;
    struct Caso
    {
        const char *nome;
        const char *ordine;   // the kind of the order's promotion ("": none)
        bool numero;          // the order keeps its promotion's number
        const char *articolo; // "sua": on a line of the order's promotion; "altra": of another; "": none
        const char *tipart;
        Destino atteso;
    } casi[] = {
        {"ordine normale, articolo di nessuna promozione", "", false, "", "1", {}},
        {"ordine normale, articolo in promozione", "", false, "altra", "1", {Via::Volantini, {}, true}},
        {"ordine cash, riga di nessuna promozione", "L", true, "", "1", {}},
        {"ordine GR, riga di nessuna promozione", "V", true, "", "2", {}},
        {"ordine cash, riga della sua promozione", "L", true, "sua", "1", {Via::Promozione}},
        {"ordine GR, riga della sua promozione", "V", true, "sua", "3", {Via::Promozione}},
        {"ordine cash, surgelato della sua promozione", "L", true, "sua", "0", {}},
        {"ordine GR, surgelato della sua promozione", "V", true, "sua", "0", {Via::Promozione}},
        {"ordine cash, riga dell'altra promozione", "L", true, "altra", "1", {Via::Volantini, {}, true}},
        {"ordine GR, riga dell'altra promozione", "V", true, "altra", "1", {Via::Volantini, {}, true}},
        {"ordine cash della versione precedente",
         "L",
         false,
         "altra",
         "1",
         {Via::Volantini, QStringLiteral("L")}},
        {"ordine GR della versione precedente",
         "V",
         false,
         "altra",
         "0",
         {Via::Volantini, QStringLiteral("V")}},
        {"ordine GR della versione precedente, riga di nessuna promozione", "V", false, "", "1", {}},
        {"promozione di un altro tipo", "", true, "sua", "1", {Via::Volantini}},
    };
    for (const Caso &c : casi)
        for (const QVariant &tipoff :
             {QVariant(), QVariant(QStringLiteral("L")), QVariant(QStringLiteral("V"))}) {
            SCOPED_TRACE(std::string(c.nome) + ", tipoff " + tipoff.toString().toStdString());
            SelectedLine l;
            l.tipoff = tipoff;
            l.tipart = QString::fromLatin1(c.tipart);
            PromozioniRiga p;
            p.tipoOrdine = QString::fromLatin1(c.ordine);
            p.numeroOrdine = c.numero;
            p.nellaPromozione = qstrcmp(c.articolo, "sua") == 0;
            p.inPromozione = *c.articolo != 0;
            const Destino d = destino(l, p);
            EXPECT_EQ(int(d.via), int(c.atteso.via));
            EXPECT_EQ(d.primi, c.atteso.primi);
            EXPECT_EQ(d.altrimentiNormale, c.atteso.altrimentiNormale);
        }
}

// Every line lands in exactly one workbook (.xlsx flyers, the order workbook as .xls read back): a
// line of no promotion on the order workbook whatever its offer kind (frozen too), a promoted
// article on the first flyer that lists it whatever its offer kind (frozen goods past the cash
// flyer), the lines of one barcode summed, an empty A cell never matched; a normal order's line of a
// promoted article that no flyer lists goes on the order workbook.
TEST_F(CartelleTest, EveryLineLandsInOneWorkbookSavedByLibreOffice)
{
    testa(2024, 1);
    testa(2024, 2);
    testa(2023, 9);
    linea(1, 1, 10, eanPasta, QVariant());                                                       // normal
    linea(1, 2, 20, eanRiso, QStringLiteral("L"), QStringLiteral("2"), 3);                       // cash
    linea(1, 3, 30, eanOlio, QStringLiteral("V"), QStringLiteral("0"), 2, QStringLiteral("FR")); // GR
    linea(2, 1, 40, eanPesce, QStringLiteral("L"), QStringLiteral("0"), 4); // in no promotion: normal
    linea(2, 2, 20, eanRiso, QVariant(), QStringLiteral("2"), 5);           // promoted, no offer kind
    linea(2, 3, 20, eanRiso, QStringLiteral("L"), QStringLiteral("2"), 2);  // same barcode: summed
    linea(9, 1, 50, eanAssente, QStringLiteral("V"), QStringLiteral("1"), 1, QStringLiteral("CT"),
          2023); // in no flyer: normal
    inPromozione({20, 30, 50});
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
    EXPECT_TRUE(r.nowhere.empty()) << r.nowhere.begin()->first.toStdString();
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT count(*) FROM promozioni")).toInt(), 2 + 1 + 2 + 2 + 1);

    // The cash flyer: the three lines of the promoted article summed on the barcode's row, the rest
    // emptied.
    auto cash = apri(QStringLiteral("volantino cash 12.xlsx"));
    workbook::Sheet *v = cash->sheet(QStringLiteral("volantino"));
    EXPECT_EQ(valore(v, 4, 2), QStringLiteral("10"));
    EXPECT_TRUE(v->cell(5, 2).isEmpty());
    EXPECT_TRUE(v->cell(6, 2).isEmpty());             // frozen goods go past the cash flyer
    EXPECT_EQ(valore(v, 1, 2), QStringLiteral("99")); // empty A: untouched
    EXPECT_EQ(valore(v, 2, 2), QStringLiteral("99")); // a heading: untouched
    EXPECT_EQ(valore(v, 3, 4),
              QStringLiteral("Cliente: 001234 ") + QStringLiteral("SUPERMERCATO ROSSI").leftJustified(35));
    auto grBook = apri(QStringLiteral("GR 7.xlsx"));
    workbook::Sheet *g = grBook->sheet(QStringLiteral("PRODOTTI GR"));
    EXPECT_EQ(valore(g, 8, 2), QStringLiteral("2 FR"));
    EXPECT_TRUE(g->cell(9, 2).isEmpty());

    // The order workbook: the lines of no promotion and the one no flyer lists, in goods-type order,
    // and the totals line.
    auto ordine = apri(QStringLiteral("ordine.xls"));
    workbook::Sheet *o = ordine->sheet(0);
    EXPECT_EQ(o->cell(1, 1).text, QStringLiteral("ORDINE NORMALE DEL  06/03/2024"));
    EXPECT_EQ(o->cell(2, 1).text, QStringLiteral("CLIENTE : 001234 ") +
                                      QStringLiteral("SUPERMERCATO ROSSI").leftJustified(35) +
                                      QStringLiteral(" Agente: AGENTE1"));
    QStringList eans;
    for (int row = 4; row <= 6; ++row)
        eans << o->cell(row, 2).text;
    EXPECT_EQ(eans, (QStringList{eanPesce, eanAssente, eanPasta}));
    EXPECT_EQ(o->cell(4, 5).text, QStringLiteral("SURGELATI"));
    EXPECT_TRUE(o->cell(7, 2).isEmpty());
    EXPECT_EQ(o->cell(9, 2).text,
              QStringLiteral("TOTALE IMPONIBILE ORDINE(Normale+Cash+GR) = €  123,00 TOTALE COLLI = 12"));

    // Marking: the lines of the workbooks mailed went, every other line waits with its order.
    const QString gr7 = QStringLiteral("C:\\tarvek\\GR 7.xlsx");
    const SentOrders tutte = ordiniDaMarcare(r, {r.nomefile, r.nomefileE, gr7});
    EXPECT_EQ(tutte.orders, r.selection.orders);
    EXPECT_EQ(tutte.carried.size(), 7);
    EXPECT_TRUE(tutte.leftOut.isEmpty());
    EXPECT_EQ(ordiniDaMarcare(r, {r.nomefile, r.nomefileE}).leftOut, (QSet<LineKey>{{2024, 1, 3}}));
    EXPECT_EQ(ordiniDaMarcare(r, {r.nomefileE}).carried,
              (QSet<LineKey>{{2024, 1, 2}, {2024, 2, 2}, {2024, 2, 3}}));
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
    inPromozione({20, 30, 40});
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
        s.dati.execScript(
            QStringLiteral("DELETE FROM testa; DELETE FROM movimenti; DELETE FROM locte; DELETE FROM locmo"));
        for (const QString &f : QDir(dati()).entryList(QDir::Files))
            QFile::remove(dati() + u'/' + f);
        stato.clear();
        testa(2024, 1);
        linea(1, 1, 10, eanPasta, QVariant());
        linea(1, 2, 20, eanRiso, c.gr ? QStringLiteral("V") : QStringLiteral("L"));
        inPromozione({20});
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
        for (int art = 0; art < 600; art += 2)
            inPromozione({art});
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
    inPromozione({30});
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
    inPromozione({20, 30});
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
    // Each named with what the clerk can do.
    EXPECT_TRUE(
        stato.contains(QStringLiteral("Riga non inviata: ordine 1/2024 riga 3 articolo 30 - volantino "
                                      "gr1.xlsx non leggibile: metterne nella cartella dati uno "
                                      "leggibile e creare di nuovo i file")))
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

// A promoted article whose barcode the catalogue holds with a blank in front (another barcode than
// the one without it), beside another: the build's table of promoted barcodes takes each as the
// catalogue holds it, the line's own once; the line still finds the flyer's row of its digits, which
// the flyer reads as a number.
TEST_F(CartelleTest, APromotedArticlesBarcodesGoAsTheCatalogueHoldsThem)
{
    const QString bianco = QStringLiteral(" 12345670");
    testa(2024, 1);
    linea(1, 1, 20, bianco, QStringLiteral("L"), QStringLiteral("2"), 3);
    testdata::ean(s.dati, eanRiso, 20);
    inPromozione({20});
    scrivi(QStringLiteral("volantino cash 3.xlsx"),
           flyer(QStringLiteral("volantino"), {{7, QStringLiteral("12345670")}}));

    CostruzioneCartelle c(s, state, {QStringLiteral("06/03/2024"), QString(), QString()}, raccogli(), office);
    ASSERT_TRUE(finoAlleRighe(c));

    QStringList promossi;
    for (QSqlQuery q =
             s.dati.exec(QStringLiteral("SELECT eanarp FROM promozioni WHERE codarp = 20 ORDER BY rowid"));
         q.next();)
        promossi << q.value(0).toString();
    EXPECT_EQ(promossi, QStringList({bianco, eanRiso}));
    EXPECT_TRUE(c.risultato().nowhere.empty()) << stato.join(u'\n').toStdString();
    ASSERT_EQ(c.volantini().size(), 1u);
    const auto riga = c.volantini().front().scritte.find(7);
    ASSERT_NE(riga, c.volantini().front().scritte.end());
    EXPECT_EQ(riga->second.colli, 3);
}

// Two cash flyers whose names differ only in case: the build reads and fills neither (no copy
// goes to LibreOffice), names both, and their lines wait in no flyer; both files stay as they were.
TEST_F(CartelleTest, TwoFlyersWhoseNamesDifferOnlyInCaseAreNamedAndNeitherFilled)
{
    testa(2024, 1);
    linea(1, 1, 20, eanRiso, QStringLiteral("L"), QStringLiteral("2"), 3);
    inPromozione({20});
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
    inPromozione({20});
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
    scrivi(QStringLiteral("volantino cash 3.xlsx"), flyer(QStringLiteral("volantino"), {{7, caffe}}));
    scrivi(QStringLiteral("GR63.XLSX"), flyer(QStringLiteral("PRODOTTI GR"), {{8, caffe}}));
    const Offerta cash{62, "L", QStringLiteral("VOLANTINO 62"), 50, caffe, QStringLiteral("CAFFÈ")};
    const Offerta gr63{63, "V", QStringLiteral("gr63.xlsx"), 50, caffe, QStringLiteral("CAFFÈ")};
    for (const std::vector<Offerta> &righe : {std::vector{cash, gr63}, std::vector{gr63, cash}}) {
        SCOPED_TRACE(righe.front().numero);
        s.dati.execScript(QStringLiteral("DELETE FROM movimenti; DELETE FROM testa"));
        ASSERT_NO_FATAL_FAILURE(importaOfferte(righe));
        // Ordered from each: 4 cartons from the cash promotion, 3 from the GR one.
        const qint32 daCash = ordineDa(62, 4);
        const qint32 daGr = ordineDa(63, 3);

        CostruzioneCartelle c(s, state, {QStringLiteral("06/03/2024"), QString(), QString()}, raccogli(),
                              office);
        ASSERT_TRUE(finoAlleRighe(c)) << stato.join(u'\n').toStdString();
        EXPECT_TRUE(c.risultato().nowhere.empty()) << stato.join(u'\n').toStdString();
        std::map<QString, QString> dove;
        for (const Volantino &v : c.volantini())
            for (const auto &[riga, q] : v.scritte)
                for (const LineKey &k : q.linee)
                    dove[QStringLiteral("%1 x%2").arg(k.numero).arg(q.colli)] = v.nome;
        EXPECT_EQ(dove, (std::map<QString, QString>{
                            {QStringLiteral("%1 x4").arg(daCash), QStringLiteral("volantino cash 3.xlsx")},
                            {QStringLiteral("%1 x3").arg(daGr), QStringLiteral("GR63.XLSX")}}));
        stato.clear();
    }
}

// The look-up in every flyer for a line of a promoted article, its order of no promotion or of the
// previous version (its kind kept, not its number): the first flyer whose row can be written takes
// it, a locked row is named only when no flyer's can be; a line ordered at the list's terms that no
// flyer lists goes on "ordine.xls", one of an order of the previous version is named. So does one
// whose only forms listing it are forms the build never sends (a fourth GR, a promotion naming no
// flyer, a name not valid, the cash flyer's file); a form that would be sent and is missing keeps it
// named, first among the reasons; an order made from a form never sent is named.
TEST_F(CartelleTest, TheFirstFlyerWhoseRowCanBeWrittenTakesALineAndOrdineXlsOneNoFlyerLists)
{
    const QString tonno = QStringLiteral("8007777777777");
    // A further GR promotion of the offers, after 82 and 83: its number, the name it gives, and
    // whether that file is in the data folder (listing the line's barcode where the promotion lists
    // its article).
    struct Altra
    {
        qint32 numero;
        const char *nome;
        bool scritta;
    };
    struct Caso
    {
        const char *nome;
        const char *ordineTipo;             // the order's kind (an order of the previous version), or none
        std::map<int, QString> natale, bis; // the rows of GR NATALE 82 and GR BIS 83
        QSet<int> bloccateNatale, bloccateBis;
        const char *dove;   // the flyer that takes the line, "ordine.xls", or none: named
        const char *motivo; // why it is named
        std::vector<Altra> altre = {};
        std::vector<qint32> elencano = {82, 83}; // the promotions listing the article, in this order
        qint32 daPromozione = 0;                 // the promotion the order was made from
        bool cash = false;                       // a cash flyer not listing it in the data folder
    } casi[] = {
        {"locked on the first, writable on the second",
         "",
         {{11, tonno}},
         {{9, tonno}},
         {11},
         {},
         "GR BIS 83.xlsx",
         ""},
        {"writable on the first", "", {{11, tonno}}, {{9, tonno}}, {}, {}, "GR NATALE 82.xlsx", ""},
        {"locked on both",
         "",
         {{11, tonno}},
         {{9, tonno}},
         {11},
         {9},
         "",
         "cella protetta GR NATALE 82.xlsx!B11"},
        {"on no flyer", "", {{11, eanPasta}}, {{9, eanRiso}}, {}, {}, "ordine.xls", ""},
        {"on no flyer, an order of the previous version",
         "VUDU ZEZOZUDEV",
         {{11, eanPasta}},
         {{9, eanRiso}},
         {},
         {},
         "",
         "articolo in promozione non presente in nessun volantino"},
        {"only on a fourth GR form",
         "",
         {{11, eanPasta}},
         {{9, eanRiso}},
         {},
         {},
         "ordine.xls",
         "",
         {{84, "GR TERZO 84.xlsx", true}, {85, "GR QUARTO 85.xlsx", true}},
         {85}},
        {"only on a promotion naming no flyer",
         "",
         {{11, eanPasta}},
         {{9, eanRiso}},
         {},
         {},
         "ordine.xls",
         "",
         {{84, "", false}},
         {84}},
        {"only on a promotion whose flyer name is not valid",
         "",
         {{11, eanPasta}},
         {{9, eanRiso}},
         {},
         {},
         "ordine.xls",
         "",
         {{84, "..\\GR 84.xlsx", false}},
         {84}},
        {"only on a GR promotion naming the cash flyer's file",
         "",
         {{11, eanPasta}},
         {{9, eanRiso}},
         {},
         {},
         "ordine.xls",
         "",
         {{84, "volantino cash 3.xlsx", false}},
         {84},
         0,
         true},
        {"only on a GR form missing from the data folder",
         "",
         {{11, eanPasta}},
         {{9, eanRiso}},
         {},
         {},
         "",
         "volantino GR 84.xlsx della promozione 84/2024 non presente nella cartella dati",
         {{84, "GR 84.xlsx", false}},
         {84}},
        {"on a fourth GR form and on a form missing from the data folder",
         "",
         {{11, eanPasta}},
         {{9, eanRiso}},
         {},
         {},
         "",
         "volantino GR 84.xlsx della promozione 84/2024 non presente nella cartella dati",
         {{84, "GR 84.xlsx", false}, {85, "GR QUARTO 85.xlsx", true}},
         {85, 84}},
        {"ordered from the fourth GR promotion",
         "",
         {{11, eanPasta}},
         {{9, eanRiso}},
         {},
         {},
         "",
         "volantino GR QUARTO 85.xlsx della promozione 85/2024 oltre i tre volantini GR che si inviano",
         {{84, "GR TERZO 84.xlsx", true}, {85, "GR QUARTO 85.xlsx", true}},
         {85},
         85},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        s.dati.execScript(
            QStringLiteral("DELETE FROM testa; DELETE FROM movimenti; DELETE FROM locte; DELETE FROM locmo"));
        state = SendingState();
        stato.clear();
        for (const QString &vecchio : QDir(dati()).entryList({QStringLiteral("*.xlsx")}, QDir::Files))
            ASSERT_TRUE(QFile::remove(dati() + u'/' + vecchio));
        scrivi(QStringLiteral("GR NATALE 82.xlsx"),
               flyer(QStringLiteral("PRODOTTI GR"), c.natale, c.bloccateNatale));
        scrivi(QStringLiteral("GR BIS 83.xlsx"), flyer(QStringLiteral("PRODOTTI GR"), c.bis, c.bloccateBis));
        if (c.cash)
            scrivi(QStringLiteral("volantino cash 3.xlsx"),
                   flyer(QStringLiteral("volantino"), {{7, eanPasta}}));
        gr(QStringLiteral("GR NATALE 82.xlsx"), 82);
        gr(QStringLiteral("GR BIS 83.xlsx"), 83);
        for (const Altra &a : c.altre) {
            gr(QString::fromLatin1(a.nome), a.numero);
            const bool elenca = std::find(c.elencano.begin(), c.elencano.end(), a.numero) != c.elencano.end();
            if (a.scritta)
                scrivi(QString::fromLatin1(a.nome),
                       flyer(QStringLiteral("PRODOTTI GR"), {{5, elenca ? tonno : eanRiso}}));
        }
        for (const qint32 numero : c.elencano)
            inPromozione({70}, numero);
        testa(2024, 1);
        s.dati.exec(
            QStringLiteral("UPDATE testa SET ordine_tipo = ?, anno_promozione = ?, numero_promozione = "
                           "? WHERE numero = 1"),
            {QString::fromLatin1(c.ordineTipo), c.daPromozione ? QVariant(2024) : QVariant(),
             c.daPromozione ? QVariant(c.daPromozione) : QVariant()});
        linea(1, 1, 70, tonno, QStringLiteral("V"), QStringLiteral("2"), 4);

        CostruzioneCartelle cc(s, state, {QStringLiteral("06/03/2024"), QString(), QString()}, raccogli(),
                               office);
        ASSERT_TRUE(finoAlleRighe(cc)) << stato.join(u'\n').toStdString();
        QString dove;
        for (const Volantino &v : cc.volantini())
            for (const auto &[riga, q] : v.scritte)
                if (q.linee.contains(LineKey{2024, 1, 1}))
                    dove = v.nome;
        if (cc.normali().size() == 1)
            dove = QStringLiteral("ordine.xls");
        EXPECT_EQ(dove, QString::fromLatin1(c.dove)) << stato.join(u'\n').toStdString();
        const auto nominata = cc.risultato().nowhere.find(QStringLiteral("2024/1/1"));
        EXPECT_EQ(nominata == cc.risultato().nowhere.end() ? QString() : nominata->second,
                  QString::fromLatin1(c.motivo));
        EXPECT_EQ(stato.join(u'\n').contains(QStringLiteral("Riga non inviata")), *c.motivo != 0)
            << stato.join(u'\n').toStdString();
        // A GR form past the third is named by its file, beside its kind.
        for (size_t i = 1; i < c.altre.size(); ++i)
            EXPECT_TRUE(
                stato.contains(QStringLiteral(" Attenzione ... File %1, volantino GR della promozione "
                                              "%2/2024 oltre il terzo: non compilato")
                                   .arg(QString::fromLatin1(c.altre[i].nome))
                                   .arg(c.altre[i].numero)))
                << stato.join(u'\n').toStdString();
    }
}

// A folder where the offers name a Gran Risparmio workbook (.xls, which goes through LibreOffice,
// and .xlsx): named as a folder, never as a full disk, its line listed as on an unreadable flyer.
TEST_F(CartelleTest, AFolderUnderAFlyersNameIsNamedAsAFolder)
{
    for (const char *nome : {"gr1.xls", "gr1.xlsx"}) {
        SCOPED_TRACE(nome);
        s.dati.execScript(
            QStringLiteral("DELETE FROM testa; DELETE FROM movimenti; DELETE FROM locte; DELETE FROM locmo"));
        stato.clear();
        ASSERT_TRUE(QDir(dati()).mkpath(QString::fromLatin1(nome)));
        gr(QString::fromLatin1(nome));
        inPromozione({30});
        testa(2024, 1);
        linea(1, 1, 30, eanOlio, QStringLiteral("V"), QStringLiteral("1"), 4);

        CostruzioneCartelle c(s, state, {QStringLiteral("06/03/2024"), QString(), QString()}, raccogli(),
                              office);
        ASSERT_TRUE(finoAlleRighe(c));
        const QString cartella = QDir::toNativeSeparators(dati() + u'/' + QString::fromLatin1(nome));
        EXPECT_TRUE(stato.contains(QStringLiteral(" Attenzione ... File ") + cartella +
                                   QStringLiteral(" non letto: al suo posto c'è una cartella, non una "
                                                  "cartella di lavoro")))
            << stato.join(u'\n').toStdString();
        EXPECT_FALSE(stato.join(u'\n').contains(QStringLiteral("disco"))) << stato.join(u'\n').toStdString();
        EXPECT_EQ(c.risultato().nowhere,
                  (std::map<QString, QString>{
                      {QStringLiteral("2024/1/1"), QStringLiteral("volantino %1 non leggibile").arg(nome)}}));
        ASSERT_TRUE(QDir(dati()).rmdir(QString::fromLatin1(nome)));
    }
}

// A cash promotion's order and a GR promotion's order, each with a normal article added (quick
// entry) and an article of the other promotion: sent by mail, the mailed forms carry each line
// once: the promotion's own lines on its form, the other promotion's article where the look-up in
// every flyer puts it (the cash flyer first), the normal lines in "ordine.xls"; every line goes,
// both orders are sent.
TEST_F(CartelleTest, LinesOfNoPromotionAndOfTheOtherPromotionGoWhereTheyBelongLibreOffice)
{
    const QString caffe = QStringLiteral("8005555555555"), tonno = QStringLiteral("8007777777777");
    scrivi(QStringLiteral("volantino cash 3.xlsx"), flyer(QStringLiteral("volantino"), {{7, caffe}}));
    scrivi(QStringLiteral("gr63.xlsx"), flyer(QStringLiteral("PRODOTTI GR"), {{8, tonno}}));
    ASSERT_NO_FATAL_FAILURE(
        importaOfferte({{62, "L", QStringLiteral("VOLANTINO 62"), 50, caffe, QStringLiteral("CAFFÈ")},
                        {63, "V", QStringLiteral("gr63.xlsx"), 70, tonno, QStringLiteral("TONNO")}}));
    testdata::articolo(s.dati, {10, QStringLiteral("PASTA"), QStringLiteral("CT"), 6, 1, 22});
    testdata::ean(s.dati, eanPasta, 10);
    const qint32 daCash = ordineDa(62, 4);
    ASSERT_NO_FATAL_FAILURE(aggiungi(daCash, 10, eanPasta, 2));
    ASSERT_NO_FATAL_FAILURE(aggiungi(daCash, 70, tonno, 3));
    const qint32 daGr = ordineDa(63, 5);
    ASSERT_NO_FATAL_FAILURE(aggiungi(daGr, 10, eanPasta, 7));
    ASSERT_NO_FATAL_FAILURE(aggiungi(daGr, 50, caffe, 6));

    const auto libri = creaEInvia();
    EXPECT_EQ(allegati, (QStringList{QStringLiteral("ordine.xls"), QStringLiteral("volantino cash 3.xlsx"),
                                     QStringLiteral("gr63.xlsx")}))
        << finestra.toStdString();
    EXPECT_EQ(quantita(libri, QStringLiteral("volantino cash 3.xlsx"), "volantino", 7), QStringLiteral("10"));
    EXPECT_EQ(quantita(libri, QStringLiteral("gr63.xlsx"), "PRODOTTI GR", 8), QStringLiteral("8"));
    ASSERT_TRUE(libri.count(QStringLiteral("ordine.xls")) && libri.at(QStringLiteral("ordine.xls")));
    workbook::Sheet *o = libri.at(QStringLiteral("ordine.xls"))->sheet(0);
    QStringList normali;
    for (int row = 4; row <= 5; ++row)
        normali << o->cell(row, 2).text + u' ' + valore(o, row, 1);
    normali.sort();
    EXPECT_EQ(normali, (QStringList{eanPasta + QStringLiteral(" 2"), eanPasta + QStringLiteral(" 7")}));
    EXPECT_TRUE(o->cell(6, 2).isEmpty());
    EXPECT_FALSE(finestra.contains(QStringLiteral("Riga non inviata"))) << finestra.toStdString();
    EXPECT_TRUE(finestra.contains(QStringLiteral("TUTTI GLI ORDINI SONO STATI INVIATI.")))
        << finestra.toStdString();
    for (const qint32 numero : {daCash, daGr}) {
        EXPECT_EQ(leggiTesta(2024, numero).value(0).toString(), QStringLiteral("T")) << numero;
        EXPECT_EQ(righeInviate(2024, numero), 3) << numero;
    }
}

// FUSILLI is in GR promotions 82 and 83, each with its own form. Ordered from each, each order's
// line goes on its own promotion's form; a normal order's line and an order of the previous
// version (its kind kept, not its number) go on the first GR form that lists it. Mailed, each form
// carries its own quantities.
TEST_F(CartelleTest, TwoGrPromotionsSharingAnArticleEachTakeTheirOwnLinesLibreOffice)
{
    const QString fusilli = QStringLiteral("8009000000009");
    scrivi(QStringLiteral("gr82.xlsx"), flyer(QStringLiteral("PRODOTTI GR"), {{8, fusilli}}));
    scrivi(QStringLiteral("gr83.xlsx"), flyer(QStringLiteral("PRODOTTI GR"), {{8, fusilli}}));
    ASSERT_NO_FATAL_FAILURE(
        importaOfferte({{82, "V", QStringLiteral("gr82.xlsx"), 9, fusilli, QStringLiteral("FUSILLI")},
                        {83, "V", QStringLiteral("gr83.xlsx"), 9, fusilli, QStringLiteral("FUSILLI")}}));
    const qint32 da82 = ordineDa(82, 2);
    const qint32 da83 = ordineDa(83, 3);
    testa(2024, 50);
    ASSERT_NO_FATAL_FAILURE(aggiungi(50, 9, fusilli, 4));
    testa(2024, 51);
    s.dati.exec(QStringLiteral("UPDATE testa SET ordine_tipo = 'VUDU ZEZOZUDEV' WHERE numero = 51"));
    ASSERT_NO_FATAL_FAILURE(aggiungi(51, 9, fusilli, 1));

    const auto libri = creaEInvia();
    EXPECT_EQ(allegati, (QStringList{QStringLiteral("gr82.xlsx"), QStringLiteral("gr83.xlsx")}))
        << finestra.toStdString();
    EXPECT_EQ(quantita(libri, QStringLiteral("gr82.xlsx"), "PRODOTTI GR", 8), QStringLiteral("7"));
    EXPECT_EQ(quantita(libri, QStringLiteral("gr83.xlsx"), "PRODOTTI GR", 8), QStringLiteral("3"));
    for (const qint32 numero : {da82, da83, 50, 51})
        EXPECT_EQ(leggiTesta(2024, numero).value(0).toString(), QStringLiteral("T")) << numero;
}

// Two GR promotions naming one workbook, by the same name or in another case, a form saved as
// .xls by LibreOffice: one slot, filled once with both promotions' lines, mailed once; both orders
// are sent with their quantities on it.
TEST_F(CartelleTest, TwoOffersNamingOneWorkbookShareItsSlotLibreOffice)
{
    const QString fusilli = QStringLiteral("8009000000009"), penne = QStringLiteral("8009000000016");
    QTemporaryDir tmp;
    QString error;
    ASSERT_TRUE(flyer(QStringLiteral("PRODOTTI GR"), {{8, fusilli}, {9, penne}})
                    .write(tmp.filePath(QStringLiteral("gr8.xlsx")), &error));
    for (const char *seconda : {"gr8.xls", "GR8.XLS"}) {
        SCOPED_TRACE(seconda);
        s.dati.execScript(QStringLiteral("DELETE FROM movimenti; DELETE FROM testa"));
        ASSERT_TRUE(office->convert({tmp.filePath(QStringLiteral("gr8.xlsx"))},
                                    QStringLiteral("xls:MS Excel 97"), dati(), &error))
            << error.toStdString();
        ASSERT_NO_FATAL_FAILURE(
            importaOfferte({{82, "V", QStringLiteral("gr8.xls"), 9, fusilli, QStringLiteral("FUSILLI")},
                            {83, "V", QString::fromLatin1(seconda), 11, penne, QStringLiteral("PENNE")}}));
        const qint32 da82 = ordineDa(82, 2);
        const qint32 da83 = ordineDa(83, 3);

        const auto libri = creaEInvia();
        EXPECT_EQ(allegati, QStringList{QStringLiteral("gr8.xls")}) << finestra.toStdString();
        EXPECT_EQ(quantita(libri, QStringLiteral("gr8.xls"), "PRODOTTI GR", 8), QStringLiteral("2"));
        EXPECT_EQ(quantita(libri, QStringLiteral("gr8.xls"), "PRODOTTI GR", 9), QStringLiteral("3"));
        EXPECT_TRUE(
            finestra.contains(QStringLiteral("File gr8.xls, volantino GR delle promozioni 82/2024 e 83/2024: "
                                             "compilato una volta con le righe di entrambe")))
            << finestra.toStdString();
        for (const qint32 numero : {da82, da83}) {
            EXPECT_EQ(leggiTesta(2024, numero).value(0).toString(), QStringLiteral("T")) << numero;
            EXPECT_EQ(righeInviate(2024, numero), 1) << numero;
        }
    }
}

// A GR promotion naming the cash flyer's file (in another case): named, and its line left out with
// why and what the clerk can do, before anything is written; the cash flyer is read once, as the
// cash one, and its own line goes on it.
TEST_F(CartelleTest, AGrPromotionNamingTheCashFlyerIsNamedAndLeftOut)
{
    testa(2024, 5);
    s.dati.exec(QStringLiteral("UPDATE testa SET ordine_tipo = 'VUDU ZEZOZUDEV', anno_promozione = 2024, "
                               "numero_promozione = 83 WHERE numero = 5"));
    linea(5, 1, 30, eanOlio, QStringLiteral("V"));
    linea(5, 2, 20, eanRiso, QStringLiteral("L"));
    gr(QStringLiteral("VOLANTINO CASH 3.XLSX"), 83);
    inPromozione({30}, 83);
    inPromozione({20}, 62);
    scrivi(QStringLiteral("volantino cash 3.xlsx"),
           flyer(QStringLiteral("volantino"), {{7, eanRiso}, {8, eanOlio}}));
    const QByteArray prima = leggiFile(dati() + QStringLiteral("/volantino cash 3.xlsx"));

    CostruzioneCartelle c(s, state, {QStringLiteral("06/03/2024"), QString(), QString()}, raccogli(), office);
    ASSERT_TRUE(finoAlleRighe(c));
    const QString motivo =
        QStringLiteral("il volantino VOLANTINO CASH 3.XLSX della promozione 83/2024 è il file "
                       "del volantino Cash");
    EXPECT_EQ(c.risultato().nowhere, (std::map<QString, QString>{{QStringLiteral("2024/5/1"), motivo}}));
    EXPECT_TRUE(stato.contains(QStringLiteral("Riga non inviata: ordine 5/2024 riga 1 articolo 30 - ") +
                               motivo + QStringLiteral(": togliere la riga dall'ordine")))
        << stato.join(u'\n').toStdString();
    EXPECT_TRUE(stato.contains(QStringLiteral(" Attenzione ... File ") +
                               QDir::toNativeSeparators(dati() + QStringLiteral("/VOLANTINO CASH 3.XLSX")) +
                               QStringLiteral(" è il volantino Cash: non compilato come volantino GR")))
        << stato.join(u'\n').toStdString();
    ASSERT_EQ(c.volantini().size(), 1u);
    EXPECT_EQ(c.volantini().front().scritte.size(), 1u);
    EXPECT_TRUE(c.volantini().front().scritte.count(7));
    EXPECT_EQ(leggiFile(dati() + QStringLiteral("/volantino cash 3.xlsx")), prima);
}

// Two GR promotions naming one workbook by two names (a link to it): one slot, both promotions'
// lines on its rows; a promotion naming the link to the cash flyer is left out as naming the cash
// flyer itself.
TEST_F(CartelleTest, AWorkbookUnderTwoNamesTakesOneSlot)
{
    for (const auto &[numero, nome] :
         {std::pair{82, "gr8.xlsx"}, std::pair{83, "collegamento.xlsx"}, std::pair{84, "cash.xlsx"}}) {
        testa(2024, numero);
        s.dati.exec(
            QStringLiteral("UPDATE testa SET anno_promozione = 2024, numero_promozione = ? WHERE numero = ?"),
            {numero, numero});
        gr(QString::fromLatin1(nome), numero);
        inPromozione({numero}, numero);
    }
    linea(82, 1, 82, eanPasta, QStringLiteral("V"), QStringLiteral("1"), 2);
    linea(83, 1, 83, eanRiso, QStringLiteral("V"), QStringLiteral("1"), 3);
    linea(84, 1, 84, eanPesce, QStringLiteral("V"), QStringLiteral("1"), 4);
    scrivi(QStringLiteral("gr8.xlsx"), flyer(QStringLiteral("PRODOTTI GR"), {{8, eanPasta}, {9, eanRiso}}));
    scrivi(QStringLiteral("volantino cash 3.xlsx"), flyer(QStringLiteral("volantino"), {{7, eanPesce}}));
    ASSERT_TRUE(
        QFile::link(dati() + QStringLiteral("/gr8.xlsx"), dati() + QStringLiteral("/collegamento.xlsx")));
    ASSERT_TRUE(QFile::link(dati() + QStringLiteral("/volantino cash 3.xlsx"),
                            dati() + QStringLiteral("/cash.xlsx")));

    CostruzioneCartelle c(s, state, {QStringLiteral("06/03/2024"), QString(), QString()}, raccogli(), office);
    ASSERT_TRUE(finoAlleRighe(c));
    ASSERT_EQ(c.volantini().size(), 2u) << stato.join(u'\n').toStdString();
    const Volantino &v = c.volantini().back();
    EXPECT_EQ(v.nome, QStringLiteral("gr8.xlsx"));
    EXPECT_EQ(v.promozioni, (QList<ChiavePromozione>{{2024, 82}, {2024, 83}}));
    ASSERT_EQ(v.scritte.size(), 2u);
    EXPECT_EQ(v.scritte.at(8).linee, QList<LineKey>{(LineKey{2024, 82, 1})});
    EXPECT_EQ(v.scritte.at(9).linee, QList<LineKey>{(LineKey{2024, 83, 1})});
    EXPECT_EQ(c.risultato().nowhere.count(QStringLiteral("2024/84/1")), 1u);
    EXPECT_TRUE(c.volantini().front().scritte.empty());
}
