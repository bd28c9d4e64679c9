#include "app/windowcatalog.h"
#include "core/currentorder.h"
#include "core/orderkey.h"
#include "core/servers.h"
#include "core/session.h"
#include "core/windownames.h"
#include "platform/files/textfile.h"
#include "platform/ui/gridview.h"
#include "promotions/art19.h"
#include "promotions/offerte.h"
#include "promotions/righe.h"
#include "spreadsheets/foglio_support.h"
#include "support/controls.h"
#include "support/core_testsession.h"
#include "support/terminals_support.h"
#include "support/testdata.h"
#include "support/testservers.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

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
void rigaVeloce(Session &s)
{
    QWidget *editore = s.windows().find(win::ord02);
    ASSERT_TRUE(bottone(editore, "Command5"));
    QTest::mouseClick(bottone(editore, "Command5"), Qt::LeftButton);
    QWidget *veloce = s.windows().find(QStringLiteral("Ord01"));
    ASSERT_TRUE(veloce);
    controls::click(*veloce, "Sorv");
    auto *codarw = veloce->findChild<QLineEdit *>(QStringLiteral("codarw"));
    QTest::keyClicks(codarw, QStringLiteral("100"));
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
    {"Promozione",
     [](SedeOrdineTest &, CoreTestSession &t, Session &s, qint16) {
         t.scriviFile(
             QStringLiteral("C:\\tarvek\\voriradura.txt"),
             textfile::toCp1252(promozioni::scriviOfferta(testdata::offerta(2023, 45, 100, 8000000000100LL)) +
                                QStringLiteral("\r\n")));
         t.scriviFile(QStringLiteral("C:\\tarvek\\darurazavev.txt"), QByteArray());
         QWidget *offerte = s.windows().show(win::art16t);
         auto *elenco = offerte ? offerte->findChild<ui::GridView *>(QStringLiteral("flex1")) : nullptr;
         ASSERT_TRUE(elenco);
         controls::clickCell(*elenco, 0, 0);
         controls::click(*offerte, "Command2");
         auto *righe = s.windows().find<art19>(win::art19);
         ASSERT_TRUE(righe);
         controls::clickCell(*righe->flex1(), 0, promozioni::ColQta);
         QTest::keyClicks(righe->quanw(), QStringLiteral("4"));
         t.messages().script(msg::Answer::Yes);
         controls::click(*righe, "Cmdok");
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

} // namespace
