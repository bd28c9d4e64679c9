#include "app/windowcatalog.h"
#include "catalogue/art06b.h"
#include "core/main_window.h"
#include "core/windownames.h"
#include "orders/editor/ord02.h"
#include "orders/editor/orderlinesmodel.h"
#include "orders/lists/art07.h"
#include "orders/lists/ord03.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "platform/ui/gridview.h"
#include "platform/ui/sqlgridmodel.h"
#include "sending/marking.h"
#include "support/controls.h"
#include "support/terminals_support.h"
#include "terminals/engine/importwindow.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>

using namespace terminalstest;

namespace {

// The editor, its entry windows, the order list and a terminal import window, as the program's
// catalogue makes them: whichever window moves the current order, lines go only into the order
// the user sees.
class CurrentOrderTest : public TerminalWindowsTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TerminalWindowsTest::SetUp());
        s.tipo_terminale = QStringLiteral("PDT3100");
        s.tipo_gestione = QStringLiteral("M");
        // A warehouse article: the article list shows it.
        s.dati.exec(QStringLiteral("UPDATE articolo SET tipges = 'M'"));
        testdata::testa(s.dati, 2024, 1, {{QStringLiteral("fl3ts"), QStringLiteral("I")}});
        testdata::riga(s.dati, 2024, 1, 1,
                       {{QStringLiteral("articoli"), 1001},
                        {QStringLiteral("eanrig"), QStringLiteral("8001234567897")},
                        {QStringLiteral("quantita"), 1},
                        {QStringLiteral("unitam"), QStringLiteral("CT")}});
    }
    void TearDown() override
    {
        s.windows().unloadAll();
        QApplication::processEvents();
    }

    int conta(const QString &sql) { return s.dati.scalar(sql).toInt(); }
    int righe(qint32 numero)
    {
        return s.dati
            .scalar(QStringLiteral("SELECT COUNT(*) FROM movimenti WHERE bannoc = 2024 AND bnumer = ?"),
                    {numero})
            .toInt();
    }

    // The editor on order 1, as a click in the order list opens it.
    ord02 *editorSu(qint32 numero)
    {
        auto *lista = qobject_cast<Ord03 *>(s.windows().show(win::Ord03));
        EXPECT_NE(lista, nullptr);
        clickRiga(lista, numero);
        QTest::mouseClick(child<QPushButton>(lista, "Command4"), Qt::LeftButton);
        QApplication::processEvents();
        auto *editor = s.windows().find<ord02>(win::ord02);
        EXPECT_NE(editor, nullptr);
        return editor;
    }
    // The order list's "Nuovo": the editor on the next number.
    ord02 *editorNuovo()
    {
        auto *lista = qobject_cast<Ord03 *>(s.windows().show(win::Ord03));
        EXPECT_NE(lista, nullptr);
        QTest::mouseClick(child<QPushButton>(lista, "Command2"), Qt::LeftButton);
        return s.windows().find<ord02>(win::ord02);
    }
    void clickRiga(Ord03 *lista, qint32 numero)
    {
        for (int r = 0; r < lista->griglia()->rowCount(); ++r) {
            if (lista->griglia()->value(r, orders::lista::ColNumero).toInt() == numero) {
                QTest::mouseClick(lista->flex1()->viewport(), Qt::LeftButton, {},
                                  lista->flex1()
                                      ->visualRect(lista->griglia()->index(r, orders::lista::ColNumero))
                                      .center());
                return;
            }
        }
        ADD_FAILURE() << "no row of order " << numero;
    }
    QList<int> numeriInLista(Ord03 *lista)
    {
        QList<int> numeri;
        for (int r = 0; r < lista->griglia()->rowCount(); ++r)
            numeri << lista->griglia()->value(r, orders::lista::ColNumero).toInt();
        std::sort(numeri.begin(), numeri.end());
        return numeri;
    }

    // The main window's "Acquisizione" on a reading file: the import window opens and waits.
    terminals::TerminalImportWindow *acquisizione()
    {
        t.scriviFile(QStringLiteral("C:\\PDT3100\\dati.txt"),
                     crlf({zadoRecord(QStringLiteral("8001234567897"), QStringLiteral("000012"))}));
        // The shop's record as the main window's load reads it: terminal and price list.
        t.inserisciNegozio({{QStringLiteral("dsccliente"), QStringLiteral("ALIMENTARI ROSSI")},
                            {QStringLiteral("cc"), QStringLiteral("PDT3100")},
                            {QStringLiteral("listino"), QStringLiteral("01")}});
        auto *main = qobject_cast<Main *>(s.windows().show(win::Main));
        EXPECT_NE(main, nullptr);
        QTest::mouseClick(child<QPushButton>(main, "Command2"), Qt::LeftButton);
        auto *w = s.windows().find<terminals::TerminalImportWindow>(QStringLiteral("trxpdt3100"));
        EXPECT_NE(w, nullptr) << t.shown().join(u'|').toStdString();
        return w;
    }

    // Quick entry's keys for one reading: the barcode, Enter, the quantity, Enter.
    void leggiVeloce(QWidget *veloce, const QString &colli)
    {
        auto *codarw = child<QLineEdit>(veloce, "codarw");
        codarw->setFocus();
        QTest::keyClicks(codarw, QStringLiteral("8001234567897"));
        QTest::keyClick(codarw, Qt::Key_Return);
        auto *colliw = child<QLineEdit>(veloce, "colliw");
        colliw->selectAll();
        QTest::keyClicks(colliw, colli);
        QTest::keyClick(colliw, Qt::Key_Return);
    }
    // A list's keys: a click on the first article's "Colli" cell, the quantity, "Conferma" answered
    // yes.
    void confermaLista(QWidget *lista, const QString &colli)
    {
        scriviQuantitaLista(lista, colli);
        t.messages().script(msg::Answer::Yes);
        QTest::mouseClick(child<QPushButton>(lista, "Command1"), Qt::LeftButton);
        QApplication::processEvents();
    }
    // The editor's "Listino" (the list modo_ricerca names), a quantity typed in the list, then the
    // main window's "Gestione": the order list opens, the list stays. The list.
    QWidget *listinoPoiGestione(ord02 *editor)
    {
        QTest::mouseClick(child<QPushButton>(editor, "Command1"), Qt::LeftButton);
        QWidget *lista = s.windows().find(s.modo_ricerca == 1 ? QString(win::art07) : QString(win::art06b));
        EXPECT_NE(lista, nullptr);
        if (!lista)
            return nullptr;
        scriviQuantitaLista(lista, QStringLiteral("3"));
        auto *main = qobject_cast<Main *>(s.windows().show(win::Main));
        EXPECT_NE(main, nullptr);
        if (main)
            QTest::mouseClick(child<QPushButton>(main, "Command3"), Qt::LeftButton);
        EXPECT_TRUE(s.windows().isOpen(win::Ord03));
        return lista;
    }
    void scriviQuantitaLista(QWidget *lista, const QString &colli)
    {
        ui::GridView *grid = child<ui::GridView>(lista, "flex1");
        ASSERT_GT(grid->model()->rowCount(), 0);
        const int colonna = lista->objectName() == QLatin1String(win::art07)
                                ? int(orders::articoli::ColColli)
                                : int(catalogue::listino::ColColli);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(0, colonna)).center());
        QTest::keyClicks(child<QLineEdit>(lista, "quanw"), colli);
    }
    bool detto(const QString &parte) const
    {
        const QStringList shown = t.shown();
        return std::any_of(shown.begin(), shown.end(), [&](const QString &m) { return m.contains(parte); });
    }

    Session &s = t.session();
};

// Quick entry writes into the editor's order, whatever a terminal window proposed at its load.
TEST_F(CurrentOrderTest, QuickEntryWritesIntoTheEditorsOrderWhileAnImportWindowIsOpen)
{
    ord02 *editor = editorSu(1);
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(child<QPushButton>(editor, "Command5"), Qt::LeftButton);
    QWidget *veloce = s.windows().find(win::Ord01);
    ASSERT_NE(veloce, nullptr);
    ASSERT_NE(acquisizione(), nullptr);

    auto *codarw = child<QLineEdit>(veloce, "codarw");
    QTest::keyClicks(codarw, QStringLiteral("8001234567897"));
    QTest::keyClick(codarw, Qt::Key_Return);
    auto *colliw = child<QLineEdit>(veloce, "colliw");
    colliw->selectAll();
    QTest::keyClicks(colliw, QStringLiteral("2"));
    QTest::keyClick(colliw, Qt::Key_Return);

    EXPECT_EQ(righe(1), 2);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM testa")), 1);
    EXPECT_EQ(child<QLineEdit>(editor, "numerw")->text(), QStringLiteral("1"));
    EXPECT_EQ(editor->righe()->rowCount(), 2);
}

// The same with the two lists that "Listino" opens: their confirmation goes into the editor's
// order.
TEST_F(CurrentOrderTest, ListsWriteIntoTheEditorsOrderWhileAnImportWindowIsOpen)
{
    for (const int modo : {1, 2}) {
        SCOPED_TRACE(modo);
        s.modo_ricerca = modo;
        ord02 *editor = editorSu(1);
        ASSERT_NE(editor, nullptr);
        const int prima = righe(1);
        QTest::mouseClick(child<QPushButton>(editor, "Command1"), Qt::LeftButton);
        const QString nome = modo == 1 ? QString(win::art07) : QString(win::art06b);
        QWidget *lista = s.windows().find(nome);
        ASSERT_NE(lista, nullptr);
        ASSERT_NE(acquisizione(), nullptr);

        ui::GridView *grid = child<ui::GridView>(lista, "flex1");
        ASSERT_GT(grid->model()->rowCount(), 0);
        const int colli = modo == 1 ? int(orders::articoli::ColColli) : int(catalogue::listino::ColColli);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(0, colli)).center());
        QTest::keyClicks(child<QLineEdit>(lista, "quanw"), QStringLiteral("3"));
        t.messages().script(msg::Answer::Yes);
        QTest::mouseClick(child<QPushButton>(lista, "Command1"), Qt::LeftButton);
        QApplication::processEvents();

        EXPECT_EQ(righe(1), prima + 1);
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM testa")), 1);
        s.windows().unloadAll();
        QApplication::processEvents();
    }
}

// "Aggiunge a Ordine" appends to the order the window shows as the last one, even when the user
// opened another order in the editor meanwhile.
TEST_F(CurrentOrderTest, AnImportAppendsToTheOrderItShows)
{
    testdata::testa(s.dati, 2024, 2, {{QStringLiteral("fl3ts"), QStringLiteral("I")}});
    // The PDT3100 window has no append; the Luma one appends to the last order.
    t.scriviFile(QStringLiteral("C:\\ftp_Kd\\ricevuti\\ord1.txt"),
                 crlf({QStringLiteral("2") +
                       at(28, QStringLiteral("8001234567897").leftJustified(13) + QStringLiteral("0003"))}));
    auto *w = qobject_cast<terminals::TerminalImportWindow *>(s.windows().show(QStringLiteral("trxsluma")));
    ASSERT_NE(w, nullptr) << t.shown().join(u'|').toStdString();
    ASSERT_EQ(child<QLineEdit>(w, "numulw")->text(), QStringLiteral("2"));
    QTest::mouseClick(child<QCheckBox>(w, "Check1"), Qt::LeftButton);

    ord02 *editor = editorSu(1);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(s.numero_ordine, 1);
    // The window proposes today's date, not the date of the order it adds to.
    ASSERT_NE(child<QLineEdit>(w, "datorw")->text(), QStringLiteral("02/01/2024"));
    t.messages().script(msg::Answer::No);
    QTest::mouseClick(child<QPushButton>(w, "Command2"), Qt::LeftButton);

    EXPECT_EQ(righe(1), 1);
    EXPECT_GT(righe(2), 0);
    EXPECT_EQ(s.numero_ordine, 2);
    // The order keeps its own date, whatever the window's date box says; the editor shows it.
    EXPECT_EQ(s.data_ordine.get(), QStringLiteral("02/01/2024"));
    EXPECT_EQ(child<QLineEdit>(editor, "dataw")->text(), QStringLiteral("02/01/2024"));
}

// The editor closed by the window manager takes its quick entry with it: nothing can be written
// into the order no window shows.
TEST_F(CurrentOrderTest, QuickEntryClosesWithItsEditor)
{
    ord02 *editor = editorSu(1);
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(child<QPushButton>(editor, "Command5"), Qt::LeftButton);
    QPointer<QWidget> veloce = s.windows().find(win::Ord01);
    ASSERT_TRUE(veloce && veloce->isVisible());

    editor->close();
    QApplication::processEvents();
    EXPECT_TRUE(!veloce || !veloce->isVisible());
    EXPECT_FALSE(s.windows().isOpen(win::Ord01));
}

// An order list left open behind the editor follows "Elimina Ordine".
TEST_F(CurrentOrderTest, TheOrderListFollowsADeletionInTheEditor)
{
    testdata::testa(s.dati, 2024, 2, {{QStringLiteral("fl3ts"), QStringLiteral("I")}});
    auto *lista = qobject_cast<Ord03 *>(s.windows().show(win::Ord03));
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(numeriInLista(lista), (QList<int>{1, 2}));
    // An import shows the editor while the list stays open behind it.
    ASSERT_NE(acquisizione(), nullptr);
    t.messages().script(msg::Answer::No);
    QTest::mouseClick(child<QPushButton>(s.windows().find(QStringLiteral("trxpdt3100")), "Command1"),
                      Qt::LeftButton);
    auto *editor = s.windows().find<ord02>(win::ord02);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(s.windows().isOpen(win::Ord03));
    ASSERT_EQ(lista->ultimoNumero(), QStringLiteral("3"));

    t.messages().script(msg::Answer::Yes);
    QTest::mouseClick(child<QPushButton>(editor, "Command6"), Qt::LeftButton);
    QApplication::processEvents();

    EXPECT_EQ(numeriInLista(lista), (QList<int>{1, 2}));
    EXPECT_EQ(lista->ultimoNumero(), QStringLiteral("2"));
    // The deleted order is current no more: "Visualizza" asks for an order, it writes no header.
    QTest::mouseClick(child<QPushButton>(lista, "Command4"), Qt::LeftButton);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM testa WHERE numero = 3")), 0);
}

// "Nuovo" and then an import that takes the next number: the editor follows the import, and the
// new order it left without lines goes.
TEST_F(CurrentOrderTest, AnEmptyNewOrderGoesWhenTheEditorFollowsAnImport)
{
    ord02 *editor = editorNuovo();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(child<QLineEdit>(editor, "numerw")->text(), QStringLiteral("2"));

    ASSERT_NE(acquisizione(), nullptr);
    t.messages().script(msg::Answer::No);
    QTest::mouseClick(child<QPushButton>(s.windows().find(QStringLiteral("trxpdt3100")), "Command1"),
                      Qt::LeftButton);

    EXPECT_EQ(child<QLineEdit>(editor, "numerw")->text(), QStringLiteral("3"));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM testa WHERE numero = 2")), 0);
    EXPECT_EQ(righe(3), 1);
}

// An order marked as sent while an entry window is open on it takes no more lines from it: the
// order store refuses them aloud, whichever window writes, and the editor shows the order as sent.
TEST_F(CurrentOrderTest, AnOrderSentMeanwhileTakesNoLineFromAnyEntryWindow)
{
    const struct
    {
        const char *finestra;
        int modoRicerca;
    } casi[] = {{win::Ord01, 1}, {win::art07, 1}, {win::art06b, 2}};
    qint32 numero = 1;
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.finestra);
        if (numero > 1) {
            testdata::testa(s.dati, 2024, numero, {{QStringLiteral("fl3ts"), QStringLiteral("I")}});
            testdata::riga(s.dati, 2024, numero, 1, {{QStringLiteral("articoli"), 1001}});
        }
        s.modo_ricerca = caso.modoRicerca;
        ord02 *editor = editorSu(numero);
        ASSERT_NE(editor, nullptr);
        const bool veloce = QString::fromLatin1(caso.finestra) == QLatin1String(win::Ord01);
        QTest::mouseClick(child<QPushButton>(editor, veloce ? "Command5" : "Command1"), Qt::LeftButton);
        QWidget *entrata = s.windows().find(QString::fromLatin1(caso.finestra));
        ASSERT_NE(entrata, nullptr);
        const int testate = conta(QStringLiteral("SELECT COUNT(*) FROM testa"));

        // The sending marks the order while the window is open.
        sending::SentOrders inviati;
        inviati.orders = {{2024, numero}};
        inviati.carried = {sending::LineKey{2024, numero, 1}};
        sending::segnoTrasmessi(s.dati, inviati);
        EXPECT_FALSE(child<QPushButton>(editor, "Command5")->isEnabled());
        EXPECT_FALSE(child<QPushButton>(editor, "Command1")->isEnabled());

        t.messages().clear();
        if (veloce)
            leggiVeloce(entrata, QStringLiteral("2"));
        else
            confermaLista(entrata, QStringLiteral("3"));

        EXPECT_EQ(righe(numero), 1);
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM testa")), testate);
        EXPECT_TRUE(detto(
            QStringLiteral("L'ordine %1/2024 è già stato trasmesso: nessuna riga aggiunta.").arg(numero)))
            << t.shown().join(u'|').toStdString();
        s.windows().unloadAll();
        QApplication::processEvents();
        ++numero;
    }
}

// A line the editor opened in quick entry, on an order marked as sent meanwhile: the
// confirmation changes nothing and says so; the order list still shows the order's totals.
TEST_F(CurrentOrderTest, AnOpenedLineOfAnOrderSentMeanwhileIsNotChanged)
{
    ord02 *editor = editorSu(1);
    ASSERT_NE(editor, nullptr);
    editor->show();
    controls::clickCell(*child<QTableView>(editor, "flex1"), 0, OrderLinesModel::CodiceEan);
    QWidget *veloce = s.windows().find(win::Ord01);
    ASSERT_NE(veloce, nullptr);
    ASSERT_TRUE(veloce->windowTitle().contains(QStringLiteral("Modifica riga 1")));
    const auto riga = [this] {
        return s.dati.first(QStringLiteral("SELECT quantita, totrig FROM movimenti WHERE bnumer = 1"))
            ->value(0);
    };
    const QVariant prima = riga();
    const QVariant totale = s.dati.scalar(QStringLiteral("SELECT totale FROM testa WHERE numero = 1"));

    sending::SentOrders inviati;
    inviati.orders = {{2024, 1}};
    inviati.carried = {sending::LineKey{2024, 1, 1}};
    sending::segnoTrasmessi(s.dati, inviati);

    t.messages().clear();
    auto *colliw = child<QLineEdit>(veloce, "colliw");
    colliw->setFocus();
    colliw->selectAll();
    QTest::keyClicks(colliw, QStringLiteral("7"));
    QTest::keyClick(colliw, Qt::Key_Return);

    EXPECT_EQ(riga(), prima);
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT totale FROM testa WHERE numero = 1")), totale);
    EXPECT_EQ(righe(1), 1);
    EXPECT_TRUE(
        detto(QStringLiteral("L'ordine 1/2024 è già stato trasmesso: la riga 1 non è stata cambiata.")))
        << t.shown().join(u'|').toStdString();
}

// "ELIMINA" on the line the editor opened, its order marked as sent meanwhile: the line and the
// totals stay, and the store says why; on an order still to send the line goes. The editor's own
// Del in the grid keeps a line that went too, saying so.
TEST_F(CurrentOrderTest, DeletingALineOfAnOrderSentMeanwhileKeepsIt)
{
    const struct
    {
        bool inviato;
        bool griglia; // the editor's Del, not quick entry's "ELIMINA"
        bool eliminata;
        const char *detto;
    } casi[] = {
        {true, false, false, "L'ordine 1/2024 è già stato trasmesso: la riga 1 non è stata eliminata."},
        {false, false, true, nullptr},
        {true, true, false, "La riga 1 dell'ordine 1/2024 è già stata inviata: non è stata eliminata."},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(
            QStringLiteral("inviato %1, griglia %2").arg(caso.inviato).arg(caso.griglia).toStdString());
        s.dati.exec(QStringLiteral("DELETE FROM movimenti"));
        testdata::riga(s.dati, 2024, 1, 1,
                       {{QStringLiteral("articoli"), 1001},
                        {QStringLiteral("eanrig"), QStringLiteral("8001234567897")},
                        {QStringLiteral("quantita"), 1},
                        {QStringLiteral("unitam"), QStringLiteral("CT")}});
        // An order left without lines goes with its editor: written again for each case.
        s.dati.exec(QStringLiteral("DELETE FROM testa WHERE numero = 1"));
        testdata::testa(s.dati, 2024, 1, {{QStringLiteral("fl3ts"), QStringLiteral("I")}});
        ord02 *editor = editorSu(1);
        ASSERT_NE(editor, nullptr);
        editor->show();
        auto *grid = child<QTableView>(editor, "flex1");
        QWidget *veloce = nullptr;
        if (!caso.griglia) {
            controls::clickCell(*grid, 0, OrderLinesModel::CodiceEan);
            veloce = s.windows().find(win::Ord01);
            ASSERT_NE(veloce, nullptr);
            ASSERT_TRUE(veloce->windowTitle().contains(QStringLiteral("Modifica riga 1")));
        }
        const QVariant totale = s.dati.scalar(QStringLiteral("SELECT totale FROM testa WHERE numero = 1"));
        if (caso.inviato) {
            sending::SentOrders inviati;
            inviati.orders = {{2024, 1}};
            inviati.carried = {sending::LineKey{2024, 1, 1}};
            sending::segnoTrasmessi(s.dati, inviati);
        }

        t.messages().clear();
        if (caso.griglia) {
            controls::clickCell(*grid, 0, OrderLinesModel::Descrizione);
            QTest::keyClick(grid, Qt::Key_Delete);
        } else {
            QTest::mouseClick(child<QPushButton>(veloce, "Command3"), Qt::LeftButton);
        }

        EXPECT_EQ(righe(1), caso.eliminata ? 0 : 1);
        EXPECT_EQ(editor->righe()->rowCount(), caso.eliminata ? 0 : 1);
        if (caso.detto)
            EXPECT_TRUE(detto(QString::fromUtf8(caso.detto))) << t.shown().join(u'|').toStdString();
        else
            EXPECT_FALSE(detto(QStringLiteral("non è stata eliminata")))
                << t.shown().join(u'|').toStdString();
        if (!caso.eliminata) {
            EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT totale FROM testa WHERE numero = 1")), totale);
        }
        if (!caso.eliminata && veloce) {
            // The boxes keep the line: nothing of it was done.
            EXPECT_EQ(child<QLineEdit>(veloce, "codarw")->text(), QStringLiteral("8001234567897"));
        }
        s.windows().unloadAll();
        QApplication::processEvents();
    }
}

// "Nuovo", "Listino", a quantity, then the main window's "Gestione": the new order stays while the
// list holds it (the order list shows it) and "Conferma" writes the line under its one header, by
// either list. The list's "Uscita" instead lets the empty order go, as the editor's would.
TEST_F(CurrentOrderTest, ANewOrderLivesWhileAListHoldsIt)
{
    for (const int modo : {2, 1}) {
        for (const bool conferma : {true, false}) {
            SCOPED_TRACE(QStringLiteral("modo %1, conferma %2").arg(modo).arg(conferma).toStdString());
            s.modo_ricerca = modo;
            ord02 *editor = editorNuovo();
            ASSERT_NE(editor, nullptr);
            ASSERT_EQ(child<QLineEdit>(editor, "numerw")->text(), QStringLiteral("2"));
            QWidget *lista = listinoPoiGestione(editor);
            ASSERT_NE(lista, nullptr);
            auto *elenco = s.windows().find<Ord03>(win::Ord03);
            ASSERT_NE(elenco, nullptr);
            ASSERT_FALSE(s.windows().isOpen(win::ord02));
            EXPECT_EQ(numeriInLista(elenco), (QList<int>{1, 2}));

            t.messages().clear();
            if (conferma) {
                t.messages().script(msg::Answer::Yes);
                QTest::mouseClick(child<QPushButton>(lista, "Command1"), Qt::LeftButton);
                QApplication::processEvents();
                EXPECT_EQ(righe(2), 1);
                EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM testa WHERE numero = 2")), 1);
                EXPECT_FALSE(detto(QStringLiteral("non esiste più"))) << t.shown().join(u'|').toStdString();
            } else {
                QTest::mouseClick(child<QPushButton>(lista, modo == 2 ? "Cmdesc" : "Command2"),
                                  Qt::LeftButton);
                QApplication::processEvents();
                EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM testa WHERE numero = 2")), 0);
                EXPECT_EQ(numeriInLista(elenco), (QList<int>{1}));
            }
            EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM testa")), conferma ? 2 : 1);
            s.windows().unloadAll();
            QApplication::processEvents();
            s.dati.exec(QStringLiteral("DELETE FROM movimenti WHERE bnumer = 2"));
            s.dati.exec(QStringLiteral("DELETE FROM testa WHERE numero = 2"));
            s.dati.exec(QStringLiteral("UPDATE articolo SET colli = NULL"));
        }
    }
}

// "Cancellazione Ordini" over a range while the order list is open: the list drops every order
// deleted, and none is written back.
TEST_F(CurrentOrderTest, ARangeDeletionLeavesNoDeletedOrderOnTheOpenList)
{
    testdata::testa(s.dati, 2024, 2, {{QStringLiteral("fl3ts"), QStringLiteral("I")}});
    testdata::testa(s.dati, 2024, 3, {{QStringLiteral("fl3ts"), QStringLiteral("I")}});
    auto *lista = qobject_cast<Ord03 *>(s.windows().show(win::Ord03));
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(numeriInLista(lista), (QList<int>{1, 2, 3}));

    QWidget *cancella = s.windows().show(win::ord04);
    ASSERT_NE(cancella, nullptr);
    auto scrivi = [&](const char *box, const QString &testo) {
        auto *w = child<QLineEdit>(cancella, box);
        w->selectAll();
        QTest::keyClicks(w, testo);
    };
    scrivi("annow", QStringLiteral("2024"));
    scrivi("num1w", QStringLiteral("2"));
    scrivi("num2w", QStringLiteral("3"));
    t.messages().script(msg::Answer::Yes);
    QTest::mouseClick(child<QPushButton>(cancella, "Command2"), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM testa WHERE numero IN (2, 3)")), 0);

    EXPECT_EQ(numeriInLista(lista), (QList<int>{1}));
    EXPECT_EQ(lista->ultimoNumero(), QStringLiteral("1"));
    // Whatever row is chosen and shown, no deleted order comes back.
    for (int r = 0; r < lista->griglia()->rowCount(); ++r) {
        clickRiga(lista, lista->griglia()->value(r, orders::lista::ColNumero).toInt());
        QTest::mouseClick(child<QPushButton>(lista, "Command4"), Qt::LeftButton);
    }
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM testa WHERE numero IN (2, 3)")), 0);
}

// An order deleted behind a list that still shows it (no window told): "Visualizza" says so and
// writes nothing.
TEST_F(CurrentOrderTest, ShowingAnOrderThatIsGoneSaysSoAndWritesNothing)
{
    testdata::testa(s.dati, 2024, 2, {{QStringLiteral("fl3ts"), QStringLiteral("I")}});
    auto *lista = qobject_cast<Ord03 *>(s.windows().show(win::Ord03));
    ASSERT_NE(lista, nullptr);
    clickRiga(lista, 2);
    s.dati.exec(QStringLiteral("DELETE FROM testa WHERE anno = 2024 AND numero = 2"));
    t.messages().clear();
    QTest::mouseClick(child<QPushButton>(lista, "Command4"), Qt::LeftButton);

    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM testa WHERE numero = 2")), 0);
    EXPECT_FALSE(s.windows().isOpen(win::ord02));
    EXPECT_EQ(t.shown(), QStringList{QStringLiteral("L'ordine 2/2024 non esiste più.")});
}

// "Nuovo" and then the editor's close box: the empty new order goes, as with "Uscita"; an order
// with lines stays.
TEST_F(CurrentOrderTest, TheCloseBoxRemovesAnEmptyNewOrder)
{
    ord02 *editor = editorNuovo();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(child<QLineEdit>(editor, "numerw")->text(), QStringLiteral("2"));
    ASSERT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM testa WHERE numero = 2")), 1);

    editor->close();
    QApplication::processEvents();
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM testa WHERE numero = 2")), 0);

    editor = editorSu(1);
    ASSERT_NE(editor, nullptr);
    editor->close();
    QApplication::processEvents();
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM testa WHERE numero = 1")), 1);
}

// The price list opened from the editor on order 2 keeps that order when the main window's
// "Gestione" clears the current order: "Conferma" names order 2 and appends to it.
TEST_F(CurrentOrderTest, ThePriceListKeepsTheEditorsOrderAfterGestione)
{
    for (const int modo : {2, 1}) {
        SCOPED_TRACE(modo);
        s.modo_ricerca = modo;
        testdata::testa(s.dati, 2024, 2, {{QStringLiteral("fl3ts"), QStringLiteral("I")}});
        testdata::riga(s.dati, 2024, 2, 1, {{QStringLiteral("articoli"), 1001}});
        ord02 *editor = editorSu(2);
        ASSERT_NE(editor, nullptr);
        QWidget *lista = listinoPoiGestione(editor);
        ASSERT_NE(lista, nullptr);
        ASSERT_EQ(s.numero_ordine, 0);

        t.messages().clear();
        t.messages().script(msg::Answer::Yes);
        QTest::mouseClick(child<QPushButton>(lista, "Command1"), Qt::LeftButton);
        QApplication::processEvents();

        EXPECT_EQ(righe(2), 2);
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM testa")), 2);
        if (modo == 2) {
            ASSERT_FALSE(t.shown().isEmpty());
            EXPECT_TRUE(t.shown().front().contains(QStringLiteral("nell'ordine 2/2024")))
                << t.shown().join(u'|').toStdString();
        }
        s.windows().unloadAll();
        QApplication::processEvents();
        s.dati.exec(QStringLiteral("DELETE FROM movimenti WHERE bnumer = 2"));
        s.dati.exec(QStringLiteral("DELETE FROM testa WHERE numero = 2"));
    }
}

// The order list left open behind the editor (an import shows the editor so) follows each line
// entered: the order's row shows the amounts stored, the other rows stay, and the row the clerk
// chose stays chosen. The editor's grid and the list show on the screen what they show painted
// whole.
TEST_F(CurrentOrderTest, TheOpenOrderListFollowsEachQuickEntryLineKeepingTheChosenRow)
{
    const auto comeIntera = [](QWidget *w) {
        QApplication::processEvents(QEventLoop::AllEvents, 1000);
        QWidget *window = w->window();
        const QRect r(w->mapTo(window, QPoint()), w->size());
        const QImage mostrata =
            window->screen()->grabWindow(window->winId(), r.x(), r.y(), r.width(), r.height()).toImage();
        const QImage intera = w->grab().toImage();
        return mostrata.convertToFormat(intera.format()) == intera;
    };
    testdata::testa(s.dati, 2024, 2, {{QStringLiteral("fl3ts"), QStringLiteral("I")}});
    auto *lista = qobject_cast<Ord03 *>(s.windows().show(win::Ord03));
    ASSERT_NE(lista, nullptr);
    clickRiga(lista, 1);
    const QModelIndex scelta = lista->flex1()->currentIndex();
    ASSERT_TRUE(scelta.isValid());
    ASSERT_NE(s.windows().show(win::ord02), nullptr);
    QTest::mouseClick(child<QPushButton>(s.windows().find(win::ord02), "Command5"), Qt::LeftButton);
    QWidget *veloce = s.windows().find(win::Ord01);
    ASSERT_NE(veloce, nullptr);

    const auto riga = [&](qint32 numero) {
        for (int r = 0; r < lista->griglia()->rowCount(); ++r)
            if (lista->griglia()->value(r, orders::lista::ColNumero).toInt() == numero)
                return r;
        return -1;
    };
    QWidget *griglia = child<QTableView>(s.windows().find(win::ord02), "flex1");
    for (const char *colli : {"2", "5"}) {
        leggiVeloce(veloce, QString::fromLatin1(colli));
        EXPECT_TRUE(comeIntera(griglia));
        EXPECT_TRUE(comeIntera(lista->flex1()));
        for (const qint32 numero : {1, 2}) {
            SCOPED_TRACE(numero);
            const auto testa = s.dati.first(
                QStringLiteral("SELECT impon, iva, totale FROM testa WHERE anno = 2024 AND numero = ?"),
                {numero});
            ASSERT_TRUE(testa);
            const int r = riga(numero);
            ASSERT_GE(r, 0);
            EXPECT_EQ(lista->griglia()->value(r, orders::lista::ColImpon), testa->value(0));
            EXPECT_EQ(lista->griglia()->value(r, orders::lista::ColIva), testa->value(1));
            EXPECT_EQ(lista->griglia()->value(r, orders::lista::ColTotale), testa->value(2));
        }
    }
    EXPECT_EQ(righe(1), 3);
    EXPECT_NE(lista->griglia()->value(riga(1), orders::lista::ColTotale).toDouble(), 0);
    EXPECT_EQ(lista->flex1()->currentIndex(), scelta);
}

// The list keeps the row of the order it follows between lines; an order written meanwhile moves
// the rows, and the next line still changes its own order's row, not the one now in its place.
TEST_F(CurrentOrderTest, TheOpenOrderListFollowsTheOrdersRowWhenAnotherOrderMovesIt)
{
    testdata::testa(s.dati, 2024, 2, {{QStringLiteral("fl3ts"), QStringLiteral("I")}});
    auto *lista = qobject_cast<Ord03 *>(s.windows().show(win::Ord03));
    ASSERT_NE(lista, nullptr);
    clickRiga(lista, 1);
    ASSERT_NE(s.windows().show(win::ord02), nullptr);
    QTest::mouseClick(child<QPushButton>(s.windows().find(win::ord02), "Command5"), Qt::LeftButton);
    QWidget *veloce = s.windows().find(win::Ord01);
    ASSERT_NE(veloce, nullptr);
    const auto importi = [&](qint32 numero) {
        QVariantList mostrati;
        for (int r = 0; r < lista->griglia()->rowCount(); ++r)
            if (lista->griglia()->value(r, orders::lista::ColNumero).toInt() == numero)
                for (int c : {orders::lista::ColImpon, orders::lista::ColIva, orders::lista::ColTotale})
                    mostrati << lista->griglia()->value(r, c);
        return mostrati;
    };
    const auto registrati = [&](qint32 numero) {
        const auto testa = s.dati.first(
            QStringLiteral("SELECT impon, iva, totale FROM testa WHERE anno = 2024 AND numero = ?"),
            {numero});
        return testa ? QVariantList{testa->value(0), testa->value(1), testa->value(2)} : QVariantList{};
    };
    leggiVeloce(veloce, QStringLiteral("2"));
    EXPECT_EQ(importi(1), registrati(1));
    // An order of a higher number, written as an import writes one: it heads the list.
    orders::Header nuovo;
    nuovo.anno = 2024;
    nuovo.numero = 3;
    orders::insertHeader(s.dati, nuovo);
    ASSERT_EQ(lista->griglia()->value(0, orders::lista::ColNumero).toInt(), 3);
    leggiVeloce(veloce, QStringLiteral("5"));
    EXPECT_EQ(righe(1), 3);
    for (const qint32 numero : {1, 2, 3}) {
        SCOPED_TRACE(numero);
        EXPECT_EQ(importi(numero), registrati(numero));
    }
}

// Line numbers are 16-bit: the order's last line 32,767 is the last it takes, refused aloud with
// the order and its last line named; the line before it still goes in.
TEST_F(CurrentOrderTest, AnOrderTakesNoLinePast32767)
{
    const struct
    {
        int ultima;
        bool scritta;
    } casi[] = {{32766, true}, {32767, false}};
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.ultima);
        s.dati.exec(QStringLiteral("DELETE FROM movimenti WHERE bnumer = 1"));
        s.dati.exec(
            QStringLiteral("WITH RECURSIVE n(b) AS (SELECT 1 UNION ALL SELECT b + 1 FROM n WHERE b < ?) "
                           "INSERT INTO movimenti (bannoc, bnumer, bns, bdator, articoli, eanrig, "
                           "quantita, colli, unitam, prezzo, totrig) "
                           "SELECT 2024, 1, b, '2024-01-02 00:00:00', 1001, '8001234567897', 1, 1, "
                           "'PZ', 0, 0 FROM n"),
            {caso.ultima});
        ord02 *editor = editorSu(1);
        ASSERT_NE(editor, nullptr);
        QTest::mouseClick(child<QPushButton>(editor, "Command5"), Qt::LeftButton);
        QWidget *veloce = s.windows().find(win::Ord01);
        ASSERT_NE(veloce, nullptr);
        t.messages().clear();
        leggiVeloce(veloce, QStringLiteral("2"));

        EXPECT_EQ(righe(1), caso.scritta ? caso.ultima + 1 : caso.ultima);
        EXPECT_EQ(conta(QStringLiteral("SELECT MIN(bns) FROM movimenti WHERE bnumer = 1")), 1);
        EXPECT_EQ(detto(QStringLiteral("L'ordine 1/2024 è al completo: la sua ultima riga è la 32767")),
                  !caso.scritta)
            << t.shown().join(u'|').toStdString();
        s.windows().unloadAll();
        QApplication::processEvents();
    }
}

} // namespace
