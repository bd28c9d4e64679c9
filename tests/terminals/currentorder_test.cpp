#include "app/windowcatalog.h"
#include "catalogue/art06b.h"
#include "core/main_window.h"
#include "core/windownames.h"
#include "orders/editor/ord02.h"
#include "orders/editor/orderlinesmodel.h"
#include "orders/lists/art07.h"
#include "orders/lists/ord03.h"
#include "platform/db/database.h"
#include "platform/ui/gridview.h"
#include "platform/ui/sqlgridmodel.h"
#include "support/terminals_support.h"
#include "terminals/engine/importwindow.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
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
    auto *lista = qobject_cast<Ord03 *>(s.windows().show(win::Ord03));
    ASSERT_NE(lista, nullptr);
    QTest::mouseClick(child<QPushButton>(lista, "Command2"), Qt::LeftButton);
    auto *editor = s.windows().find<ord02>(win::ord02);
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

} // namespace
