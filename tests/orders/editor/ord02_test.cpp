#include "orders/orders_fixture.h"

#include "download/listino_support.h"
#include "download/trxlis.h"

#include "orders/archive/ord04.h"
#include "orders/catalog.h"
#include "orders/dainviare.h"
#include "orders/editor/ord02.h"
#include "orders/editor/orderlinesmodel.h"
#include "orders/lists/art07.h"
#include "orders/lists/catalog_lists.h"
#include "orders/lists/ord01.h"
#include "orders/lists/ord01logic.h"
#include "orders/lists/ord03.h"
#include "orders/quantita.h"
#include "platform/print/recordingprinter.h"
#include "platform/process/processservice.h"
#include "platform/ui/gridview.h"
#include "platform/ui/sqlgridmodel.h"
#include "sending/selection.h"
#include "sending/windows/finestrainvio.h"
#include "support/controls.h"
#include "support/pathsetting.h"
#include "support/ricercaitaliana.h"

#include <functional>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

namespace {

// The editor's messages, word for word as the clerk reads them.
const QString ord02QuantitaIntera =
    QStringLiteral("ATTENZIONE !!! La quantità è un numero intero da 0 a 99999, senza decimali ...");

// Opens no viewer: keeps the files it was asked to open.
class FakeProcesses : public ProcessService
{
public:
    bool openDocument(const QString &file, QString *error, std::function<void(const QString &)>) override
    {
        if (!works) {
            *error = "xdg-open assente";
            return false;
        }
        opened << file;
        return true;
    }
    QStringList opened;
    bool works = true;
};

class Ord02Test : public OrdersTest
{
protected:
    void SetUp() override
    {
        OrdersTest::SetUp();
        registerOrd02(s.windows(), s);
        s.nome_cliente = QStringLiteral("BOTTEGA");
        s.nome_sede = QStringLiteral("NEGOZIO");
        s.codice_listino = QStringLiteral("01");
        s.orderHandOver().makeCurrent(s.anno_ordine, s.numero_ordine, QStringLiteral("05/03/2024"));
        apri();
    }

    ord02 *mostra()
    {
        auto *w = qobject_cast<ord02 *>(s.windows().show(QStringLiteral("ord02")));
        EXPECT_TRUE(w);
        // Qt's checker watches the line model through every test of the editor.
        if (w && !w->findChild<QAbstractItemModelTester *>())
            new QAbstractItemModelTester(w->righe(), QAbstractItemModelTester::FailureReportingMode::Fatal,
                                         w);
        return w;
    }

    template <class T = QLineEdit> T *c(ord02 *w, const char *name)
    {
        T *x = w->findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(x) << name;
        return x;
    }

    QModelIndex cella(ord02 *w, int row, int column) { return w->righe()->index(row, column); }

    // A click on a cell of the line grid, where the window on screen shows it.
    void clicca(ord02 *w, int row, int column)
    {
        w->show();
        controls::clickCell(*c<QTableView>(w, "flex1"), row, column);
    }

    double totrig(qint32 bns) { return leggiRiga(bns).value("totrig").toDouble(); }

    // A click on a site in the editor's open site list.
    void scegliSede(QComboBox *combo, const QString &sede)
    {
        const int i = combo->findText(sede);
        ASSERT_GE(i, 0);
        combo->showPopup();
        QAbstractItemView *entries = combo->view();
        QTest::mouseClick(entries->viewport(), Qt::LeftButton, {},
                          entries->visualRect(entries->model()->index(i, 0)).center());
    }

    // The editor and the quick entry it opened, in "Nr.Riga" mode.
    std::pair<ord02 *, Ord01 *> editorEVeloce()
    {
        s.windows().registerFactory("Ord01",
                                    [this] { return new Ord01(s, orders::veloce::Variante::Ord01); });
        ord02 *w = mostra();
        QTest::mouseClick(c<QPushButton>(w, "Command5"), Qt::LeftButton);
        auto *quick = s.windows().find<Ord01>("Ord01");
        if (quick)
            controls::click(*quick, "Sorv");
        return {w, quick};
    }

    ord02 *accantoAllaGriglia(const QString &name, int rowTwips = 0);

    // The one article of the article list (art07): code 7, a carton of 6 at 2,00.
    void olio()
    {
        s.dati.insert("articolo", {{"codart", 7},
                                   {"desart", "OLIO"},
                                   {"umart", "CT"},
                                   {"imbart", 6},
                                   {"ivart", 0},
                                   {"przart", 2.0},
                                   {"przoff", 0},
                                   {"ea1art", "8000000000001"},
                                   {"tipges", "M"}});
    }
};

} // namespace

TEST_F(Ord02Test, NewOrderLoadTotalsAndWritesHeader)
{
    articolo(100, QStringLiteral("L"));
    scrivi(riga(1, "CT", 0.5, 3, 5, 0, 10, 100));
    articolo(101);
    scrivi(riga(2, "PZ", 0.125, 1, 6, 0, 4, 101));
    ord02 *w = mostra();
    EXPECT_EQ(w->windowTitle(), "Gestione Ordini ");
    EXPECT_EQ(c(w, "numerw")->text(), "1");
    EXPECT_EQ(c(w, "dataw")->text(), "05/03/2024");
    EXPECT_EQ(c<QComboBox>(w, "DBCombo1")->currentText(), QString("BOTTEGA").leftJustified(35));
    EXPECT_EQ(c(w, "txtimp")->text(), "7,62");
    EXPECT_EQ(c(w, "artiw")->text(), "2");
    EXPECT_EQ(c(w, "totcow")->text(), "4");
    // The header did not exist when the totals ran: testata made it, without totals.
    const auto h = leggiTesta();
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->value("impon").isNull());
    // Offer line "L": blue code, bold blue description and total; totals formatted.
    OrderLinesModel *m = w->righe();
    EXPECT_EQ(m->data(cella(w, 0, 1), Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
    EXPECT_TRUE(m->data(cella(w, 0, 4), Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(m->data(cella(w, 1, 4), Qt::FontRole).isValid());
    EXPECT_EQ(m->cellText(0, OrderLinesModel::Totale), "7,500");
    EXPECT_EQ(m->headerData(OrderLinesModel::Colli, Qt::Horizontal).toString(), "Colli");
}

// Only an order still to send takes lines from the editor: a sent or cancelled one has its four
// buttons greyed and shows its state; a sent line refuses the grid's change, a cancelled order's
// grid still edits; reactivated meanwhile, the order takes lines again.
TEST_F(Ord02Test, SentOrderLocksFourButtonsAndItsSentLines)
{
    registerListWindows(s.windows(), s);
    s.modo_ricerca = 1; // "Listino" opens the article list
    scrivi(riga(1, "CT", 0.5, 2, 12, 12));
    testa(2024, 1);
    const struct
    {
        const char *stato;
        const char *mostrato;
        double totaleDopo; // the line's total after "3" typed in its quantity
        QStringList detto;
    } casi[] = {
        {"T", "Trasmesso", 12, {"La riga 1 dell'ordine 1/2024 è già stata inviata: non si cambia."}},
        {"A", "Annullato", 18, {}},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.stato);
        s.dati.update("testa", {{"fl3ts", caso.stato}}, "numero = 1");
        ord02 *w = mostra();
        EXPECT_EQ(c(w, "statow")->text(), caso.mostrato);
        for (const char *b : {"Command1", "Command5", "Command6", "Command7"})
            EXPECT_FALSE(c<QPushButton>(w, b)->isEnabled()) << b;
        for (const char *b : {"Command4", "Command9", "Command2", "Command3", "Command8"})
            EXPECT_TRUE(c<QPushButton>(w, b)->isEnabled()) << b;
        ts.messages().clear();
        clicca(w, 0, OrderLinesModel::Colli);
        controls::type(*w, "quanw", "3");
        EXPECT_EQ(ts.shown(), caso.detto);
        EXPECT_DOUBLE_EQ(totrig(1), caso.totaleDopo);
        EXPECT_EQ(w->righe()->cellText(0, OrderLinesModel::Colli), caso.totaleDopo == 12 ? "2" : "3");

        // The order list's "Riattivazione" while the editor shows the order.
        orders::riattiva(s.dati, 2024, 1);
        EXPECT_EQ(c(w, "statow")->text(), "Da trasmettere");
        for (const char *b : {"Command1", "Command5", "Command6", "Command7"})
            EXPECT_TRUE(c<QPushButton>(w, b)->isEnabled()) << b;
        s.windows().unloadAll();
        apri();
    }
}

TEST_F(Ord02Test, QuantityBoxShowsTypedTextAndPlainTotal)
{
    scrivi(riga(1, "CT", 0.5, 2, 12, 12));
    ord02 *w = mostra();
    OrderLinesModel *m = w->righe();
    clicca(w, 0, OrderLinesModel::Colli);
    controls::type(*w, "quanw", "3");
    EXPECT_DOUBLE_EQ(totrig(1), 18);
    EXPECT_EQ(m->cellText(0, OrderLinesModel::Totale), "18"); // unformatted until the next layout
    EXPECT_EQ(c(w, "txtimp")->text(), "18,00");
    // A letter is refused aloud: the box, the cell and the line keep the quantity.
    QTest::keyClicks(c(w, "quanw"), "x");
    EXPECT_EQ(ts.shown(), QStringList{ord02QuantitaIntera});
    EXPECT_EQ(c(w, "quanw")->text(), "3");
    EXPECT_EQ(m->cellText(0, OrderLinesModel::Colli), "3");
    EXPECT_DOUBLE_EQ(leggiRiga(1).value("quantita").toDouble(), 3);
    // Paging lays the grid out again (here back to the first page, where the line is).
    controls::click(*w, "Command8");
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->cellText(0, OrderLinesModel::Totale), "18,000");
}

// A comma typed on the Italian desktop never cuts the fraction unseen: the box refuses it aloud,
// and the line, the cell and "Totale colli" all hold what the box shows.
TEST_F(Ord02Test, TypedFractionIsRefusedAloudNotCut)
{
    scrivi(riga(1, "CT", 0.5, 3, 12, 18));
    scrivi(riga(2, "CT", 0.5, 1, 12, 6));
    ord02 *w = mostra();
    auto *grid = c<QTableView>(w, "flex1");
    w->show();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(cella(w, 1, OrderLinesModel::Colli)).center());
    QLineEdit *quanw = c(w, "quanw");
    QTest::keyClicks(quanw, "2,");
    EXPECT_EQ(ts.shown(), QStringList{ord02QuantitaIntera});
    const QString mostrato = quanw->text();
    EXPECT_EQ(w->righe()->cellText(1, OrderLinesModel::Colli), mostrato);
    EXPECT_EQ(leggiRiga(2).value("quantita").toString(), mostrato);
    EXPECT_EQ(c(w, "totcow")->text(),
              QString::number(leggiRiga(1).value("quantita").toInt() + mostrato.toInt()));

    // At most the record's five digits.
    quanw->clear();
    ts.messages().clear();
    QTest::keyClicks(quanw, "123456");
    EXPECT_EQ(ts.shown(), QStringList{ord02QuantitaIntera});
    EXPECT_EQ(leggiRiga(2).value("quantita").toString(), quanw->text());
    EXPECT_EQ(quanw->text().size(), orders::cifreQuantita);
}

// Colli typed in the grid: the stored pieces and the printed "Pezzi" follow the new quantity.
TEST_F(Ord02Test, TypedQuantityKeepsPiecesInStepOnThePrint)
{
    auto l = riga(1, "CT", 0.5, 10, 24, 120);
    l.colli = 240;
    scrivi(l);
    auto factory = std::make_unique<RecordingPrinterFactory>();
    RecordingPrinterFactory *rec = factory.get();
    s.setPrinterFactory(std::move(factory));
    ord02 *w = mostra();
    auto *grid = c<QTableView>(w, "flex1");
    w->show();
    const QRect cell = grid->visualRect(cella(w, 0, OrderLinesModel::Colli));
    ASSERT_TRUE(cell.isValid());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::keyClicks(c(w, "quanw"), "12");
    EXPECT_DOUBLE_EQ(leggiRiga(1).value("colli").toDouble(), 288);
    EXPECT_EQ(w->righe()->cellText(0, OrderLinesModel::Pezzi), "288");
    QTest::mouseClick(c<QPushButton>(w, "Command4"), Qt::LeftButton);
    ASSERT_EQ(rec->documents().size(), 1u);
    const QString stampa = rec->documents()[0].texts().join('\n');
    EXPECT_TRUE(stampa.contains(QRegularExpression("\\b12\\s+288\\b"))) << stampa.toStdString();
    EXPECT_FALSE(stampa.contains("240")) << stampa.toStdString();
}

TEST_F(Ord02Test, UnitClickStepsAndRecomputes)
{
    scrivi(riga(1, "CT", 1.10, 2, 6, 13.2));
    scrivi(riga(2, "BS", 1.10, 2, 0, 4)); // no pack: no new total
    ord02 *w = mostra();
    clicca(w, 1, OrderLinesModel::UM);
    EXPECT_EQ(leggiRiga(2).value("unitam").toString(), "FR");
    EXPECT_DOUBLE_EQ(totrig(2), 4);
    EXPECT_EQ(w->righe()->cellText(1, OrderLinesModel::Totale), "4,000"); // as laid out
    clicca(w, 0, OrderLinesModel::UM);
    EXPECT_EQ(leggiRiga(1).value("unitam").toString(), "PZ");
    EXPECT_DOUBLE_EQ(totrig(1), 2.2);
    EXPECT_EQ(w->righe()->cellText(0, OrderLinesModel::Totale), "2,2");
    // Clicked again at once, the click becomes a double click, which steps once more.
    auto *grid = c<QTableView>(w, "flex1");
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                       grid->visualRect(cella(w, 0, OrderLinesModel::UM)).center());
    EXPECT_EQ(leggiRiga(1).value("unitam").toString(), "BS");
    EXPECT_DOUBLE_EQ(totrig(1), 13.2);
    EXPECT_EQ(c(w, "txtimp")->text(), "17,20");
}

TEST_F(Ord02Test, PagingAndSearches)
{
    for (qint16 b = 1; b <= 25; ++b)
        scrivi(riga(b, "CT", 1, 1, 1, 1));
    ord02 *w = mostra();
    OrderLinesModel *m = w->righe();
    ASSERT_EQ(m->rowCount(), 25);
    c<QPushButton>(w, "Command3")->click();
    EXPECT_EQ(m->bns(0), 19);
    c<QPushButton>(w, "Command3")->click();
    EXPECT_EQ(m->bns(0), 19);
    EXPECT_EQ(s.prima_riga, 19);
    c<QPushButton>(w, "Command8")->click();
    EXPECT_EQ(m->bns(0), 1);

    controls::type(*w, "codw", "0");
    EXPECT_FALSE(m->isLaidOut()); // a barcode search does not lay the grid out
    EXPECT_EQ(m->rowCount(), 25);
    controls::type(*w, "ricw", " RIGA 2");
    EXPECT_TRUE(m->isLaidOut());
    EXPECT_EQ(m->rowCount(), 7); // 2, 20-25
}

// The description box finds the lines an Italian reads as the same words, whatever their case.
TEST_F(Ord02Test, DescriptionSearchIgnoresTheCaseOfAccentedLettersToo)
{
    qint16 bns = 0;
    for (const QString &d : ricercaitaliana::descrizioni) {
        orders::Line l = riga(++bns, "CT", 1, 1, 1);
        l.descrizione = d;
        scrivi(l);
    }
    ord02 *w = mostra();
    ricercaitaliana::cercaOgniCaso(*w, "ricw", *w->righe(), OrderLinesModel::Descrizione, false);
}

TEST_F(Ord02Test, DeleteKeyRemovesTheLine)
{
    scrivi(riga(1, "BS", 1, 1, 1, 4));
    scrivi(riga(2, "BS", 1, 1, 1, 6));
    ord02 *w = mostra();
    auto *grid = c<QTableView>(w, "flex1");
    grid->setCurrentIndex(cella(w, 0, 2));
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(grid, &del);
    EXPECT_FALSE(s.dati.first("SELECT * FROM movimenti WHERE bns = 1").has_value());
    EXPECT_EQ(w->righe()->rowCount(), 1);
    EXPECT_EQ(c(w, "txtimp")->text(), "6,00");
    // The last line goes: the order totals zero, shown and stored.
    grid->setCurrentIndex(cella(w, 0, 2));
    QApplication::sendEvent(grid, &del);
    EXPECT_EQ(w->righe()->rowCount(), 0);
    EXPECT_EQ(c(w, "txtimp")->text(), "0,00");
    EXPECT_EQ(c(w, "txttot")->text(), "0,00");
    EXPECT_DOUBLE_EQ(leggiTesta()->value("impon").toDouble(), 0);
    EXPECT_DOUBLE_EQ(leggiTesta()->value("totale").toDouble(), 0);
}

TEST_F(Ord02Test, DeleteOrderAfterPagingTakesAllLines)
{
    for (qint16 b = 1; b <= 25; ++b)
        scrivi(riga(b, "CT", 1, 1, 1, 1));
    ord02 *w = mostra();
    c<QPushButton>(w, "Command3")->click();
    ts.messages().script(msg::Answer::Yes);
    c<QPushButton>(w, "Command6")->click();
    const Message &q = ts.messages().shown().back();
    EXPECT_EQ(q.text, "Attenzione  !!  Sei sicuro di voler Eliminare questo Ordine ?");
    EXPECT_EQ(q.title, "Cancellazione Ordine");
    EXPECT_EQ(q.defaultButton, msg::Answer::No);
    EXPECT_EQ(q.icon, msg::Icon::Critical);
    EXPECT_EQ(s.dati.scalar("SELECT COUNT(*) FROM movimenti").toInt(), 0);
    EXPECT_FALSE(leggiTesta());
    EXPECT_FALSE(s.windows().isOpen("ord02"));
}

TEST_F(Ord02Test, DeleteOrderAnsweredNoKeepsIt)
{
    scrivi(riga(1, "CT", 1, 1, 1, 1));
    ord02 *w = mostra();
    ts.messages().script(msg::Answer::No);
    c<QPushButton>(w, "Command6")->click();
    EXPECT_TRUE(leggiTesta());
    EXPECT_TRUE(s.windows().isOpen("ord02"));
}

// "Elimina Ordine" on an order another program sent meanwhile (no window was told): the store reads
// its state in the deletion's transaction and refuses, naming the order; nothing is deleted.
TEST_F(Ord02Test, DeleteOrderRefusesAnOrderSentMeanwhile)
{
    scrivi(riga(1, "CT", 1, 1, 1, 1));
    ord02 *w = mostra();
    s.dati.exec("UPDATE testa SET fl3ts = 'T' WHERE anno = 2024 AND numero = 1");
    ts.messages().clear();
    ts.messages().script(msg::Answer::Yes);
    c<QPushButton>(w, "Command6")->click();
    EXPECT_EQ(ts.shown(), (QStringList{"Operazione non eseguita: L'ordine 1/2024 è già stato trasmesso: "
                                       "non è stato eliminato."}));
    EXPECT_TRUE(leggiTesta());
    EXPECT_EQ(s.dati.scalar("SELECT COUNT(*) FROM movimenti").toInt(), 1);
    EXPECT_TRUE(s.windows().isOpen("ord02"));
    // The editor shows the order as it is now, not as it was at its load.
    EXPECT_EQ(c(w, "statow")->text(), "Trasmesso");
    for (const char *b : {"Command1", "Command5", "Command6", "Command7"})
        EXPECT_FALSE(c<QPushButton>(w, b)->isEnabled()) << b;
    EXPECT_FALSE(c<QComboBox>(w, "DBCombo2")->isEnabled());
}

// A sending took one of its lines meanwhile: "Elimina Ordine" keeps the order with the line the
// distributor has, says how the rest goes before asking anything, and the editor shows it partly
// sent.
TEST_F(Ord02Test, DeleteOrderRefusesAnOrderPartlySentMeanwhile)
{
    scrivi(riga(1, "CT", 1, 1, 1, 1));
    scrivi(riga(2, "CT", 1, 1, 1, 1));
    testa(2024, 1);
    ord02 *w = mostra();
    {
        Transaction tx(s.dati);
        orders::registraInvio(s.dati, 2024, 1, {1}, false, QStringLiteral("P"));
        tx.commit();
    }
    ts.messages().clear();
    ts.messages().script(msg::Answer::Yes);
    c<QPushButton>(w, "Command6")->click();
    // Refused before the question: a Yes would delete nothing.
    EXPECT_EQ(ts.shown(),
              (QStringList{"Operazione non eseguita: L'ordine 1/2024 è già stato inviato in parte: "
                           "non è stato eliminato. Le righe non ancora inviate si eliminano una per "
                           "una."}));
    EXPECT_TRUE(leggiTesta());
    EXPECT_EQ(s.dati.scalar("SELECT COUNT(*) FROM movimenti").toInt(), 2);
    EXPECT_TRUE(s.windows().isOpen("ord02"));
    EXPECT_EQ(c(w, "statow")->text(), "Trasmesso in parte");
}

// The close box acts as "Uscita": an empty header goes either way.
TEST_F(Ord02Test, ExitAndTheCloseBoxRemoveAnEmptyHeader)
{
    s.anno_stampa = 2024;
    s.numero_stampa = 1;
    s.data_stampa = "05/03/2024";
    ord02 *w = mostra();
    ASSERT_TRUE(leggiTesta()); // made by the load
    w->close();
    EXPECT_FALSE(leggiTesta());
    EXPECT_EQ(s.anno_stampa, 0);
    EXPECT_EQ(s.numero_stampa, 0);
    EXPECT_EQ(s.data_stampa, "");

    w = mostra();
    c<QPushButton>(w, "Command2")->click();
    EXPECT_FALSE(leggiTesta());
    EXPECT_FALSE(s.windows().isOpen("ord02"));
}

// The three deletions take the same steps: the order's lines, its header and the digest of the
// workbook imported into it go; an open list drops it; an editor on it is told and closes, never
// left on "Numero 0"; the order is current no more. The other order stays whole.
TEST_F(Ord02Test, EveryDeletionTakesLinesHeaderDigestAndTellsTheOpenWindows)
{
    registerListWindows(s.windows(), s);
    const struct
    {
        const char *nome;
        bool conRighe;
        std::function<void(ord02 *)> elimina;
        QStringList detto;
    } casi[] = {
        {"Elimina Ordine",
         true,
         [&](ord02 *w) {
             ts.messages().script(msg::Answer::Yes);
             controls::click(*w, "Command6");
         },
         {"Attenzione  !!  Sei sicuro di voler Eliminare questo Ordine ?"}},
        {"Uscita da un ordine vuoto", false, [&](ord02 *w) { controls::click(*w, "Command2"); }, {}},
        {"Cancella Ordini",
         true,
         [&](ord02 *) {
             ord04 intervallo(s);
             intervallo.show();
             controls::type(intervallo, "num1w", "1");
             controls::type(intervallo, "num2w", "1");
             ts.messages().script(msg::Answer::Yes);
             controls::click(intervallo, "Command2");
         },
         {"Sei sicuro di voler cancellare 1 ordini (1 righe) dell'anno 2024, dal numero 1 al numero 1 ?",
          "L'ordine 1/2024 è stato eliminato: la finestra si chiude."}},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.nome);
        for (const char *tabella : {"testa", "movimenti", "fogli_importati"})
            s.dati.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabella)));
        testa(2024, 1);
        testa(2024, 2);
        if (caso.conRighe)
            scrivi(riga(1, "CT", 1, 1, 1, 1));
        auto altra = riga(1, "CT", 1, 1, 1, 1);
        altra.bnumer = 2;
        scrivi(altra);
        s.dati.exec(
            "INSERT INTO fogli_importati (impronta, anno, numero) VALUES ('a', 2024, 1), ('b', 2024, 2)");
        auto *lista = qobject_cast<Ord03 *>(s.windows().show("Ord03"));
        ASSERT_TRUE(lista);
        apri();
        ord02 *w = mostra();
        ASSERT_EQ(lista->griglia()->rowCount(), 2);
        ts.messages().clear();

        caso.elimina(w);
        EXPECT_EQ(ts.shown(), caso.detto);
        EXPECT_FALSE(leggiTesta(2024, 1));
        EXPECT_TRUE(leggiTesta(2024, 2));
        EXPECT_EQ(s.dati.scalar("SELECT group_concat(bnumer) FROM movimenti").toString(), "2");
        EXPECT_EQ(s.dati.scalar("SELECT group_concat(numero) FROM fogli_importati").toString(), "2");
        ASSERT_EQ(lista->griglia()->rowCount(), 1);
        EXPECT_EQ(lista->griglia()->value(0, orders::lista::ColNumero).toInt(), 2);
        EXPECT_FALSE(s.windows().isOpen("ord02"));
        EXPECT_EQ(s.numero_ordine, 0);
        s.windows().unloadAll();
    }
}

TEST_F(Ord02Test, QuickEntryByTerminalType)
{
    struct Case
    {
        QString terminale;
        QString finestra;
    };
    for (const Case &k : {Case{"NIVELA2000", "Ord01b"}, Case{"PDT3100", "Ord01"}}) {
        QString opened;
        for (const QString name : {"Ord01", "Ord01b"})
            s.windows().registerFactory(name, [&opened, name] {
                opened = name;
                return new QWidget;
            });
        s.tipo_terminale = k.terminale;
        s.numero_riga = 5;
        ord02 *w = mostra();
        c<QPushButton>(w, "Command5")->click();
        EXPECT_EQ(opened, k.finestra);
        EXPECT_EQ(s.numero_riga, 0);
        EXPECT_TRUE(w->isEnabled());
        s.windows().unload(opened);
    }
}

TEST_F(Ord02Test, ButtonsOfWindowsNotBuiltAreDisabledAndNamedNowhere)
{
    // No list window and no quick entry built: both buttons disabled, a click says nothing.
    s.modo_ricerca = 1;
    ord02 *w = mostra();
    for (const char *b : {"Command1", "Command5"}) {
        EXPECT_FALSE(c<QPushButton>(w, b)->isEnabled()) << b;
        c<QPushButton>(w, b)->click();
    }
    EXPECT_TRUE(ts.shown().isEmpty()) << ts.shown().join('|').toStdString();
    EXPECT_TRUE(w->isEnabled());
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The list follows the search setting: art07 built, art06b not.
    s.windows().registerFactory("art07", [] { return new QWidget; });
    s.windows().registerFactory("Ord01", [] { return new QWidget; });
    for (const int modo : {1, 2}) {
        s.modo_ricerca = modo;
        w = mostra();
        EXPECT_EQ(c<QPushButton>(w, "Command1")->isEnabled(), modo == 1) << modo;
        EXPECT_TRUE(c<QPushButton>(w, "Command5")->isEnabled());
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(Ord02Test, ListinoDisablesTheEditorUntilTheListClosesAndKeepsItsFont)
{
    s.windows().registerFactory("art07", [] { return new QWidget; });
    s.modo_ricerca = 1;
    ord02 *w = mostra();
    auto *listino = c<QPushButton>(w, "Command1");
    const QFont before = listino->font();
    const QPalette palette = listino->palette();
    listino->click();
    EXPECT_FALSE(w->isEnabled());
    EXPECT_EQ(listino->text(), "Attendere");
    EXPECT_EQ(listino->palette().color(QPalette::Button), QColor(0xFF, 0xFF, 0x00));
    EXPECT_TRUE(s.windows().isOpen("art07"));
    emit s.links().listinoChiuso();
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(listino->text(), "Listino");
    // Back in the window's own 8-point face and colours, not the desktop's larger default.
    EXPECT_EQ(listino->font(), before);
    EXPECT_DOUBLE_EQ(listino->font().pointSizeF(), 8);
    EXPECT_EQ(QFontInfo(listino->font()).pointSizeF(), QFontInfo(before).pointSizeF());
    EXPECT_EQ(listino->palette().color(QPalette::Button), palette.color(QPalette::Button));
}

TEST_F(Ord02Test, ColumnsFitTheGridWithoutAHorizontalScroll)
{
    for (qint16 b = 1; b <= 30; ++b)
        scrivi(riga(b, "CT", 12.345, 3, 6, 1234.567));
    ord02 *w = mostra();
    QApplication::processEvents();
    auto *grid = c<QTableView>(w, "flex1");
    EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
    // "Totale" keeps its width and lies wholly inside the grid.
    const int totale = OrderLinesModel::Totale;
    EXPECT_EQ(grid->columnWidth(totale), Form::twips(1300));
    EXPECT_LE(grid->columnViewportPosition(totale) + grid->columnWidth(totale), grid->viewport()->width());
}

TEST_F(Ord02Test, SiteChoiceStoresTheSite)
{
    s.dati.insert("sedi", {{"codcliente", 1}, {"codsede", 3}, {"dscsede", "FILIALE"}, {"ric", 3.5}});
    ord02 *w = mostra();
    auto *combo = c<QComboBox>(w, "DBCombo2");
    ASSERT_NO_FATAL_FAILURE(scegliSede(combo, "FILIALE"));
    EXPECT_EQ(combo->currentText(), "FILIALE");
    EXPECT_EQ(c(w, "codsedw")->text(), "3");
    EXPECT_EQ(s.ricarico_sede, 4);
    EXPECT_EQ(leggiTesta()->value("codsede").toInt(), 3);
}

// The order list left open beside the editor follows what the editor writes: the site chosen and
// a quantity typed in the grid, as the store announces them.
TEST_F(Ord02Test, AnOpenOrderListFollowsTheSiteAndTheQuantityWritten)
{
    registerListWindows(s.windows(), s);
    s.dati.insert("sedi", {{"codcliente", 1}, {"codsede", 3}, {"dscsede", "FILIALE"}, {"ric", 0}});
    scrivi(riga(1, "CT", 0.5, 2, 12, 12));
    testa(2024, 1);
    auto *lista = qobject_cast<Ord03 *>(s.windows().show("Ord03"));
    ASSERT_TRUE(lista);
    apri();
    ord02 *w = mostra();
    ASSERT_TRUE(s.windows().isOpen("Ord03"));
    const auto cella = [&](int colonna) {
        for (int r = 0; r < lista->griglia()->rowCount(); ++r)
            if (lista->griglia()->value(r, orders::lista::ColNumero).toInt() == 1)
                return lista->griglia()->text(r, colonna).trimmed();
        return QString();
    };
    ASSERT_EQ(cella(orders::lista::ColSede), "");

    auto *combo = c<QComboBox>(w, "DBCombo2");
    ASSERT_NO_FATAL_FAILURE(scegliSede(combo, "FILIALE"));
    EXPECT_EQ(cella(orders::lista::ColSede), "FILIALE");

    clicca(w, 0, OrderLinesModel::Colli);
    controls::type(*w, "quanw", "3");
    EXPECT_EQ(cella(orders::lista::ColTotale), "19,80");
}

// A header that went to the distributor (the order sent, or a line of it) keeps its site: the
// editor's box is greyed, and a choice made while another program sent the order is refused, the
// box back on the site kept. An order still to send takes the site chosen.
TEST_F(Ord02Test, ASentOrdersSiteIsNotChanged)
{
    s.dati.insert("sedi", {{"codcliente", 1}, {"codsede", 5}, {"dscsede", "FILIALE"}, {"ric", 0}});
    scrivi(riga(1, "CT", 1, 1, 1, 1));
    const struct
    {
        const char *caso;
        const char *prima;   // written before the editor opens
        const char *intanto; // written by another program once it shows the order
        bool casella;        // the box takes a choice at the load
        QString detto;       // said at the choice
        int sede;            // the header's site after it
    } casi[] = {
        {"trasmesso", "UPDATE testa SET fl3ts = 'T'", nullptr, false, {}, 0},
        {"trasmesso in parte", "UPDATE movimenti SET bflag3 = 1", nullptr, false, {}, 0},
        {"trasmesso intanto", nullptr, "UPDATE testa SET fl3ts = 'T'", true,
         "L'ordine 1/2024 è già stato trasmesso: la sede non è stata cambiata.", 0},
        {"da trasmettere", nullptr, nullptr, true, {}, 5},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.caso);
        s.dati.exec("DELETE FROM testa");
        s.dati.exec("UPDATE movimenti SET bflag3 = 0");
        testa(2024, 1);
        if (caso.prima)
            s.dati.exec(QString::fromUtf8(caso.prima));
        ord02 *w = mostra();
        auto *combo = c<QComboBox>(w, "DBCombo2");
        EXPECT_EQ(combo->isEnabled(), caso.casella);
        if (caso.intanto)
            s.dati.exec(QString::fromUtf8(caso.intanto));
        ts.messages().clear();
        if (combo->isEnabled()) {
            ASSERT_NO_FATAL_FAILURE(scegliSede(combo, "FILIALE"));
        }
        EXPECT_EQ(ts.shown(), caso.detto.isEmpty() ? QStringList{} : QStringList{caso.detto});
        EXPECT_EQ(leggiTesta()->value("codsede").toInt(), caso.sede);
        EXPECT_EQ(combo->currentText() == "FILIALE", caso.sede == 5);
        EXPECT_EQ(c(w, "codsedw")->text(), QString::number(caso.sede));
        s.windows().unloadAll();
        apri();
    }
}

TEST_F(Ord02Test, PrintButtonsChooseThePrinter)
{
    CoreTestSession other({"Laser", "PDFCreator"}, "Laser");
    ASSERT_TRUE(other.creaDatabase());
    Session &s2 = other.session();
    registerOrd02(s2.windows(), s2);
    s2.orderHandOver().makeCurrent(2024, 1, s2.data_ordine);
    s2.codice_cliente = 1;
    s2.stampante_predefinita = "Laser";
    s2.dati.insert("movimenti", {{"bannoc", 2024},
                                 {"bnumer", 1},
                                 {"bns", 1},
                                 {"unitam", "BS"},
                                 {"totrig", 1234.5},
                                 {"iva", 0},
                                 {"quantita", 1}});
    auto *w = qobject_cast<ord02 *>(s2.windows().show("ord02"));
    ASSERT_TRUE(w);
    auto factory = std::make_unique<RecordingPrinterFactory>();
    RecordingPrinterFactory *rec = factory.get();
    s2.setPrinterFactory(std::move(factory));
    auto fake = std::make_unique<FakeProcesses>();
    FakeProcesses *processes = fake.get();
    s2.setProcessService(std::move(fake));
    w->findChild<QPushButton *>("Command4")->click();
    w->findChild<QPushButton *>("Command7")->click();
    ASSERT_EQ(rec->documents().size(), 2);
    EXPECT_EQ(rec->documents()[0].deviceName, "Laser");
    EXPECT_EQ(rec->documents()[1].deviceName, "PDFCreator");
    EXPECT_EQ(w->stampanteScelta(), "PDFCreator");
    EXPECT_EQ(w->totaleOrdine(), Currency::fromDouble(1234.5));
    EXPECT_TRUE(rec->documents()[1].texts().last().endsWith("Totale generale = 1234,5"));
    // "Visualizza" writes a PDF of its own in the data folder and opens it in the viewer.
    const QString dataFolder = QDir(s2.local(s2.unita_disco + s2.cartella_dati)).absolutePath();
    const QString viewed = rec->documents()[1].pdfFile;
    EXPECT_EQ(QFileInfo(viewed).absolutePath(), dataFolder);
    EXPECT_TRUE(QFileInfo(viewed).fileName().startsWith("Ordine_2024_1_")) << viewed.toStdString();
    EXPECT_EQ(processes->opened, QStringList{viewed});
    EXPECT_TRUE(other.messages().shown().empty());

    // "Stampa" on the PDF printer: another file, and a message says where it is.
    s2.stampante_predefinita = "PDFCreator";
    QFile(viewed).open(QIODevice::WriteOnly); // the first one is on disk: never overwritten
    w->findChild<QPushButton *>("Command4")->click();
    ASSERT_EQ(rec->documents().size(), 3);
    const QString printed = rec->documents()[2].pdfFile;
    EXPECT_NE(printed, viewed);
    EXPECT_EQ(QFileInfo(printed).absolutePath(), dataFolder);
    EXPECT_EQ(processes->opened.size(), 1);
    ASSERT_EQ(other.messages().shown().size(), 1u);
    EXPECT_EQ(other.messages().shown()[0].text, "Documento salvato in " + QDir::toNativeSeparators(printed));

    // No viewer: the message names the file.
    processes->works = false;
    w->findChild<QPushButton *>("Command7")->click();
    ASSERT_EQ(other.messages().shown().size(), 2u);
    EXPECT_TRUE(other.messages().shown()[1].text.startsWith("Documento salvato in "));
}

// The print holds the rows the editor shows; when they are not the whole order (a later page, a
// search) a line beside the totals says how many of the order's lines it holds.
TEST_F(Ord02Test, APrintOfPartOfTheOrderSaysWhichRowsItHolds)
{
    const int righe = 24;
    for (qint16 b = 1; b <= righe; ++b)
        scrivi(riga(b, "CT", 1, 1, 1, b));
    auto factory = std::make_unique<RecordingPrinterFactory>();
    RecordingPrinterFactory *rec = factory.get();
    s.setPrinterFactory(std::move(factory));
    s.stampante_predefinita = QStringLiteral("Laser");
    ord02 *w = mostra();
    // The line a print of the rows the grid shows carries.
    const auto righeStampate = [&] {
        return QString("Righe stampate: %1 di %2").arg(w->righe()->rowCount()).arg(righe);
    };
    const struct
    {
        const char *mostrate;
        std::function<void()> passo;
        bool parte; // the grid shows part of the order
    } casi[] = {
        {"all", [] {}, false},
        {"next page", [&] { QTest::mouseClick(c<QPushButton>(w, "Command3"), Qt::LeftButton); }, true},
        {"first page again", [&] { QTest::mouseClick(c<QPushButton>(w, "Command8"), Qt::LeftButton); },
         false},
        {"description search", [&] { QTest::keyClicks(c(w, "ricw"), "RIGA 2"); }, true},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.mostrate);
        caso.passo();
        EXPECT_EQ(w->righe()->rowCount() < righe, caso.parte);
        const size_t before = rec->documents().size();
        QTest::mouseClick(c<QPushButton>(w, "Command4"), Qt::LeftButton);
        ASSERT_EQ(rec->documents().size(), before + 1);
        const QStringList texts = rec->documents().back().texts();
        const QString all = texts.join('\n');
        const qsizetype totale = texts.indexOf(QRegularExpression(".*Totale generale = .*"));
        ASSERT_GE(totale, 0) << all.toStdString();
        if (!caso.parte) {
            EXPECT_EQ(totale, texts.size() - 1);
            EXPECT_FALSE(all.contains("Righe stampate")) << all.toStdString();
        } else {
            ASSERT_EQ(totale, texts.size() - 2) << all.toStdString();
            EXPECT_EQ(texts.last().trimmed(), righeStampate());
        }
    }

    // "Visualizza" on a later page: the PDF says it below its totals.
    c(w, "ricw")->clear();
    QTest::mouseClick(c<QPushButton>(w, "Command3"), Qt::LeftButton);
    ASSERT_LT(w->righe()->rowCount(), righe);
    s.setPrinterFactory(std::make_unique<PrinterFactory>());
    auto fake = std::make_unique<FakeProcesses>();
    FakeProcesses *processes = fake.get();
    s.setProcessService(std::move(fake));
    QTest::mouseClick(c<QPushButton>(w, "Command7"), Qt::LeftButton);
    ASSERT_EQ(processes->opened.size(), 1);
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-layout", processes->opened.first(), "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString pdf = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(pdf.contains(QRegularExpression("Totale generale = [^\\n]*\\n\\s*" + righeStampate())))
        << pdf.toStdString();
}

// "Visualizza" through the desktop's xdg-open, watched to its end: whenever it ends in failure (no
// program takes PDFs), at once or seconds later as some desktops do, the message says where the
// file is; when it hands the file over, at once or later, nothing is said.
TEST_F(Ord02Test, ViewerFailureNamesTheFile)
{
    scrivi(riga(1, "CT", 0.5, 2, 12, 12));
    s.setPrinterFactory(std::make_unique<RecordingPrinterFactory>());
    s.setProcessService(std::make_unique<ProcessService>());
    ord02 *w = mostra();
    QTemporaryDir bin;
    PathSetting path(bin.path() + QStringLiteral(":/usr/bin:/bin"));
    const struct
    {
        const char *script;
        bool shown;
    } cases[] = {{"exit 3", false},
                 {"exit 0", true},
                 // Past the few seconds an opener was once given to hand the file over.
                 {"sleep 3.5; echo 'xdg-open: no method available for opening' >&2; exit 3", false},
                 {"sleep 0.2; exit 0", true}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.script);
        QFile opener(bin.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly | QIODevice::Truncate));
        opener.write(QByteArray("#!/bin/sh\n") + k.script + '\n');
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const size_t before = ts.messages().shown().size();
        QTest::mouseClick(c<QPushButton>(w, "Command7"), Qt::LeftButton);
        // The opener's end comes through the event loop.
        EXPECT_TRUE(QTest::qWaitFor([&] { return s.processes().runningCount() == 0; }, 10000));
        if (k.shown) {
            EXPECT_EQ(ts.messages().shown().size(), before);
            continue;
        }
        ASSERT_EQ(ts.messages().shown().size(), before + 1);
        const QString text = ts.messages().shown().back().text;
        EXPECT_TRUE(text.startsWith("Documento salvato in " +
                                    QDir::toNativeSeparators(s.local(s.unita_disco + s.cartella_dati))))
            << text.toStdString();
    }
}

namespace {

// The windows as the screen shows them, the last one in front.
QImage schermo(const QRect &area, const QList<QWidget *> &windows)
{
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QPainter painter(&image);
    for (QWidget *window : windows)
        painter.drawPixmap(window->geometry().topLeft() - area.topLeft(), window->grab());
    return image;
}

} // namespace

// On the test screen of 1024x768, an order of 17 lines: the editor fits; the quick entry, opened by
// its button or by a line's barcode, lies in the screen's free area clear of the grid's rows, which
// keep the line it works on in sight (also the line it adds), and of the totals and the buttons
// below the grid; the editor takes its place back when
// the entry closes. The screens are saved as tarvek-<name>-*.png. rowTwips > 0: rows of that height.
ord02 *Ord02Test::accantoAllaGriglia(const QString &name, int rowTwips)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    EXPECT_EQ(screen->geometry(), QRect(0, 0, 1024, 768));
    const QRect area = screen->availableGeometry();
    testdata::articolo(s.dati, testdata::Articolo{200, "BISCOTTI", "CT", 6, 2.0, 10});
    ean("8000000000200", 200);
    for (qint16 b = 1; b <= 17; ++b)
        scrivi(riga(b, "CT", 1, 1, 1, 1));
    s.windows().registerFactory("Ord01", [this] { return new Ord01(s, orders::veloce::Variante::Ord01); });
    ord02 *w = mostra();
    EXPECT_TRUE(area.contains(w->frameGeometry()));
    const QSize size = w->frameGeometry().size();
    auto *grid = c<ui::GridView>(w, "flex1");
    if (rowTwips > 0)
        grid->setRowTwips(rowTwips);
    const int gridHeight = grid->height();

    const auto beside = [&](QWidget *quick, int workedRow, const char *png) {
        SCOPED_TRACE(png);
        EXPECT_TRUE(area.contains(w->frameGeometry()));
        EXPECT_TRUE(area.contains(quick->frameGeometry()));
        const QRect rows(grid->viewport()->mapToGlobal(QPoint(0, 0)), grid->viewport()->size());
        EXPECT_FALSE(quick->frameGeometry().intersects(rows))
            << "rows end at " << rows.bottom() << ", the entry begins at " << quick->frameGeometry().top();
        EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(cella(w, workedRow, 0))));
        // The totals and the order's buttons stay in sight while entering.
        for (const char *name : {"Label7", "txtimp", "Label8", "txttiva", "Label9", "txttot", "Label10",
                                 "totcow", "Command6", "Command7", "Command4", "Command9"}) {
            auto *control = c<QWidget>(w, name);
            const QRect shown(control->mapToGlobal(QPoint(0, 0)), control->size());
            EXPECT_TRUE(area.contains(shown)) << name;
            EXPECT_FALSE(quick->frameGeometry().intersects(shown))
                << name << " ends at " << shown.bottom() << ", the entry begins at "
                << quick->frameGeometry().top();
        }
        schermo(area, {w, quick})
            .save(QDir::temp().filePath(QStringLiteral("tarvek-%1-%2.png").arg(name, png)));
    };

    // "Inserimento Veloce", then a new line confirmed with the keys: the 18th, last of the page.
    QTest::mouseClick(c<QPushButton>(w, "Command5"), Qt::LeftButton);
    QWidget *quick = s.windows().find("Ord01");
    if (!quick) {
        ADD_FAILURE() << "no quick entry";
        return w;
    }
    beside(quick, 16, "veloce");
    auto *codarw = quick->findChild<QLineEdit *>("codarw");
    QTest::keyClicks(codarw, "8000000000200");
    QTest::keyClick(codarw, Qt::Key_Return);
    auto *colliw = quick->findChild<QLineEdit *>("colliw");
    colliw->selectAll();
    QTest::keyClicks(colliw, "1");
    QTest::keyClick(colliw, Qt::Key_Return);
    EXPECT_EQ(w->righe()->rowCount(), 18);
    beside(quick, w->righe()->rowCount() - 1, "riga-nuova");

    // "USCITA": the editor in the middle of the screen and in its own size again.
    QTest::mouseClick(quick->findChild<QPushButton *>("Command2"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(s.windows().find("Ord01"));
    EXPECT_EQ(grid->height(), gridHeight);
    EXPECT_EQ(w->frameGeometry().size(), size);
    EXPECT_LE((w->frameGeometry().center() - area.center()).manhattanLength(), 2);

    // A click on a low line's barcode opens the entry on that line.
    grid->scrollToBottom();
    const QRect barcode = grid->visualRect(cella(w, 16, OrderLinesModel::CodiceEan));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, barcode.center());
    quick = s.windows().find("Ord01");
    if (!quick) {
        ADD_FAILURE() << "no quick entry on line 17";
        return w;
    }
    EXPECT_EQ(s.numero_riga, 17);
    beside(quick, 16, "riga");
    s.windows().unload("Ord01");
    return w;
}

// The editor and every control of it fit a screen of 1024x768 and leave the quick entry beside
// the grid; the order list shows its last column whole.
TEST_F(Ord02Test, WindowsFitASmallScreen)
{
    ord02 *w = accantoAllaGriglia("ord02");
    for (auto *child : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisibleTo(w))
            continue;
        EXPECT_TRUE(w->rect().contains(child->geometry())) << child->objectName().toStdString();
    }
    w->grab().save(QDir::temp().filePath("tarvek-ord02.png"));

    registerListWindows(s.windows(), s);
    auto *list = qobject_cast<Ord03 *>(s.windows().show(QStringLiteral("Ord03")));
    ASSERT_TRUE(list);
    auto *orders = list->findChild<QTableView *>("flex1");
    ASSERT_TRUE(orders);
    const int last = orders->model()->columnCount() - 1;
    EXPECT_EQ(orders->model()->headerData(last, Qt::Horizontal).toString(), "Totale");
    EXPECT_LE(orders->columnViewportPosition(last) + orders->columnWidth(last), orders->viewport()->width());
    list->grab().save(QDir::temp().filePath("tarvek-ord03.png"));
}

// Rows of 30 pixels: the page outnumbers what the grid shows beside the quick entry (as on a
// desktop whose title bars and task bar take more of the screen); the grid scrolls to the line the
// entry works on.
TEST_F(Ord02Test, QuickEntryKeepsTheLineItWorksOnInSight)
{
    accantoAllaGriglia("ord02-righe-alte", 450);
}

TEST_F(Ord02Test, BarcodeClickOpensQuickEntryOnTheLine)
{
    auto l = riga(4, "CT", 1, 2, 6, 12);
    l.eanrig = QStringLiteral("8001234567890");
    scrivi(l);
    s.windows().registerFactory("Ord01", [this] { return new Ord01(s, orders::veloce::Variante::Ord01); });
    ord02 *w = mostra();
    clicca(w, 0, OrderLinesModel::CodiceEan);
    EXPECT_EQ(s.numero_riga, 4);
    QWidget *quick = s.windows().find("Ord01");
    ASSERT_TRUE(quick);
    EXPECT_EQ(quick->findChild<QLineEdit *>("codarw")->text(), "8001234567890");
    EXPECT_EQ(quick->findChild<QLineEdit *>("colliw")->text(), "2");
    EXPECT_EQ(quick->findChild<QLineEdit *>("umw")->text(), "CT");
    EXPECT_EQ(quick->findChild<QLineEdit *>("descrw")->text(), "RIGA 4");
}

TEST_F(Ord02Test, RefreshAfterAnotherWindowWroteLines)
{
    for (qint16 b = 1; b <= 20; ++b)
        scrivi(riga(b, "CT", 1, 1, 1, 1));
    testa(2024, 2);
    ord02 *w = mostra();
    // Another window writes line 21 through the store, with the page that holds it.
    s.prima_riga = 19;
    orders::appendLines(s.dati, 2024, 2, {riga(1, "CT", 2, 1, 1, 2)});
    EXPECT_EQ(w->righe()->rowCount(), 20) << "lines of another order";
    orders::appendLines(s.dati, 2024, 1, {riga(21, "CT", 2, 1, 1, 2)});
    EXPECT_EQ(w->righe()->rowCount(), 3);
    EXPECT_EQ(w->righe()->bns(0), 19);
    EXPECT_TRUE(w->righe()->isLaidOut());
    EXPECT_EQ(c(w, "artiw")->text(), "21");
    EXPECT_EQ(c(w, "txtimp")->text(), "22,00");
}

namespace {

// Records whether the print notice is on screen when the document is handed over.
class NoticeBackend : public RecordingBackend
{
public:
    NoticeBackend(const QString &device, std::shared_ptr<RecordingLog> log, Session &s, bool &open)
        : RecordingBackend(device, {}, std::move(log)), m_s(s), m_open(open)
    {}
    bool finishDocument(QString *error) override
    {
        m_open = m_s.windows().isOpen(QStringLiteral("prt01"));
        return RecordingBackend::finishDocument(error);
    }

private:
    Session &m_s;
    bool &m_open;
};

class NoticeFactory : public PrinterFactory
{
public:
    NoticeFactory(Session &s, bool &open) : m_s(s), m_open(open) {}
    std::unique_ptr<Printer> create(const QString &device, const QString &) override
    {
        return std::make_unique<Printer>(device, std::make_unique<NoticeBackend>(device, m_log, m_s, m_open));
    }

private:
    Session &m_s;
    bool &m_open;
    std::shared_ptr<RecordingLog> m_log = std::make_shared<RecordingLog>();
};

} // namespace

TEST_F(Ord02Test, PrintNoticeIsAWindowOfTheCatalogueOnScreenWhileThePrintRuns)
{
    QWidget *notice = s.windows().show(QStringLiteral("prt01"));
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->windowTitle(), "Stampanti");
    EXPECT_FALSE(notice->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    auto *label = notice->findChild<QLabel *>(QStringLiteral("Label1"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Stampa In Corso...");
    EXPECT_TRUE(label->font().bold() && label->font().italic());
    s.windows().unload(QStringLiteral("prt01"));

    scrivi(riga(1, "CT", 1, 1, 1, 1));
    ord02 *w = mostra();
    bool openAtEnd = false;
    s.setPrinterFactory(std::make_unique<NoticeFactory>(s, openAtEnd));
    c<QPushButton>(w, "Command4")->click();
    EXPECT_TRUE(openAtEnd);
    EXPECT_FALSE(s.windows().isOpen(QStringLiteral("prt01")));
}

TEST_F(Ord02Test, ArticleListWritesOnTheLastPageAndGivesTheEditorBack)
{
    registerListWindows(s.windows(), s);
    for (qint16 b = 1; b <= 20; ++b)
        scrivi(riga(b, "BS", 1, 1, 1, 1));
    olio();
    s.modo_ricerca = 1;
    ord02 *w = mostra();
    c<QPushButton>(w, "Command1")->click();
    EXPECT_FALSE(w->isEnabled());
    EXPECT_EQ(c<QPushButton>(w, "Command1")->text(), "Attendere");
    auto *list = s.windows().find<art07>("art07");
    ASSERT_TRUE(list);
    controls::clickCell(*list->flex1(), 0, orders::articoli::ColColli);
    controls::type(*list, "quanw", QStringLiteral("2"));
    controls::click(*list, "Command1");

    EXPECT_FALSE(s.windows().isOpen("art07"));
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(c<QPushButton>(w, "Command1")->text(), "Listino");
    // The new line 21 is on the page from 19; the totals count every line.
    EXPECT_EQ(s.prima_riga, 19);
    ASSERT_EQ(w->righe()->rowCount(), 3);
    EXPECT_EQ(w->righe()->bns(2), 21);
    EXPECT_TRUE(w->righe()->isLaidOut());
    EXPECT_EQ(c(w, "artiw")->text(), "21");
    EXPECT_EQ(c(w, "txtimp")->text(), "44,00");
}

// The editor's article list takes a quantity as every other door does: a fraction typed key by
// key, or pasted whole, is refused aloud, and the order gets what the box shows.
TEST_F(Ord02Test, TheArticleListRefusesAFractionAloud)
{
    registerListWindows(s.windows(), s);
    olio();
    s.modo_ricerca = 1;
    testa(2024, 1);
    const struct
    {
        const char *caso;
        bool incolla;
    } casi[] = {{"typed", false}, {"pasted", true}};
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.caso);
        s.dati.exec("DELETE FROM movimenti");
        s.dati.exec("UPDATE articolo SET colli = 0");
        ord02 *w = mostra();
        QTest::mouseClick(c<QPushButton>(w, "Command1"), Qt::LeftButton);
        auto *list = s.windows().find<art07>("art07");
        ASSERT_TRUE(list);
        controls::clickCell(*list->flex1(), 0, orders::articoli::ColColli);
        auto *quanw = list->findChild<QLineEdit *>("quanw");
        ASSERT_TRUE(quanw);
        ts.messages().clear();
        if (caso.incolla) {
            QApplication::clipboard()->setText("1,5");
            QTest::keyClick(quanw, Qt::Key_V, Qt::ControlModifier);
        } else {
            for (const QChar tasto : QStringLiteral("1,5")) {
                QTest::keyClicks(quanw, QString(tasto));
                if (!ts.shown().isEmpty())
                    break;
            }
        }
        EXPECT_EQ(ts.shown(), QStringList{ord02QuantitaIntera});
        const QString mostrato = quanw->text();
        controls::click(*list, "Command1");
        const auto righe = s.dati.first("SELECT count(*), total(quantita) FROM movimenti");
        ASSERT_TRUE(righe);
        EXPECT_EQ(righe->value(0).toInt(), mostrato.toInt() == 0 ? 0 : 1);
        EXPECT_EQ(righe->value(1).toString(), QString::number(mostrato.toInt()));
        s.windows().unloadAll();
        apri();
    }
}

// The article list opened for order 1 while another window makes order 2 current (the editor
// follows it): "Confermi" writes nothing into order 2 unasked; on the clerk's yes it writes there.
TEST_F(Ord02Test, TheArticleListWritesIntoAnotherOrderOnlyOnTheClerksWord)
{
    registerListWindows(s.windows(), s);
    olio();
    s.modo_ricerca = 1;
    testa(2024, 1);
    testa(2024, 2);
    ord02 *w = mostra();
    QTest::mouseClick(c<QPushButton>(w, "Command1"), Qt::LeftButton);
    auto *list = s.windows().find<art07>("art07");
    ASSERT_TRUE(list);
    controls::clickCell(*list->flex1(), 0, orders::articoli::ColColli);
    controls::type(*list, "quanw", QStringLiteral("2"));

    s.orderHandOver().makeCurrent(2024, 2, QStringLiteral("05/03/2024"));
    ASSERT_EQ(c(w, "numerw")->text(), "2");
    const auto righe = [this](qint32 numero) {
        return s.dati.scalar("SELECT COUNT(*) FROM movimenti WHERE bannoc = 2024 AND bnumer = ?", {numero})
            .toInt();
    };
    const QString domanda =
        QStringLiteral("La lista è stata aperta per l'ordine 1/2024, ma Gestione Ordini mostra "
                       "ora l'ordine 2/2024.\nScrivere le quantità nell'ordine 2/2024 ?\n(No: "
                       "nessuna riga scritta.)");
    // No: nothing written, the quantity kept for the next confirmation. Yes: order 2 takes it.
    const struct
    {
        msg::Answer risposta;
        int righe2;
        bool aperta;
    } passi[] = {{msg::Answer::No, 0, true}, {msg::Answer::Yes, 1, false}};
    for (const auto &p : passi) {
        SCOPED_TRACE(p.righe2);
        ts.messages().clear();
        ts.messages().script(p.risposta);
        controls::click(*list, "Command1");
        EXPECT_EQ(ts.shown(), QStringList{domanda});
        EXPECT_EQ(righe(1), 0);
        EXPECT_EQ(righe(2), p.righe2);
        EXPECT_EQ(s.windows().isOpen("art07"), p.aperta);
    }
    EXPECT_EQ(w->righe()->rowCount(), 1);
}

TEST_F(Ord02Test, OpenEditorFollowsTheCurrentOrderHandOver)
{
    scrivi(riga(1, "CT", 1, 2, 1));
    auto other = riga(1, "PZ", 1, 7, 1);
    other.bnumer = 2;
    other.descrizione = QStringLiteral("ALTRO ORDINE");
    scrivi(other);
    ord02 *w = mostra();
    ASSERT_EQ(w->righe()->rowCount(), 1);
    EXPECT_EQ(w->righe()->cellText(0, OrderLinesModel::Descrizione), "RIGA 1");

    // An import (or the list, or "Nuovo") makes order 2 current while the editor shows order 1.
    s.orderHandOver().makeCurrent(2024, 2, QStringLiteral("06/03/2024"));
    EXPECT_EQ(c(w, "numerw")->text(), "2");
    EXPECT_EQ(c(w, "dataw")->text(), "06/03/2024");
    ASSERT_EQ(w->righe()->rowCount(), 1);
    EXPECT_EQ(w->righe()->cellText(0, OrderLinesModel::Descrizione), "ALTRO ORDINE");
    // A quantity typed now goes to order 2's line, never to order 1's.
    clicca(w, 0, OrderLinesModel::Colli);
    controls::type(*w, "quanw", "9");
    EXPECT_DOUBLE_EQ(leggiRiga(1, 2024, 2).value("quantita").toDouble(), 9);
    EXPECT_DOUBLE_EQ(leggiRiga(1).value("quantita").toDouble(), 2);
}

TEST_F(Ord02Test, LockedDatabaseShowsAMessageInsteadOfEndingTheProgram)
{
    scrivi(riga(1, "CT", 1, 2, 1));
    ord02 *w = mostra();
    // Another program holds the write lock; the editor does not wait for it.
    Database other;
    ASSERT_TRUE(other.open(ts.datiPath()));
    other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    s.dati.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
    ts.messages().script(msg::Answer::Yes);
    c<QPushButton>(w, "Command6")->click(); // "Elimina Ordine"
    ASSERT_FALSE(ts.messages().shown().empty());
    const Message &last = ts.messages().shown().back();
    EXPECT_TRUE(last.text.startsWith("Operazione non eseguita: ")) << last.text.toStdString();
    EXPECT_EQ(last.icon, msg::Icon::Critical);
    EXPECT_TRUE(s.windows().isOpen(QStringLiteral("ord02")));
    other.exec(QStringLiteral("ROLLBACK"));
    EXPECT_DOUBLE_EQ(leggiRiga(1).value("quantita").toDouble(), 2); // nothing was deleted
}

TEST_F(Ord02Test, QuickEntryDropsTheOpenedLineWhenTheOrderChanges)
{
    registerListWindows(s.windows(), s);
    s.codice_listino = QStringLiteral("01");
    scrivi(riga(1, "CT", 1, 2, 1));
    ord02 *w = mostra();
    clicca(w, 0, OrderLinesModel::CodiceEan);
    auto *quick = s.windows().find<Ord01>(QStringLiteral("Ord01"));
    ASSERT_TRUE(quick);
    EXPECT_EQ(quick->findChild<QLineEdit *>("descrw")->text(), "RIGA 1");

    s.orderHandOver().makeCurrent(2024, 2, QStringLiteral("06/03/2024"));
    EXPECT_TRUE(quick->findChild<QLineEdit *>("descrw")->text().isEmpty());
    controls::click(*quick, "Command3"); // "ELIMINA": the line opened belonged to order 1
    EXPECT_DOUBLE_EQ(leggiRiga(1).value("quantita").toDouble(), 2);
}

// Every road that makes an order current goes through the one hand-over: the editor shows the
// new order, its print date is set, and an open quick entry drops the line it had opened.
TEST_F(Ord02Test, EveryListRoadReloadsTheEditorAndQuickEntry)
{
    registerListWindows(s.windows(), s);
    testa(2024, 1);
    testa(2024, 2);
    auto other = riga(1, "PZ", 1, 7, 1);
    other.bnumer = 2;
    other.descrizione = QStringLiteral("ALTRO ORDINE");
    scrivi(other);
    scrivi(riga(1, "CT", 1, 2, 1));

    const struct
    {
        const char *road;
        std::function<void(Ord03 &)> go;
        qint32 numero;
        const char *descrizione;
        const char *dataStampa;
    } roads[] = {
        {"double click", [](Ord03 &l) { controls::doubleClickCell(*l.flex1(), 0, orders::lista::ColNumero); },
         2, "ALTRO ORDINE", "02/01/2024"},
        {"Nuovo", [](Ord03 &l) { controls::click(l, "Command2"); }, 3, nullptr, "05/03/2024"},
    };
    for (const auto &r : roads) {
        s.orderHandOver().makeCurrent(2024, 1, s.data_ordine);
        ord02 *w = mostra();
        clicca(w, 0, OrderLinesModel::CodiceEan);
        auto *quick = s.windows().find<Ord01>(QStringLiteral("Ord01"));
        ASSERT_TRUE(quick) << r.road;
        EXPECT_EQ(quick->windowTitle(), "Gestione Ordini - Modifica riga 1") << r.road;

        auto *list = qobject_cast<Ord03 *>(s.windows().show(QStringLiteral("Ord03")));
        ASSERT_TRUE(list) << r.road;
        r.go(*list);
        ord02 *editor = s.windows().find<ord02>(QStringLiteral("ord02"));
        ASSERT_TRUE(editor) << r.road;
        EXPECT_EQ(c(editor, "numerw")->text(), QString::number(r.numero)) << r.road;
        ASSERT_EQ(editor->righe()->rowCount(), r.descrizione ? 1 : 0) << r.road;
        if (r.descrizione) {
            EXPECT_EQ(editor->righe()->cellText(0, OrderLinesModel::Descrizione), r.descrizione) << r.road;
        }
        EXPECT_EQ(s.data_stampa, QLatin1String(r.dataStampa)) << r.road;
        EXPECT_EQ(s.numero_stampa, r.numero) << r.road;
        if (auto *q = s.windows().find<Ord01>(QStringLiteral("Ord01"))) {
            EXPECT_TRUE(q->findChild<QLineEdit *>("descrw")->text().isEmpty()) << r.road;
            EXPECT_EQ(q->windowTitle(), "Gestione Ordini") << r.road;
        }
        s.windows().unloadAll();
    }
    EXPECT_DOUBLE_EQ(leggiRiga(1).value("quantita").toDouble(), 2);
}

TEST_F(Ord02Test, QuickEntryKeepsReplacingTheOpenedLineAfterAClickElsewhere)
{
    registerListWindows(s.windows(), s);
    articolo(200);
    scrivi(riga(1, "CT", 1, 2, 1));
    scrivi(riga(2, "CT", 1, 3, 1));
    ord02 *w = mostra();
    clicca(w, 0, OrderLinesModel::CodiceEan);
    auto *quick = s.windows().find<Ord01>(QStringLiteral("Ord01"));
    ASSERT_TRUE(quick);
    // A click on another line's quantity moves numero_riga; the change stays bound to line 1.
    clicca(w, 1, OrderLinesModel::Colli);
    EXPECT_EQ(s.numero_riga, 2);
    controls::click(*quick, "Sorv");
    controls::type(*quick, "codarw", QStringLiteral("200"));
    controls::type(*quick, "colliw", QStringLiteral("5"));
    controls::click(*quick, "Option1");                                    // "CT", confirming
    EXPECT_EQ(s.dati.scalar("SELECT COUNT(*) FROM movimenti").toInt(), 2); // replaced, not ordered twice
    EXPECT_EQ(leggiRiga(1).value("articoli").toInt(), 200);
    EXPECT_DOUBLE_EQ(leggiRiga(1).value("quantita").toDouble(), 5);
    EXPECT_DOUBLE_EQ(leggiRiga(2).value("quantita").toDouble(), 3);
    // The editor shows the line as rewritten.
    const QAbstractItemModel *righe = c<ui::GridView>(w, "flex1")->model();
    EXPECT_EQ(righe->index(0, OrderLinesModel::Colli).data().toString().trimmed(), QStringLiteral("5"));
    EXPECT_EQ(righe->index(1, OrderLinesModel::Colli).data().toString().trimmed(), QStringLiteral("3"));
    // Ended visibly: the title no longer names a line.
    EXPECT_EQ(quick->windowTitle(), "Gestione Ordini");
}

TEST_F(Ord02Test, AnOrderWithoutASiteShowsTheShopsSiteAndTheBoxTakesListedSitesOnly)
{
    s.dati.insert("sedi", {{"codcliente", 1}, {"codsede", 0}, {"dscsede", "NEGOZIO"}});
    s.nome_sede = QStringLiteral("FILIALE"); // left by the order before
    s.codice_sede = 3;
    s.dati.insert("sedi", {{"codcliente", 1}, {"codsede", 3}, {"dscsede", "FILIALE"}, {"ric", 3.5}});
    testa(2024, 1); // an imported order: no site
    ord02 *w = mostra();
    auto *combo = c<QComboBox>(w, "DBCombo2");
    EXPECT_FALSE(combo->isEditable());
    // The shop's own site, listed.
    EXPECT_EQ(combo->currentData().toInt(), 0);
    EXPECT_EQ(combo->currentText(), "NEGOZIO");
    EXPECT_EQ(s.nome_sede.text().trimmed(), "NEGOZIO");
    EXPECT_EQ(s.codice_sede, 0);
    EXPECT_EQ(leggiTesta()->value("dscsede").toString().trimmed(), "NEGOZIO");
}

// The editor's opening writes the name of the header's site code, and its site box shows what the
// header then holds: a site renamed shows its new name, a site deleted from the table the shop's own
// site's name with the order's code kept (it goes under the shop's code); an order whose site name
// is empty keeps its site. Opened again, it shows the same.
TEST_F(Ord02Test, TheSiteBoxShowsTheSiteTheHeaderHolds)
{
    s.dati.insert("sedi", {{"codcliente", 1}, {"codsede", 0}, {"dscsede", "NEGOZIO"}});
    s.dati.insert("sedi", {{"codcliente", 1}, {"codsede", 3}, {"dscsede", "FILIALE NUOVA"}});
    scrivi(riga(1, "CT", 1, 1, 1, 1));
    const struct
    {
        const char *caso;
        const char *dscsede; // the header's before the opening
        bool tolta;          // site 3 deleted from the table
        const char *mostrata;
        bool nellElenco; // the box's current entry, not its hint
    } casi[] = {
        {"rinominata", "FILIALE VECCHIA", false, "FILIALE NUOVA", true},
        {"senza nome", "", false, "FILIALE NUOVA", true},
        {"tolta", "FILIALE VECCHIA", true, "NEGOZIO", false},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.caso);
        s.dati.exec("DELETE FROM testa");
        testdata::testa(s.dati, 2024, 1, {{"codsede", 3}, {"dscsede", caso.dscsede}, {"cliente", 1}});
        if (caso.tolta)
            s.dati.exec("DELETE FROM sedi WHERE codsede = 3");
        for (int volta = 1; volta <= 2; ++volta) {
            SCOPED_TRACE(volta);
            ord02 *w = mostra();
            auto *combo = c<QComboBox>(w, "DBCombo2");
            const auto h = leggiTesta();
            EXPECT_EQ(h->value("codsede").toInt(), 3);
            EXPECT_EQ(h->value("dscsede").toString(), QString(caso.mostrata).leftJustified(35));
            EXPECT_EQ(c(w, "codsedw")->text(), "3");
            EXPECT_EQ(s.codice_sede, 3);
            EXPECT_EQ(s.nome_sede.text().trimmed(), caso.mostrata);
            EXPECT_EQ(combo->currentIndex() >= 0, caso.nellElenco);
            EXPECT_EQ((caso.nellElenco ? combo->currentText() : combo->placeholderText()).trimmed(),
                      caso.mostrata);
            if (caso.tolta && volta == 1) {
                const QString dir = QDir::tempPath() + QStringLiteral("/tarvek-finestre");
                QDir().mkpath(dir);
                w->grab().save(dir + QStringLiteral("/ord02-sede-tolta.png"));
            }
            s.windows().unload(QStringLiteral("ord02"));
        }
        s.dati.exec("DELETE FROM sedi WHERE codsede = 3");
        s.dati.insert("sedi", {{"codcliente", 1}, {"codsede", 3}, {"dscsede", "FILIALE NUOVA"}});
    }
}

// A sending is built (its file carries order 7, the last one chosen) while the editor shows order 1:
// every button of the editor still acts on order 1, and order 7 stays as it was.
TEST_F(Ord02Test, EveryButtonActsOnTheShownOrderAfterASendingWasBuilt)
{
    registerListWindows(s.windows(), s);
    ts.inserisciNegozio({{"codfat", "1234"}, {"dsccliente", "BOTTEGA"}});
    s.modo_invio = 3; // "Crea file" builds the order file
    s.modo_ricerca = 1;
    olio();
    // The lines' article, in the catalogue as the lines name it: a line that names none is not sent.
    s.dati.insert("articolo", {{"codart", 8}, {"desart", "RIGA 1"}, {"ivart", 10}});
    auto settima = riga(1, "CT", 1, 2, 1, 2, 10, 8);
    settima.bnumer = 7;
    scrivi(settima);
    s.dati.insert("testa", {{"anno", 2024}, {"numero", 7}, {"cliente", 1}, {"fl3ts", "I"}, {"sel", "X"}});
    const auto ordine7 = [this] {
        QStringList rows;
        for (const char *sql : {"SELECT * FROM testa WHERE anno = 2024 AND numero = 7",
                                "SELECT * FROM movimenti WHERE bannoc = 2024 AND bnumer = 7 ORDER BY bns"}) {
            QSqlQuery q = s.dati.exec(QString::fromLatin1(sql));
            while (q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    rows << q.value(i).toString();
        }
        return rows;
    };
    const QStringList prima = ordine7();
    ASSERT_FALSE(prima.isEmpty());
    const auto righe1 = [this] {
        return s.dati.scalar("SELECT COUNT(*) FROM movimenti WHERE bannoc = 2024 AND bnumer = 1").toInt();
    };
    auto factory = std::make_unique<RecordingPrinterFactory>();
    RecordingPrinterFactory *rec = factory.get();
    s.setPrinterFactory(std::move(factory));
    s.setProcessService(std::make_unique<FakeProcesses>());

    const struct
    {
        const char *bottone;
        std::function<void(ord02 *)> premi;
        std::function<void(ord02 *)> verifica;
    } casi[] = {
        {"quanw",
         [&](ord02 *w) {
             clicca(w, 0, OrderLinesModel::Colli);
             QTest::keyClicks(c(w, "quanw"), "5");
         },
         [&](ord02 *) { EXPECT_DOUBLE_EQ(leggiRiga(1).value("quantita").toDouble(), 5); }},
        {"Command4", [&](ord02 *w) { c<QPushButton>(w, "Command4")->click(); },
         [&](ord02 *) {
             ASSERT_FALSE(rec->documents().empty());
             EXPECT_TRUE(rec->documents().back().texts().join('\n').contains("Ordine numero 1 Anno 2024"));
         }},
        {"Command7", [&](ord02 *w) { c<QPushButton>(w, "Command7")->click(); },
         [&](ord02 *) {
             ASSERT_FALSE(rec->documents().empty());
             EXPECT_TRUE(QFileInfo(rec->documents().back().pdfFile).fileName().startsWith("Ordine_2024_1_"));
         }},
        {"Command9", [&](ord02 *w) { c<QPushButton>(w, "Command9")->click(); }, [](ord02 *) {}},
        {"Command5", [&](ord02 *w) { c<QPushButton>(w, "Command5")->click(); },
         [&](ord02 *) {
             // Quick entry writes on the current order: the editor's.
             EXPECT_EQ(s.numero_ordine, 1);
             s.windows().unload("Ord01");
         }},
        {"Command1",
         [&](ord02 *w) {
             c<QPushButton>(w, "Command1")->click();
             auto *list = s.windows().find<art07>("art07");
             ASSERT_TRUE(list);
             controls::clickCell(*list->flex1(), 0, orders::articoli::ColColli);
             QTest::keyClicks(list->findChild<QLineEdit *>("quanw"), "2");
             controls::click(*list, "Command1");
         },
         [&](ord02 *) { EXPECT_EQ(righe1(), 2); }},
        {"Command2", [&](ord02 *w) { c<QPushButton>(w, "Command2")->click(); },
         [&](ord02 *) { EXPECT_TRUE(leggiTesta()); }},
        {"Command6",
         [&](ord02 *w) {
             ts.messages().script(msg::Answer::Yes);
             c<QPushButton>(w, "Command6")->click();
         },
         [&](ord02 *) {
             EXPECT_FALSE(leggiTesta());
             EXPECT_EQ(righe1(), 0);
         }},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.bottone);
        ts.messages().clear();
        s.orderHandOver().makeCurrent(2024, 1, QStringLiteral("05/03/2024"));
        if (righe1() == 0)
            scrivi(riga(1, "CT", 1, 2, 1, 2, 10, 8));
        ord02 *w = mostra();
        ASSERT_EQ(c(w, "numerw")->text(), "1");
        {
            trxordM invio(s);
            invio.findChild<QPushButton *>("Command1")->click();
            ASSERT_TRUE(invio.findChild<QPushButton *>("Command3")->isEnabled()); // built
        }
        caso.premi(w);
        caso.verifica(w);
        EXPECT_EQ(ordine7(), prima);
        s.windows().unload("ord02");
    }
}

namespace {

// An article the clerk types in quick entry: its code, price, pack and VAT; the quantity typed
// and the unit option that confirms.
struct Voce
{
    qint32 codart;
    double prezzo;
    int imballo;
    int iva;
    const char *quantita;
    const char *opzione; // Option1 "CT", Option2 "PZ", Option3 "FR"
};

// Types one line into quick entry in "Nr.Riga" mode and confirms it with its unit option.
void conferma(QWidget &quick, const Voce &v)
{
    auto *codarw = quick.findChild<QLineEdit *>("codarw");
    controls::type(quick, "codarw", QString::number(v.codart));
    QTest::keyClick(codarw, Qt::Key_Return);
    controls::type(quick, "colliw", QString::fromLatin1(v.quantita));
    controls::click(quick, v.opzione);
}

} // namespace

// Each confirmation in quick entry adds its line's own amounts to the header's totals: after
// several, with totals that round to the cent, VAT amounts below it and four VAT rates, the header,
// the editor's boxes and the lines hold what a full totalling of the order gives.
TEST_F(Ord02Test, QuickEntryTotalsEqualAFullTotalling)
{
    articolo(100);
    scrivi(riga(1, "PZ", 0.125, 1, 6, 0, 4, 100));
    articolo(101);
    scrivi(riga(2, "FR", 0.3333, 1, 1, 0.3333, 22, 101));
    const Voce voci[] = {
        {200, 0.125, 1, 4, "1", "Option2"},   // 0.125 -> 0.12, half to even
        {201, 0.375, 1, 22, "1", "Option2"},  // 0.375 -> 0.38
        {202, 0.0335, 3, 10, "2", "Option1"}, // 2 x 3 x 0.0335 = 0.201 -> 0.20
        {203, 0.1, 1, 4, "1", "Option2"},     // VAT 0.004
        {204, 0.1, 1, 4, "1", "Option2"},     // VAT 0.004 again: 0.008 stored as 0.01
        {205, 1.2345, 1, 22, "3", "Option3"}, // "FR" keeps 3.7035
        {206, 0.005, 1, 0, "1", "Option2"},   // 0.005 -> 0.00
        {207, 2.5, 6, 10, "-1", "Option1"},   // a line taken back
    };
    for (const Voce &v : voci)
        testdata::articolo(s.dati, testdata::Articolo{v.codart, "VOCE", "PZ", v.imballo, v.prezzo, v.iva});
    const auto [w, quick] = editorEVeloce();
    ASSERT_TRUE(quick);
    for (const Voce &v : voci)
        conferma(*quick, v);
    EXPECT_TRUE(ts.shown().isEmpty()) << ts.shown().join(" | ").toStdString();

    const auto totaliTesta = [this] {
        const auto h = leggiTesta();
        return QVariantList{h->value("impon"), h->value("iva"), h->value("totale")};
    };
    const auto sommaRighe = [this] {
        return s.dati.scalar(
            "SELECT group_concat(totrig, ';') FROM (SELECT totrig FROM movimenti ORDER BY bns)");
    };
    const QVariantList testa = totaliTesta();
    const QVariant righe = sommaRighe();
    QStringList caselle;
    for (const char *box : {"txtimp", "txttiva", "txttot", "totcow", "artiw"})
        caselle << c(w, box)->text();
    EXPECT_EQ(caselle.last(), "10");

    const auto full = orders::totalizza(s.dati, 2024, 1, orders::TotalMode::Full);
    ASSERT_TRUE(full);
    EXPECT_EQ(totaliTesta(), testa);
    EXPECT_EQ(sommaRighe(), righe) << "a line total the confirmation stored was not the full run's";
    const orders::TotalTexts t = orders::totalTexts(*full);
    EXPECT_EQ(caselle, (QStringList{t.txtimp, t.txttiva, t.txttot, t.totcow, t.artiw}));
    s.windows().unload("Ord01");
}

// The editor reads again only the lines a confirmation wrote: after each new line, across a page,
// and after the rewrite of an opened line, its grid shows what a full read of its page shows.
TEST_F(Ord02Test, TheGridAfterEachConfirmationShowsWhatAFullReadShows)
{
    articolo(200);
    for (qint16 bns = 1; bns <= 16; ++bns)
        scrivi(riga(bns, "CT", 1, 2, 1, 2, 10, 200));
    testdata::articolo(s.dati, testdata::Articolo{300, "VOCE", "PZ", 6, 1.25, 10});
    const auto [w, quick] = editorEVeloce();
    ASSERT_TRUE(quick);
    const QAbstractItemModel *grid = c<ui::GridView>(w, "flex1")->model();
    const auto testi = [](const QAbstractItemModel *m) {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            for (int col = 0; col < m->columnCount(); ++col)
                out << m->index(r, col).data().toString() + QLatin1Char('|') +
                           m->index(r, col).data(Qt::ForegroundRole).toString();
        return out;
    };
    const auto comeLetta = [&](int riga) {
        SCOPED_TRACE(riga);
        OrderLinesModel letta;
        letta.setRows(orders::readLines(s.dati, orders::LineQuery::fromLine(2024, 1, s.prima_riga)));
        letta.vedo();
        ASSERT_GT(grid->rowCount(), 0);
        EXPECT_EQ(grid->index(grid->rowCount() - 1, OrderLinesModel::Bns).data().toInt(),
                  s.dati.scalar("SELECT MAX(bns) FROM movimenti").toInt());
        EXPECT_EQ(testi(grid), testi(&letta));
    };
    // Lines 17 to 20: line 19 opens a new page.
    for (const char *quantita : {"2", "3", "4", "5"}) {
        conferma(*quick, Voce{300, 1.25, 6, 10, quantita, "Option2"});
        comeLetta(s.dati.scalar("SELECT MAX(bns) FROM movimenti").toInt());
    }
    EXPECT_EQ(grid->rowCount(), 2);
    // Line 19 opened from the grid and rewritten: the line after it stays.
    clicca(w, 0, OrderLinesModel::CodiceEan);
    controls::type(*quick, "codarw", QStringLiteral("200"));
    controls::type(*quick, "colliw", QStringLiteral("7"));
    controls::click(*quick, "Option1");
    EXPECT_TRUE(ts.shown().isEmpty()) << ts.shown().join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(leggiRiga(19).value("quantita").toDouble(), 7);
    comeLetta(19);
    s.windows().unload("Ord01");
}

// A confirmation does the same work on an order of 2,000 lines as on one of 40: its SQLite
// instructions are counted, whatever they cost. Each order holds three lines of the article typed
// (the look-up of a line of it held back for naming another product reads the order's unsent lines
// of that article), the others of another article.
TEST_F(Ord02Test, AConfirmationsWorkDoesNotGrowWithTheOrder)
{
    testdata::articolo(s.dati, testdata::Articolo{300, "VOCE", "CT", 6, 1.25, 10});
    testdata::articolo(s.dati, testdata::Articolo{301, "ALTRA VOCE", "CT", 6, 1.25, 10});
    s.windows().registerFactory("Ord01", [this] { return new Ord01(s, orders::veloce::Variante::Ord01); });
    const auto istruzioni = [&](qint32 numero, int righe) {
        {
            Transaction tx(s.dati);
            testa(2024, numero);
            for (int b = 1; b <= righe; ++b) {
                auto l = riga(qint16(b), "CT", 1.25, 1, 6, 7.5, 10, b <= 3 ? 300 : 301);
                l.bnumer = numero;
                l.descrizione = b <= 3 ? "VOCE" : "ALTRA VOCE"; // each its article's own product
                scrivi(l);
            }
            tx.commit();
        }
        s.orderHandOver().makeCurrent(2024, numero, "05/03/2024");
        ord02 *w = mostra();
        QTest::mouseClick(c<QPushButton>(w, "Command5"), Qt::LeftButton);
        QWidget *quick = s.windows().find("Ord01");
        EXPECT_TRUE(quick);
        if (!quick)
            return qint64(0);
        controls::click(*quick, "Sorv");
        controls::type(*quick, "codarw", "300");
        QTest::keyClick(quick->findChild<QLineEdit *>("codarw"), Qt::Key_Return);
        qint64 count = 0;
        sqlite3_progress_handler(
            s.dati.handle(), 1,
            [](void *n) {
                ++*static_cast<qint64 *>(n);
                return 0;
            },
            &count);
        QTest::keyClick(quick->findChild<QLineEdit *>("colliw"), Qt::Key_Return);
        sqlite3_progress_handler(s.dati.handle(), 0, nullptr, nullptr);
        EXPECT_EQ(s.dati.scalar("SELECT count(*) FROM movimenti WHERE bnumer = ?", {numero}).toInt(),
                  righe + 1);
        s.windows().unloadAll();
        return count;
    };
    const qint64 piccolo = istruzioni(1, 40);
    const qint64 grande = istruzioni(2, 2000);
    EXPECT_GT(piccolo, 0);
    // Only the page the grid reads again differs (3 lines against 6).
    EXPECT_LT(double(grande), 1.5 * double(piccolo)) << piccolo << " instructions for 40 lines";
}

// Opening the editor brings a waiting line up to today's catalogue (group, type, descriptions, the
// total of a "CT" or "PZ" line), never a line that went: flagged by a sending, or of an order sent
// whole, it stays field by field as the distributor has it, and the header's totals still count it
// as stored. Quick entry's totalling after a confirmation leaves it alike.
TEST_F(Ord02Test, OpeningTheEditorChangesNoLineThatWent)
{
    articolo(100, QStringLiteral("L"), QStringLiteral("OGGI"));
    articolo(101, QStringLiteral("L"), QStringLiteral("OGGI"));
    const auto intera = [this](qint32 bns) {
        QStringList campi;
        const QSqlRecord r = leggiRiga(bns);
        for (int i = 0; i < r.count(); ++i)
            campi << r.fieldName(i) + u'=' + r.value(i).toString();
        return campi;
    };
    const struct
    {
        const char *stato;
        bool primaInviata;   // line 1 flagged
        bool secondaAspetta; // line 2 is refreshed
    } casi[] = {{"I", true, true}, {"T", false, false}};
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.stato);
        s.dati.exec("DELETE FROM movimenti");
        s.dati.exec("DELETE FROM testa");
        testa(2024, 1);
        s.dati.update("testa", {{"fl3ts", caso.stato}}, "numero = 1");
        orders::Line inviata = riga(1, "PZ", 0.5, 3, 5, 7, 10, 100);
        inviata.bflag3 = caso.primaInviata;
        inviata.desgru = QStringLiteral("IERI");
        scrivi(inviata);
        scrivi(riga(2, "PZ", 0.5, 4, 5, 9, 10, 101));
        const QStringList primaDi = intera(1);
        const QStringList secondaDi = intera(2);

        ord02 *w = mostra();
        EXPECT_EQ(intera(1), primaDi);
        EXPECT_EQ(intera(2) != secondaDi, caso.secondaAspetta);
        EXPECT_EQ(leggiRiga(1).value("desgru").toString(), "IERI");
        EXPECT_EQ(leggiRiga(2).value("desgru").toString(), caso.secondaAspetta ? "OGGI" : "");
        // The totals count the sent line as it went.
        EXPECT_NEAR(leggiTesta()->value("impon").toDouble(), 7 + leggiRiga(2).value("totrig").toDouble(),
                    1e-9);
        ASSERT_TRUE(w);
        if (caso.secondaAspetta) {
            // Quick entry's full totalling after a confirmation.
            orders::totalizza(s.dati, 2024, 1, orders::TotalMode::Full);
            EXPECT_EQ(intera(1), primaDi);
        }
        s.windows().unloadAll();
        apri();
    }
}

// "Manuale" imports the price list under the editor and the article list open on an order of 38
// lines, a quantity typed in the list and not confirmed: the quantity stays, the clerk reads that
// its price and pack changed, and "Confermi" writes line 39 at the new values. The editor follows
// the store at once: its grid shows the page of 19 that holds the new line (38 and 39), its totals
// every line, and paging back brings the others; nothing waits for the editor to be opened again.
TEST_F(Ord02Test, AfterAManualeImportTheEditorFollowsTheLineTheListWrote)
{
    QString lista;
    for (int a = 1; a <= 38; ++a) {
        articolo(a);
        scrivi(riga(qint16(a), "PZ", 1, 1, 1, 1, 10, a));
        lista +=
            listinotest::riga(listinotest::articolo(
                a, QStringLiteral("0012500"), QStringLiteral("80000000%1").arg(a, 5, 10, QLatin1Char('0')))) +
            QStringLiteral("\r\n");
    }
    // The articles as the list names them: only the price changes under the typed quantity.
    s.dati.exec("UPDATE articolo SET tipges = 'M', umart = 'PZ', imbart = 1, przart = 1, "
                "desart = 'ARTICOLO ' || codart, ivart = 4");
    testa(2024, 1);
    s.unita_disco = QStringLiteral("C:");
    ts.scriviFile(QStringLiteral("C:\\tarvek\\listarvek.txt"), textfile::toCp1252(lista));
    registerListWindows(s.windows(), s);
    s.modo_ricerca = 1;
    ord02 *w = mostra();
    ASSERT_EQ(w->righe()->rowCount(), 38);
    QTest::mouseClick(c<QPushButton>(w, "Command1"), Qt::LeftButton);
    auto *list = s.windows().find<art07>("art07");
    ASSERT_TRUE(list);
    controls::clickCell(*list->flex1(), 0, orders::articoli::ColColli);
    controls::type(*list, "quanw", QStringLiteral("2"));

    TrxLis manuale(s);
    manuale.show();
    QTest::mouseClick(manuale.findChild<QPushButton *>("Command2"), Qt::LeftButton);
    ASSERT_EQ(ts.shown().size(), 1);
    EXPECT_TRUE(ts.shown().front().contains(QStringLiteral("prezzo da 1,00 a 1,25")))
        << ts.shown().front().toStdString();
    controls::click(*list, "Command1");

    EXPECT_EQ(s.dati.scalar("SELECT count(*) FROM movimenti").toInt(), 39);
    const double totale = s.dati.scalar("SELECT total(totrig) FROM movimenti").toDouble();
    ASSERT_EQ(w->righe()->rowCount(), 2);
    EXPECT_EQ(w->righe()->bns(0), 38);
    EXPECT_EQ(w->righe()->bns(1), 39);
    EXPECT_EQ(c(w, "artiw")->text(), "39");
    EXPECT_EQ(c(w, "txtimp")->text(), QString::number(totale, 'f', 2).replace(u'.', u','));
    controls::click(*w, "Command8");
    EXPECT_EQ(w->righe()->bns(0), 19);
    EXPECT_EQ(w->righe()->rowCount(), 21);
    controls::click(*w, "Command8");
    EXPECT_EQ(w->righe()->rowCount(), 39);
}

// A line held back because its code now names another product is released by what its message
// names, from the editor's own windows: its code and quantity typed again in "Inserimento Veloce"
// rewrite it with the article as it is now at its own price (no second line, its note kept, told
// with the VAT rate it takes), and a click on its code opens it there showing the product CONFERMA
// writes. Its order then goes; a line typed after that is a new line.
TEST_F(Ord02Test, ALineOfAnotherProductIsReleasedByWhatItsMessageNames)
{
    testdata::testa(s.dati, 2024, 1, {{"sel", "X"}});
    // Lines 1 and 2 were written when 100 and 101 were a drink and a pasta; the list now gives
    // their codes to a detergent and a soap.
    testdata::articolo(s.dati, testdata::Articolo{100, "DETERSIVO PIATTI 1L", "CT", 6, 2.0, 22});
    testdata::articolo(s.dati, testdata::Articolo{101, "SAPONE MANI", "CT", 6, 1.0, 22});
    orders::Line cola = riga(1, "CT", 1.5, 3, 6, 27, 10, 100);
    cola.descrizione = "COLA ALPINA 500G";
    cola.note = "dal banco";
    scrivi(cola);
    orders::Line pasta = riga(2, "CT", 0.8, 2, 6, 9.6, 4, 101);
    pasta.descrizione = "PASTA DI SEMOLA";
    pasta.eanrig = "8000000000101";
    scrivi(pasta);
    ean("8000000000101", 101);
    const auto ferme = [this] {
        QList<qint32> out;
        for (const orders::RigaDiAltroProdotto &r : orders::righeDiAltroProdotto(s.dati))
            out << r.bns;
        return out;
    };
    const auto vanno = [this] {
        return !sending::chosenOrders(s.dati, sending::LineOrder::TypeGroup).orders.isEmpty();
    };
    ASSERT_EQ(ferme(), QList<qint32>({1, 2}));
    EXPECT_FALSE(vanno());

    const auto [w, quick] = editorEVeloce();
    ASSERT_TRUE(quick);
    const auto casella = [q = quick](const char *nome) { return q->findChild<QLineEdit *>(nome); };
    // The words name the editor's button and the quick entry's confirmation as they read.
    const QString messaggio = orders::messaggioAltroProdotto(orders::righeDiAltroProdotto(s.dati));
    for (const QString &caption :
         {c<QPushButton>(w, "Command5")->text(), quick->findChild<QPushButton *>("Command1")->text()})
        EXPECT_TRUE(messaggio.contains(caption)) << caption.toStdString() << " | " << messaggio.toStdString();

    // Line 1's code and a quantity typed again, with the keys: line 1 takes the article as it is now.
    auto *codarw = casella("codarw");
    controls::type(*quick, "codarw", "100");
    QTest::keyClick(codarw, Qt::Key_Return);
    EXPECT_EQ(casella("descrw")->text(), "DETERSIVO PIATTI 1L");
    controls::type(*quick, "colliw", "5");
    QTest::keyClick(casella("colliw"), Qt::Key_Return);
    EXPECT_EQ(
        ts.shown(),
        QStringList{orders::veloce::msgRigaRibattuta.arg(1).arg("DETERSIVO PIATTI 1L").arg(5).arg("CT") +
                    orders::veloce::msgIvaRibattuta.arg(10).arg(22)});
    EXPECT_EQ(s.dati.scalar("SELECT COUNT(*) FROM movimenti").toInt(), 2) << "no second line";
    const QSqlRecord ribattuta = leggiRiga(1);
    EXPECT_EQ(ribattuta.value("descrizione").toString(), "DETERSIVO PIATTI 1L");
    EXPECT_EQ(ribattuta.value("iva").toInt(), 22);
    EXPECT_EQ(ribattuta.value("quantita").toInt(), 5);
    // At the price it was ordered at, not the list's 2,00.
    EXPECT_DOUBLE_EQ(ribattuta.value("prezzo").toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(ribattuta.value("totrig").toDouble(), 5 * 6 * 1.5);
    EXPECT_EQ(ribattuta.value("note").toString(), "dal banco");
    EXPECT_EQ(w->righe()->cellText(0, OrderLinesModel::Descrizione), "DETERSIVO PIATTI 1L");
    EXPECT_EQ(ferme(), QList<qint32>({2}));
    EXPECT_FALSE(vanno());

    // Line 2 opened by a click on its code: the quick entry shows what CONFERMA makes of it.
    ts.messages().clear();
    controls::click(*quick, "zado"); // the line's barcode names its article
    clicca(w, 1, OrderLinesModel::CodiceEan);
    EXPECT_EQ(casella("descrw")->text(), "SAPONE MANI");
    if (const QString grabs = qEnvironmentVariable("TARVEK_GRAB_DIR"); !grabs.isEmpty())
        quick->grab().save(grabs + "/Ord01-riga-di-altro-prodotto.png");
    controls::click(*quick, "Command1");
    EXPECT_TRUE(ts.shown().isEmpty()) << ts.shown().join(" | ").toStdString();
    EXPECT_EQ(leggiRiga(2).value("descrizione").toString(), "SAPONE MANI");
    EXPECT_EQ(leggiRiga(2).value("quantita").toInt(), 2);
    // This remedy too keeps the price it was ordered at, not the list's 1,00.
    EXPECT_DOUBLE_EQ(leggiRiga(2).value("prezzo").toDouble(), 0.8);
    EXPECT_DOUBLE_EQ(leggiRiga(2).value("totrig").toDouble(), 2 * 6 * 0.8);
    EXPECT_TRUE(ferme().isEmpty());
    EXPECT_TRUE(vanno());

    // Nothing is held now: the same code typed again is a new line.
    controls::click(*quick, "Sorv");
    controls::type(*quick, "codarw", "100");
    QTest::keyClick(codarw, Qt::Key_Return);
    controls::type(*quick, "colliw", "1");
    QTest::keyClick(casella("colliw"), Qt::Key_Return);
    EXPECT_EQ(s.dati.scalar("SELECT COUNT(*) FROM movimenti").toInt(), 3);
    EXPECT_TRUE(ts.shown().isEmpty()) << ts.shown().join(" | ").toStdString();
    s.windows().unload("Ord01");
}
