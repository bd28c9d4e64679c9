#include "app/windowcatalog.h"
#include "core/currentorder.h"
#include "core/orderkey.h"
#include "core/servers.h"
#include "core/session.h"
#include "core/windownames.h"
#include "orders/dainviare.h"
#include "platform/files/textfile.h"
#include "platform/ui/gridview.h"
#include "platform/workbook/office.h"
#include "platform/workbook/workbook.h"
#include "promotions/art19.h"
#include "promotions/offerte.h"
#include "promotions/righe.h"
#include "sending/selection.h"
#include "sending/windows/finestrainvio.h"
#include "spreadsheets/foglio_support.h"
#include "spreadsheets/listinofornitore.h"
#include "support/controls.h"
#include "support/core_testsession.h"
#include "support/terminals_support.h"
#include "support/testdata.h"
#include "support/testservers.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <tuple>

// Every door that writes an order's header, and the editor opened on the order after it: the header
// carries the site its door gave by code (the site clicked in "Sedi di Consegna", or the shop's own),
// named as the sites table names that code, at the door's write and after the editor's opening and
// closing; the editor's site box shows what the header holds, and the order list its site's name.
// The client a client-layout workbook names stays in the header's fields of its own.

namespace {

class SedeOrdineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(t.negozioDelCinqueMarzo(QStringLiteral("NEGOZIO DEMO")));
        s.sede_negozio = QStringLiteral("NEGOZIO DEMO");
        s.nome_sede = s.sede_negozio;
        sede(0, "NEGOZIO DEMO", "");
        sede(1, "FILIALE CENTRO", "004713");
        sede(2, "CHIOSCO", "004714");
        testdata::articolo(s.dati, testdata::Articolo{100, "OLIO", "CT", 6, 2.0, 10});
        testdata::ean(s.dati, QStringLiteral("8000000000100"), 100);
        // The pending order download of the workbook window finds nobody on loopback.
        net::ServerRole chiuso = servers::aggiornamenti();
        chiuso.host = QStringLiteral("127.0.0.1");
        chiuso.port = closedPort();
        servers::settings(s).store(chiuso);
        app::registerWindows(s);
    }
    void TearDown() override
    {
        s.windows().unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void sede(qint16 codsede, const char *nome, const char *codfat)
    {
        s.dati.insert(QStringLiteral("sedi"), {{QStringLiteral("codcliente"), 1},
                                               {QStringLiteral("codsede"), codsede},
                                               {QStringLiteral("dscsede"), QString::fromLatin1(nome)},
                                               {QStringLiteral("codfat"), QString::fromLatin1(codfat)}});
    }

    // A click on the site's row in "Sedi di Consegna", then the window closed.
    void clickSede(const QString &nome)
    {
        QWidget *lista = s.windows().show(win::sed02);
        ASSERT_TRUE(lista);
        auto *grid = lista->findChild<ui::GridView *>(QStringLiteral("flex1"));
        ASSERT_TRUE(grid);
        int riga = -1;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, 1).data().toString().trimmed() == nome)
                riga = r;
        ASSERT_GE(riga, 0) << nome.toStdString();
        controls::clickCell(*grid, riga, 1);
        s.windows().unload(win::sed02);
    }

    // What an order's header holds.
    struct Testata
    {
        qint16 codsede = -1;
        QString dscsede, dsccliente, cliente_nome, cliente_indirizzo;
    };
    Testata testata(const OrderKey &k)
    {
        Testata r;
        const auto h =
            s.dati.first(QStringLiteral("SELECT codsede, dscsede, dsccliente, cliente_nome, "
                                        "cliente_indirizzo FROM testa WHERE anno = ? AND numero = ?"),
                         {k.anno, k.numero});
        if (h) {
            r.codsede = qint16(h->value(0).toInt());
            r.dscsede = h->value(1).toString();
            r.dsccliente = h->value(2).toString();
            r.cliente_nome = h->value(3).toString();
            r.cliente_indirizzo = h->value(4).toString();
        }
        return r;
    }

    // What the editor and the order list show of an order.
    struct Mostrato
    {
        QString casella;       // the editor's site box
        Testata aperto;        // the header while the editor shows it
        QString sede, cliente; // the order list's "Sede" and "Cliente"
    };
    // The order opened in the editor and closed with "Uscita", as the clerk does: the order list
    // comes up after it.
    Mostrato apriEChiudiEditore(const OrderKey &k, const QString &foto)
    {
        Mostrato m;
        s.windows().unloadAll();
        s.dati.exec(QStringLiteral("UPDATE testa SET sel = 'X'"));
        s.orderHandOver().makeCurrent(k.anno, k.numero, QStringLiteral("05/03/2024"));
        QWidget *editore = s.windows().show(win::ord02);
        auto *casella = editore ? editore->findChild<QComboBox *>(QStringLiteral("DBCombo2")) : nullptr;
        if (!casella || !bottoneDi(editore, "Command2")) {
            ADD_FAILURE() << "no editor";
            return m;
        }
        m.casella = casella->currentIndex() >= 0 ? casella->currentText() : casella->placeholderText();
        m.aperto = testata(k);
        // Looked at by eye: the box with the site the header holds.
        if (!foto.isEmpty()) {
            const QString dir = QDir::tempPath() + QStringLiteral("/tarvek-finestre");
            QDir().mkpath(dir);
            editore->grab().save(dir + QStringLiteral("/ord02-sede-%1.png").arg(foto));
        }
        QTest::mouseClick(bottoneDi(editore, "Command2"), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(s.windows().isOpen(win::ord02));
        QWidget *lista = s.windows().find(win::Ord03);
        auto *grid = lista ? lista->findChild<ui::GridView *>(QStringLiteral("flex1")) : nullptr;
        for (int c = 0; grid && c < grid->model()->columnCount(); ++c) {
            const QString titolo = grid->model()->headerData(c, Qt::Horizontal).toString();
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                if (grid->model()->index(row, 2).data().toInt() == k.numero) {
                    if (titolo == QLatin1String("Sede"))
                        m.sede = grid->model()->index(row, c).data().toString().trimmed();
                    if (titolo == QLatin1String("Cliente"))
                        m.cliente = grid->model()->index(row, c).data().toString().trimmed();
                }
        }
        EXPECT_TRUE(grid) << "no order list after the editor";
        s.windows().unloadAll();
        return m;
    }

    static QAbstractButton *bottoneDi(QWidget *w, const char *nome)
    {
        return w ? w->findChild<QAbstractButton *>(QString::fromLatin1(nome)) : nullptr;
    }

    // The name the sites table gives the code, as a header holds it.
    QString nomeSede(qint16 codsede)
    {
        return s.dati
            .scalar(QStringLiteral("SELECT dscsede FROM sedi WHERE codcliente = 1 AND codsede = ?"),
                    {codsede})
            .toString()
            .leftJustified(35);
    }

    CoreTestSession t;
    Session &s = t.session();
};

// Where a door takes its order's site from.
enum class Sede
{
    Scelta,  // the site clicked (the session's, the record's or the order copied: made that one)
    Negozio, // the shop's own, whatever was clicked
};

struct PortaTestata
{
    const char *nome;
    // Writes an order by the door; `codice` is the site clicked.
    std::function<void(SedeOrdineTest &, CoreTestSession &, Session &, qint16 codice)> scrivi;
    Sede sede;
    // The client a client-layout workbook names: its name and address.
    const char *clienteNome = nullptr;
    const char *clienteIndirizzo = nullptr;
};

QAbstractButton *bottone(QWidget *w, const char *nome)
{
    return w ? w->findChild<QAbstractButton *>(QString::fromLatin1(nome)) : nullptr;
}

// A line typed in the open editor's quick entry ("Inserimento Veloce"), by article number.
void rigaVeloce(Session &s, const QString &codice = QStringLiteral("100"))
{
    QWidget *editore = s.windows().find(win::ord02);
    ASSERT_TRUE(bottone(editore, "Command5"));
    QTest::mouseClick(bottone(editore, "Command5"), Qt::LeftButton);
    QWidget *veloce = s.windows().find(QStringLiteral("Ord01"));
    ASSERT_TRUE(veloce);
    controls::click(*veloce, "Sorv");
    auto *codarw = veloce->findChild<QLineEdit *>(QStringLiteral("codarw"));
    QTest::keyClicks(codarw, codice);
    QTest::keyClick(codarw, Qt::Key_Return);
    auto *colliw = veloce->findChild<QLineEdit *>(QStringLiteral("colliw"));
    colliw->selectAll();
    QTest::keyClicks(colliw, QStringLiteral("1"));
    QTest::keyClick(colliw, Qt::Key_Return);
}

// The order workbook, its first row in the layout of the window's option `opzione`.
void foglio(CoreTestSession &t, Session &s, const char *opzione, const std::vector<QVariant> &riga)
{
    QString errore;
    ASSERT_TRUE(foglitest::scriviXlsx(t.local(QStringLiteral("C:\\tarvek\\ordine.xlsx")),
                                      {{QStringLiteral("O"), {riga}}}, &errore))
        << errore.toStdString();
    QWidget *w = s.windows().show(QStringLiteral("lis06b"));
    ASSERT_TRUE(w);
    controls::clickEntry(*w, "File1", QStringLiteral("ordine.xlsx"));
    controls::click(*w, opzione);
    QTest::mouseClick(bottone(w, "Command4"), Qt::LeftButton);
}

// A terminal's reading file, imported by its window's "Crea nuovo Ordine".
void letture(CoreTestSession &t, Session &s, const char *finestra, const char *file, const QString &record,
             const char *data = nullptr)
{
    t.scriviFile(QString::fromLatin1(file), terminalstest::crlf({record}));
    QWidget *w = s.windows().show(QString::fromLatin1(finestra));
    ASSERT_TRUE(bottone(w, "Command1"));
    if (data)
        controls::type(*w, "datorw", QString::fromLatin1(data));
    QTest::mouseClick(bottone(w, "Command1"), Qt::LeftButton);
}

// The offers file of this record and no participation file (the shop takes part in every
// promotion): the offers window's load imports them.
void fileOfferte(CoreTestSession &t, const promozioni::RigaOfferta &offerta)
{
    t.scriviFile(QStringLiteral("C:\\tarvek\\voriradura.txt"),
                 textfile::toCp1252(promozioni::scriviOfferta(offerta) + QStringLiteral("\r\n")));
    t.scriviFile(QStringLiteral("C:\\tarvek\\darurazavev.txt"), QByteArray());
}

// "Crea Ordine" of the promotion of this offers record, 4 of its line chosen.
void creaOrdine(CoreTestSession &t, Session &s, const promozioni::RigaOfferta &offerta)
{
    fileOfferte(t, offerta);
    QWidget *finestra = s.windows().show(win::art16t);
    auto *elenco = finestra ? finestra->findChild<ui::GridView *>(QStringLiteral("flex1")) : nullptr;
    ASSERT_TRUE(elenco);
    controls::clickCell(*elenco, 0, 0);
    controls::click(*finestra, "Command2");
    auto *righe = s.windows().find<art19>(win::art19);
    ASSERT_TRUE(righe);
    controls::clickCell(*righe->flex1(), 0, promozioni::ColQta);
    QTest::keyClicks(righe->quanw(), QStringLiteral("4"));
    t.messages().script(msg::Answer::Yes);
    controls::click(*righe, "Cmdok");
}

using foglitest::_;
using foglitest::n;
using foglitest::t;

const PortaTestata porteTestata[] = {
    // A terminal whose orders go to the current site, and one whose orders are the shop's.
    {"Meteor",
     [](SedeOrdineTest &, CoreTestSession &t, Session &s, qint16) {
         letture(t, s, "trxmete2", "C:\\meteor\\dati1.dat", QStringLiteral("00010000002").leftJustified(57),
                 "05/03/2024");
     },
     Sede::Scelta},
    {"Denso",
     [](SedeOrdineTest &, CoreTestSession &t, Session &s, qint16) {
         letture(t, s, "trxdenso", "C:\\mexalbp\\dati\\pers\\klevo\\klevo.001\\dati.dat",
                 QStringLiteral("8000000000100   00002"));
     },
     Sede::Negozio},
    {"FoglioOrdine",
     [](SedeOrdineTest &, CoreTestSession &ts, Session &s, qint16) {
         foglio(ts, s, "nor", {n(2), n(8000000000100.0)});
     },
     Sede::Scelta},
    // The client layout: C address, D name, J code, N pieces.
    {"Velnor",
     [](SedeOrdineTest &, CoreTestSession &ts, Session &s, qint16) {
         foglio(ts, s, "vqn",
                {_, _, t("VIA DEI MILLE 3"), t("ROSSI MARIO"), _, _, _, _, _, n(100), _, _, _, n(12)});
     },
     Sede::Scelta, "ROSSI MARIO", "VIA DEI MI"},
    {"Velnor senza indirizzo",
     [](SedeOrdineTest &, CoreTestSession &ts, Session &s, qint16) {
         foglio(ts, s, "vqn", {_, _, _, t("ROSSI MARIO"), _, _, _, _, _, n(100), _, _, _, n(12)});
     },
     Sede::Scelta, "ROSSI MARIO", ""},
    {"Editore",
     [](SedeOrdineTest &, CoreTestSession &, Session &s, qint16) {
         // A new order opened in the editor: it starts at the shop's own site.
         s.orderHandOver().makeCurrent(2024, 7, QStringLiteral("05/03/2024"));
         ASSERT_TRUE(s.windows().show(win::ord02));
         rigaVeloce(s);
     },
     Sede::Negozio},
    {"ElencoOrdini Nuovo",
     [](SedeOrdineTest &, CoreTestSession &, Session &s, qint16) {
         QWidget *lista = s.windows().show(win::Ord03);
         ASSERT_TRUE(bottone(lista, "Command2"));
         QTest::mouseClick(bottone(lista, "Command2"), Qt::LeftButton);
         rigaVeloce(s);
     },
     Sede::Negozio},
    {"Listino",
     [](SedeOrdineTest &, CoreTestSession &t, Session &s, qint16) {
         // A quantity typed in the price list, confirmed with no order current.
         s.dati.exec(QStringLiteral("UPDATE articolo SET colli = 2 WHERE codart = 100"));
         s.orderHandOver().makeCurrent(0, 0, QStringLiteral("05/03/2024"));
         QWidget *listino = s.windows().show(win::art06b);
         ASSERT_TRUE(bottone(listino, "Command1"));
         t.messages().script(msg::Answer::Yes);
         QTest::mouseClick(bottone(listino, "Command1"), Qt::LeftButton);
     },
     Sede::Negozio},
    // The offers' words for article 100 are not the list's.
    {"Promozione",
     [](SedeOrdineTest &, CoreTestSession &t, Session &s, qint16) {
         creaOrdine(t, s, testdata::offerta(2023, 45, 100, 8000000000100LL));
     },
     Sede::Negozio},
    // "Crea Ordine" of the invoice check: a copy of a sent order, at its site (named otherwise
    // when it went).
    {"Riordino",
     [](SedeOrdineTest &, CoreTestSession &t, Session &s, qint16 codice) {
         testdata::testa(s.dati, 2024, 50,
                         {{QStringLiteral("fl3ts"), QStringLiteral("T")},
                          {QStringLiteral("cliente"), 1},
                          {QStringLiteral("codsede"), codice},
                          {QStringLiteral("dscsede"), QStringLiteral("NOME DI IERI")},
                          {QStringLiteral("codlis"), QStringLiteral("01")}});
         testdata::riga(s.dati, 2024, 50, 1,
                        {{QStringLiteral("articoli"), 100},
                         {QStringLiteral("eanrig"), QStringLiteral("8000000000100")},
                         {QStringLiteral("descrizione"), QStringLiteral("OLIO")},
                         {QStringLiteral("iva"), 10},
                         {QStringLiteral("unitam"), QStringLiteral("CT")},
                         {QStringLiteral("quantita"), 1},
                         {QStringLiteral("bflag3"), 1}});
         QWidget *w = s.windows().show(win::ord16);
         auto *inviati = w ? w->findChild<QTableView *>(QStringLiteral("flex1")) : nullptr;
         ASSERT_TRUE(inviati && inviati->model()->rowCount() == 1);
         QTest::mouseClick(inviati->viewport(), Qt::LeftButton, {},
                           inviati->visualRect(inviati->model()->index(0, 0)).center());
         QTest::mouseClick(bottone(w, "Command1"), Qt::LeftButton);
         t.messages().script(msg::Answer::Yes);
         QTest::mouseClick(bottone(w, "Command2"), Qt::LeftButton);
     },
     Sede::Scelta},
    // A point of sale's order file, its header record naming customer 1 and the site.
    {"PuntoVendita",
     [](SedeOrdineTest &, CoreTestSession &t, Session &s, qint16 codice) {
         t.scriviFile(
             QStringLiteral("C:\\tarvek\\ordPV.txt"),
             terminalstest::crlf(
                 {QStringLiteral("A15/03/xx00001%1").arg(codice, 2, 10, QLatin1Char('0')) + QString(33, u' '),
                  QStringLiteral("B800000000010000004")}));
         QWidget *w = s.windows().show(win::arc04);
         ASSERT_TRUE(w);
         controls::clickEntry(*w, "File1", QStringLiteral("ordPV.txt"));
         controls::click(*w, "Command1");
     },
     Sede::Scelta},
};

TEST_F(SedeOrdineTest, EveryDoorWritesTheNameOfTheSiteItsCodeNames)
{
    for (const PortaTestata &porta : porteTestata) {
        for (const char *cliccata : {"FILIALE CENTRO", "CHIOSCO"}) {
            SCOPED_TRACE(std::string(porta.nome) + " " + cliccata);
            const qint16 codice = QLatin1String(cliccata) == QLatin1String("CHIOSCO") ? 2 : 1;
            clickSede(QString::fromLatin1(cliccata));
            // The header as the door wrote it, before any window wrote it again.
            std::optional<OrderKey> scritto;
            Testata allaPorta;
            const QMetaObject::Connection ascolto = QObject::connect(
                &s.orderHandOver(), &CurrentOrderHandOver::orderWritten, [&](qint32 anno, qint32 numero) {
                    if (!scritto && anno != 0) {
                        scritto = OrderKey{anno, numero};
                        allaPorta = testata(*scritto);
                    }
                });
            porta.scrivi(*this, t, s, codice);
            QApplication::processEvents();
            QObject::disconnect(ascolto);
            ASSERT_TRUE(scritto) << "no order written: " << t.shown().join(u'|').toStdString();
            const qint16 atteso = porta.sede == Sede::Scelta ? codice : 0;
            EXPECT_EQ(allaPorta.codsede, atteso);
            EXPECT_EQ(allaPorta.dscsede, nomeSede(atteso));

            const Mostrato mostrato =
                apriEChiudiEditore(*scritto, codice == 2 ? QString::fromLatin1(porta.nome) : QString());
            const Testata chiuso = testata(*scritto);
            for (const Testata &h : {mostrato.aperto, chiuso}) {
                EXPECT_EQ(h.codsede, atteso);
                EXPECT_EQ(h.dscsede, nomeSede(atteso));
                // The header's customer is the shop; the workbook's client is in its own fields.
                EXPECT_EQ(h.dsccliente, QStringLiteral("NEGOZIO DEMO").leftJustified(35));
                EXPECT_EQ(h.cliente_nome, QString::fromLatin1(porta.clienteNome));
                EXPECT_EQ(h.cliente_indirizzo, QString::fromLatin1(porta.clienteIndirizzo));
            }
            EXPECT_EQ(mostrato.casella.trimmed(), nomeSede(atteso).trimmed());
            EXPECT_EQ(mostrato.sede, nomeSede(atteso).trimmed());
            EXPECT_EQ(mostrato.cliente, porta.clienteNome ? QString::fromLatin1(porta.clienteNome)
                                                          : QStringLiteral("NEGOZIO DEMO"));
            s.windows().unloadAll();
            for (const char *tabella : {"movimenti", "testa", "fogli_importati"})
                s.dati.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabella)));
            t.messages().clear();
        }
    }
}

// A PDF's text as pdftotext reads it.
QString testoPdf(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(30000)) << file.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Order 2 goes to site 5, deleted since, and the editor was last on an order of site 3, with an
// address of its own: the department and the goods-type documents name the site as the store names
// its code (the shop's own, with the shop's address), never the site the editor showed last. The
// workbook-only build of an order of site 1 names site 1 and leaves the session's names as they
// were: the next new order is the shop's.
TEST_F(SedeOrdineTest, TheDocumentsNameTheSiteByItsCodeAndTheWorkbookBuildLeavesTheSessionLibreOffice)
{
    s.dati.exec(QStringLiteral("UPDATE clienti SET indirizzo = 'VIA GARIBALDI 3', cap = '10100', citta = "
                               "'TORINO', provincia = 'TO' WHERE codcliente = 1"));
    for (const auto &[codice, nome, via] :
         {std::tuple{3, "SEDE MARE", "VIA ROMA 1"}, std::tuple{5, "SEDE MONTE", "VIA DEI PINI 9"}})
        s.dati.insert(QStringLiteral("sedi"), {{QStringLiteral("codcliente"), 1},
                                               {QStringLiteral("codsede"), codice},
                                               {QStringLiteral("dscsede"), QString::fromLatin1(nome)},
                                               {QStringLiteral("indirizzo"), QString::fromLatin1(via)},
                                               {QStringLiteral("citta"), QStringLiteral("ALTROVE")}});
    for (const auto &[numero, codice, nome] : {std::tuple{2, 5, "SEDE MONTE"}, std::tuple{3, 3, "SEDE MARE"},
                                               std::tuple{4, 1, "FILIALE CENTRO"}}) {
        testdata::testa(s.dati, 2024, numero,
                        {{QStringLiteral("codsede"), codice},
                         {QStringLiteral("dscsede"), QString::fromLatin1(nome)},
                         {QStringLiteral("dsccliente"), QStringLiteral("NEGOZIO DEMO")},
                         {QStringLiteral("codlis"), QStringLiteral("01")}});
        testdata::riga(s.dati, 2024, numero, 1,
                       {{QStringLiteral("articoli"), 100},
                        {QStringLiteral("eanrig"), QStringLiteral("8000000000100")},
                        {QStringLiteral("descrizione"), QStringLiteral("OLIO")},
                        {QStringLiteral("iva"), 10},
                        {QStringLiteral("unitam"), QStringLiteral("CT")},
                        {QStringLiteral("tipart"), QStringLiteral("1")},
                        {QStringLiteral("quantita"), 2}});
    }
    apriEChiudiEditore({2024, 3}, {});
    ASSERT_EQ(s.nome_sede.text().trimmed(), QStringLiteral("SEDE MARE"));
    s.dati.exec(QStringLiteral("DELETE FROM sedi WHERE codsede = 5"));
    const auto scegli = [this](qint32 numero) {
        s.dati.exec(QStringLiteral("UPDATE testa SET sel = CASE numero WHEN ? THEN 'X' ELSE ' ' END"),
                    {numero});
    };
    scegli(2);
    s.modo_invio = 0;
    for (const bool reparti : {true, false}) {
        SCOPED_TRACE(reparti ? "reparti" : "tipi di merce");
        std::unique_ptr<FinestraInvio> w;
        if (reparti)
            w = std::make_unique<trxordM>(s);
        else
            w = std::make_unique<trxordMC>(s);
        w->show();
        controls::click(*w, "Command1");
        const QString pdf = testoPdf(w->findChild<QLineEdit *>(QStringLiteral("nomefile"))->text());
        ASSERT_TRUE(pdf.contains(QStringLiteral("OLIO"))) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("NEGOZIO DEMO"))) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("VIA GARIBALDI 3"))) << pdf.toStdString();
        for (const char *altrove : {"SEDE MARE", "VIA ROMA", "SEDE MONTE", "VIA DEI PINI", "ALTROVE"})
            EXPECT_FALSE(pdf.contains(QString::fromLatin1(altrove))) << altrove << "\n" << pdf.toStdString();
    }

    // The workbooks of site 1's order, with its code at the distributor.
    scegli(4);
    const QString negozio = s.nome_cliente.text();
    {
        trxordMB w(s);
        w.show();
        controls::click(w, "Command1");
        ASSERT_TRUE(w.findChild<QPushButton *>(QStringLiteral("Command3"))->isEnabled())
            << w.findChild<QPlainTextEdit *>(QStringLiteral("txtStatus"))->toPlainText().toStdString();
    }
    EXPECT_EQ(s.nome_cliente.text(), negozio);
    QString errore;
    const auto ordine = workbook::Workbook::open(t.local(QStringLiteral("C:\\tarvek\\ordine.xls")), &errore,
                                                 std::make_shared<Office>());
    ASSERT_TRUE(ordine && ordine->sheet(0)) << errore.toStdString();
    EXPECT_TRUE(
        ordine->sheet(0)->cell(2, 1).text.startsWith(QStringLiteral("CLIENTE : 004713 FILIALE CENTRO")))
        << ordine->sheet(0)->cell(2, 1).text.toStdString();
    // A new order of the same session is the shop's.
    s.windows().unloadAll();
    std::optional<OrderKey> nuovo;
    const QMetaObject::Connection ascolto = QObject::connect(
        &s.orderHandOver(), &CurrentOrderHandOver::orderWritten, [&](qint32 anno, qint32 numero) {
            if (!nuovo && anno != 0 && numero > 4)
                nuovo = OrderKey{anno, numero};
        });
    for (const PortaTestata &porta : porteTestata)
        if (qstrcmp(porta.nome, "ElencoOrdini Nuovo") == 0)
            porta.scrivi(*this, t, s, 0);
    QApplication::processEvents();
    QObject::disconnect(ascolto);
    ASSERT_TRUE(nuovo);
    EXPECT_EQ(testata(*nuovo).dsccliente, QStringLiteral("NEGOZIO DEMO").leftJustified(35));
}

// What a road writes into a line: the words and VAT rate of its source, in its own form.
struct StradaDelleParole
{
    const char *nome;
    std::function<void(SedeOrdineTest &, CoreTestSession &, Session &)> scrivi;
    qint32 articolo = 100;
    // The line is of the promotion the order was made from: the list's VAT rate holds it not.
    bool promozione = false;
    // The line names the product as the offers give it: the list's rate, not the offers', holds it
    // not either.
    bool comeLeOfferte = false;
};

// A new order opened in the editor and one line of the article typed in its quick entry.
void nuovaRigaVeloce(Session &s, const QString &codice)
{
    s.orderHandOver().makeCurrent(2024, 7, QStringLiteral("05/03/2024"));
    ASSERT_TRUE(s.windows().show(win::ord02));
    rigaVeloce(s, codice);
}

// Every road that writes a line's words, each door of the headers and the roads that write an
// article's words before a line takes them (an article the offers brought, the catalogue of a
// supplier's workbook), the offers' words and VAT rate on a promotion's line: the line written is
// no other product, nor after the offers' import again; a change of the list's VAT rate holds a
// line the list's words wrote and no promotion's; the list giving the code to another product (its
// words and barcodes) holds every line, named with the product it names now.
TEST_F(SedeOrdineTest, EveryRoadsLineNamesItsProductUntilTheListGivesItsCodeToAnother)
{
    std::vector<StradaDelleParole> strade;
    for (const PortaTestata &porta : porteTestata)
        strade.push_back(
            {porta.nome,
             [&porta](SedeOrdineTest &f, CoreTestSession &t, Session &s) { porta.scrivi(f, t, s, 1); }, 100,
             qstrcmp(porta.nome, "Promozione") == 0});
    promozioni::RigaOfferta piselli = testdata::offerta(2024, 46, 100, 8000000000100LL);
    piselli.descrizione = QStringLiteral("PISELLI FINI SURG. 450G");
    piselli.iva = QStringLiteral("04");
    strade.push_back(
        {"Crea Ordine, parole e IVA dell'offerta",
         [piselli](SedeOrdineTest &, CoreTestSession &t, Session &s) { creaOrdine(t, s, piselli); }, 100,
         true});
    promozioni::RigaOfferta nuovo = testdata::offerta(2024, 47, 300, 8000000000300LL);
    nuovo.descrizione = QStringLiteral("CECI LESSATI 400G");
    nuovo.iva = QStringLiteral("04");
    strade.push_back({"Articolo portato dalle offerte",
                      [nuovo](SedeOrdineTest &, CoreTestSession &t, Session &s) {
                          fileOfferte(t, nuovo);
                          ASSERT_TRUE(s.windows().show(win::art16t));
                          s.windows().unload(win::art16t);
                          nuovaRigaVeloce(s, QStringLiteral("300"));
                      },
                      300, false, true});
    strade.push_back(
        {"Listino del fornitore", [](SedeOrdineTest &, CoreTestSession &ts, Session &s) {
             const QString file = ts.local(QStringLiteral("C:\\tarvek\\fornitore.xlsx"));
             QString errore;
             ASSERT_TRUE(foglitest::scriviXlsx(
                 file,
                 {{QStringLiteral("L"),
                   {{foglitest::t("EAN"), foglitest::t("DESCR"), foglitest::t("UM"), foglitest::t("IVA"),
                     foglitest::t("IMB"), foglitest::t("PREZZO"), foglitest::t("COD")},
                    {foglitest::n(8000000000100.0), foglitest::t("OLIO DI OLIVA DEL FORNITORE"),
                     foglitest::t("CT"), foglitest::n(10), foglitest::n(6), foglitest::n(200),
                     foglitest::n(100)}}}},
                 &errore))
                 << errore.toStdString();
             fogli::RichiestaListino r;
             r.percorso = file;
             r.mostrato = QStringLiteral("C:\\tarvek\\fornitore.xlsx");
             for (int campo = 1; campo <= 7; ++campo)
                 r.colonne[campo] = campo - 1;
             r.decimali = 2;
             r.conferma = [](const QString &) { return true; };
             ASSERT_EQ(fogli::importaListino(s.dati, r).stato, fogli::EsitoListino::Stato::Scritto);
             nuovaRigaVeloce(s, QStringLiteral("100"));
         }});
    const auto ferme = [this] {
        QStringList out;
        for (const orders::RigaDiAltroProdotto &r : orders::righeDiAltroProdotto(s.dati))
            out << QString::number(r.articolo) + u' ' + r.cambi.join(QStringLiteral(", "));
        return out;
    };
    for (const StradaDelleParole &strada : strade) {
        SCOPED_TRACE(strada.nome);
        s.windows().unloadAll();
        for (const char *tabella : {"movimenti", "testa", "fogli_importati", "locte", "locmo"})
            s.dati.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabella)));
        s.dati.exec(QStringLiteral("DELETE FROM articolo WHERE codart IN (100, 300, 999)"));
        s.dati.exec(QStringLiteral("DELETE FROM codean WHERE codare IN (100, 300, 999)"));
        testdata::articolo(s.dati, testdata::Articolo{100, "OLIO", "CT", 6, 2.0, 10});
        testdata::ean(s.dati, QStringLiteral("8000000000100"), 100);
        t.messages().clear();

        strada.scrivi(*this, t, s);
        QApplication::processEvents();
        s.windows().unloadAll();
        const qint32 art = strada.articolo;
        ASSERT_EQ(
            s.dati
                .scalar(QStringLiteral(
                            "SELECT count(*) FROM movimenti WHERE articoli = ? AND coalesce(bflag3, 0) = 0"),
                        {art})
                .toInt(),
            1)
            << t.shown().join(u'|').toStdString();
        s.dati.exec(QStringLiteral("UPDATE testa SET sel = 'X'"));
        const QString riga =
            s.dati
                .first(QStringLiteral(
                    "SELECT descrizione || ' / ' || iva FROM movimenti WHERE coalesce(bflag3, 0) = 0"))
                ->value(0)
                .toString();
        SCOPED_TRACE(riga.toStdString());
        EXPECT_TRUE(ferme().isEmpty()) << ferme().join(u'|').toStdString();
        sending::Selection scelta = sending::chosenOrders(s.dati, sending::LineOrder::TypeGroup);
        EXPECT_EQ(scelta.orders.size(), 1);
        EXPECT_TRUE(scelta.altroProdotto.isEmpty());

        // The same offers imported again.
        if (strada.promozione || strada.comeLeOfferte) {
            ASSERT_TRUE(s.windows().show(win::art16t));
            s.windows().unloadAll();
            EXPECT_TRUE(ferme().isEmpty()) << ferme().join(u'|').toStdString();
        }

        // The list's VAT rate changes.
        const qint32 iva =
            s.dati.scalar(QStringLiteral("SELECT iva FROM movimenti WHERE coalesce(bflag3, 0) = 0")).toInt();
        s.dati.exec(QStringLiteral("UPDATE articolo SET ivart = 22 WHERE codart = ?"), {art});
        const bool ivaFerma = !strada.promozione && !strada.comeLeOfferte;
        EXPECT_EQ(ferme(), ivaFerma ? QStringList{QStringLiteral("%1 IVA da %2 a 22").arg(art).arg(iva)}
                                    : QStringList());

        // The list gives the code to another product: its words and its barcodes.
        s.dati.exec(
            QStringLiteral("UPDATE articolo SET desart = 'DETERSIVO PIATTI 1L', ivart = ? WHERE codart = ?"),
            {iva, art});
        s.dati.exec(QStringLiteral("UPDATE codean SET codare = 999 WHERE codare = ?"), {art});
        testdata::ean(s.dati, QStringLiteral("8000000000999"), art);
        EXPECT_EQ(ferme(), QStringList{QStringLiteral("%1 ora DETERSIVO PIATTI 1L").arg(art)});
        EXPECT_TRUE(sending::chosenOrders(s.dati, sending::LineOrder::TypeGroup).orders.isEmpty());
    }
}

} // namespace
