#include "app/windowcatalog.h"
#include "core/servers.h"
#include "core/session.h"
#include "core/windownames.h"
#include "platform/ui/gridview.h"
#include "spreadsheets/foglio_support.h"
#include "support/controls.h"
#include "support/core_testsession.h"
#include "support/terminals_support.h"
#include "support/testdata.h"
#include "support/testservers.h"

#include <functional>
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

// A site clicked in "Sedi di Consegna" is the site of the next order each door writes: the header
// carries that site's code and that site's name, and the order list shows the name of the code.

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

    // The site the last header names, and what the order list shows in its site column.
    struct Scritto
    {
        qint16 codsede = -1;
        QString dscsede;
        QString lista;
    };
    Scritto ultimo()
    {
        Scritto r;
        const auto h = s.dati.first(QStringLiteral("SELECT codsede, dscsede, anno, numero FROM testa "
                                                   "ORDER BY identita DESC LIMIT 1"));
        if (!h)
            return r;
        r.codsede = qint16(h->value(0).toInt());
        r.dscsede = h->value(1).toString().trimmed();
        s.dati.exec(QStringLiteral("UPDATE testa SET sel = 'X'"));
        QWidget *lista = s.windows().show(win::Ord03);
        if (!lista)
            return r;
        auto *grid = lista->findChild<ui::GridView *>(QStringLiteral("flex1"));
        for (int c = 0; grid && c < grid->model()->columnCount(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == QLatin1String("Sede"))
                for (int row = 0; row < grid->model()->rowCount(); ++row)
                    if (grid->model()->index(row, 2).data().toInt() == h->value(3).toInt())
                        r.lista = grid->model()->index(row, c).data().toString().trimmed();
        // Looked at by eye when the list changes.
        const QString dir = QDir::tempPath() + QStringLiteral("/tarvek-finestre");
        QDir().mkpath(dir);
        lista->grab().save(dir + QStringLiteral("/Ord03-sede.png"));
        s.windows().unload(win::Ord03);
        return r;
    }
    QString nomeSede(qint16 codsede)
    {
        return s.dati
            .scalar(QStringLiteral("SELECT dscsede FROM sedi WHERE codcliente = 1 AND codsede = ?"),
                    {codsede})
            .toString();
    }

    CoreTestSession t;
    Session &s = t.session();
};

struct PortaTestata
{
    const char *nome;
    // Writes an order by the door.
    std::function<void(SedeOrdineTest &, CoreTestSession &, Session &)> scrivi;
    bool prendeSede; // writes the site the session holds, not a site of its own
};

QAbstractButton *bottoneDi(QWidget *w, const char *nome)
{
    return w ? w->findChild<QAbstractButton *>(QString::fromLatin1(nome)) : nullptr;
}

const PortaTestata porteTestata[] = {
    {"Meteor",
     [](SedeOrdineTest &, CoreTestSession &t, Session &s) {
         t.scriviFile(QStringLiteral("C:\\meteor\\dati1.dat"),
                      terminalstest::crlf({QStringLiteral("00010000002").leftJustified(57)}));
         QWidget *w = s.windows().show(QStringLiteral("trxmete2"));
         ASSERT_TRUE(bottoneDi(w, "Command1"));
         controls::type(*w, "datorw", QStringLiteral("05/03/2024"));
         QTest::mouseClick(bottoneDi(w, "Command1"), Qt::LeftButton);
     },
     true},
    {"FoglioOrdine",
     [](SedeOrdineTest &, CoreTestSession &t, Session &s) {
         QString errore;
         ASSERT_TRUE(foglitest::scriviXlsx(t.local(QStringLiteral("C:\\tarvek\\ordine.xlsx")),
                                           {{QStringLiteral("O"), {{2.0, 8000000000100.0}}}}, &errore))
             << errore.toStdString();
         QWidget *w = s.windows().show(QStringLiteral("lis06b"));
         ASSERT_TRUE(w);
         controls::clickEntry(*w, "File1", QStringLiteral("ordine.xlsx"));
         controls::click(*w, "nor");
         QTest::mouseClick(bottoneDi(w, "Command4"), Qt::LeftButton);
     },
     true},
    {"Editore",
     [](SedeOrdineTest &, CoreTestSession &, Session &s) {
         // A new order opened in the editor: it starts at the shop's own site.
         s.orderHandOver().makeCurrent(2024, 7, QStringLiteral("05/03/2024"));
         QWidget *editore = s.windows().show(QStringLiteral("ord02"));
         ASSERT_TRUE(bottoneDi(editore, "Command5"));
         // A line typed in its quick entry ("Inserimento Veloce"), by article number.
         QTest::mouseClick(bottoneDi(editore, "Command5"), Qt::LeftButton);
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
     },
     false},
};

TEST_F(SedeOrdineTest, EveryDoorWritesTheNameOfTheSiteItsCodeNames)
{
    for (const PortaTestata &porta : porteTestata) {
        for (const char *cliccata : {"FILIALE CENTRO", "CHIOSCO"}) {
            SCOPED_TRACE(std::string(porta.nome) + " " + cliccata);
            clickSede(QString::fromLatin1(cliccata));
            porta.scrivi(*this, t, s);
            QApplication::processEvents();
            // Read with the door's window open: the editor drops an order left without lines.
            const Scritto scritto = ultimo();
            s.windows().unloadAll();
            ASSERT_GE(scritto.codsede, 0) << "no order written";
            const qint16 atteso = QLatin1String(cliccata) == QLatin1String("CHIOSCO") ? 2 : 1;
            EXPECT_EQ(scritto.codsede, porta.prendeSede ? atteso : 0);
            EXPECT_EQ(scritto.dscsede, nomeSede(scritto.codsede));
            EXPECT_EQ(scritto.lista, nomeSede(scritto.codsede));
            s.dati.exec(QStringLiteral("DELETE FROM movimenti"));
            s.dati.exec(QStringLiteral("DELETE FROM testa"));
        }
    }
}

} // namespace
