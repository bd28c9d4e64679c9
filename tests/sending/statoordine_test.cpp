#include "app/windowcatalog.h"
#include "orders/lists/ord03.h"
#include "orders/lists/ord03logic.h"
#include "platform/ui/gridview.h"
#include "platform/ui/sqlgridmodel.h"
#include "sending/windows/finestrainvio.h"
#include "sending_fixture.h"
#include "support/controls.h"

#include <functional>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

// An order's state through the windows, over the loopback servers: what went stays sent, whatever
// the clerk does next (reactivation, "Sistema Ordini", "Elimina Ordine"), and nothing goes twice.

namespace {

// Mode 3 to the loopback servers, the order list, the editor and the maintenance windows built.
class StatoOrdineTest : public SendingTest
{
protected:
    void SetUp() override
    {
        SendingTest::SetUp();
        perFtp(ftp, smtp);
        app::registerWindows(s);
        s.formato_ordine = QStringLiteral("N");
        s.orderHandOver().makeCurrent(2024, 1, QStringLiteral("05/03/2024"));
        // Two chosen orders of the year: 1 with ARTICOLO, 2 with RISO.
        testa(2024, 1);
        testa(2024, 2);
        Riga r;
        riga(r);
        r.numero = 2;
        r.descrizione = QStringLiteral("RISO");
        riga(r);
    }

    // "Crea file", then anything `prima` does, then "Invia"; the files the server holds after it
    // that it did not hold before.
    QStringList invia(const std::function<void()> &prima = {})
    {
        const QStringList gia = caricati();
        {
            trxordM w(s);
            controls::click(w, "Command1");
            if (prima)
                prima();
            controls::click(w, "Command3");
        }
        QStringList nuovi = caricati();
        for (const QString &f : gia)
            nuovi.removeAll(f);
        return nuovi;
    }

    QStringList caricati() const
    {
        return QDir(ftp.folder() + QStringLiteral("/tarvek.it/tarvek")).entryList(QDir::Files, QDir::Name);
    }

    // The next sending, with the clerk's earlier messages cleared: how many times each of the
    // descriptions stands in the one file it put on the server.
    QList<int> unInvio(const QList<QByteArray> &descrizioni)
    {
        ts.messages().clear();
        const QStringList nuovi = invia();
        EXPECT_EQ(nuovi.size(), 1) << ts.shown().join('|').toStdString();
        const QByteArray file =
            nuovi.size() == 1 ? leggiFile(ftp.folder() + QStringLiteral("/tarvek.it/tarvek/") + nuovi.first())
                              : QByteArray();
        QList<int> volte;
        for (const QByteArray &d : descrizioni)
            volte << int(file.count(d));
        return volte;
    }

    // A line added to order 2 after "Crea file": it waits while the rest of its order goes.
    void aggiuntaDopoLaCreazione()
    {
        Riga aggiunta;
        aggiunta.numero = 2;
        aggiunta.bns = 2;
        aggiunta.articoli = 101;
        aggiunta.descrizione = QStringLiteral("AGGIUNTA");
        riga(aggiunta);
    }

    Ord03 *lista()
    {
        auto *w = qobject_cast<Ord03 *>(s.windows().show(QStringLiteral("Ord03")));
        EXPECT_NE(w, nullptr);
        return w;
    }

    // A click on an order's row of the order list.
    static void scegli(Ord03 &w, qint32 anno, qint32 numero, int colonna = orders::lista::ColNumero)
    {
        ui::SqlGridModel *g = w.griglia();
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->value(r, orders::lista::ColAnno).toInt() == anno &&
                g->value(r, orders::lista::ColNumero).toInt() == numero) {
                controls::clickCell(*w.flex1(), r, colonna);
                return;
            }
        ADD_FAILURE() << "order " << numero << "/" << anno << " not listed";
    }

    QString stato(qint32 anno, qint32 numero) { return leggiTesta(anno, numero).value(0).toString(); }

    FtpTestServer ftp;
    SmtpTestServer smtp;
};

const QString riattivato = QStringLiteral("L'ordine è stato riattivato ...");

} // namespace

// Part of order 2 went (a line added after "Crea file" waited). "Riattivazione", still lit from a
// click on a sent order, refuses the order partly sent and says why; the next sending carries the
// waiting line alone and closes the order. Sent whole, then reactivated, it goes whole once more.
TEST_F(StatoOrdineTest, APartlySentOrderIsNotReactivatedAndNoLineGoesTwice)
{
    const QStringList primo = invia([this] { aggiuntaDopoLaCreazione(); });
    ASSERT_EQ(primo.size(), 1) << ts.shown().join('|').toStdString();
    ASSERT_EQ(stato(2024, 2), QStringLiteral("I"));
    ASSERT_EQ(righeInviate(2024, 2), 1);

    Ord03 *w = lista();
    ASSERT_NE(w, nullptr);
    controls::click(*w, "Option5"); // "Tutti"
    scegli(*w, 2024, 1);            // sent: "Riattivazione" lights up
    scegli(*w, 2024, 2);
    ASSERT_TRUE(w->findChild<QPushButton *>(QStringLiteral("Command5"))->isEnabled());
    ts.messages().clear();
    controls::click(*w, "Command5");
    EXPECT_EQ(ts.shown(), QStringList{QStringLiteral(
                              "L'ordine 2/2024 è trasmesso in parte: non è stato riattivato. Le righe "
                              "già inviate non partono di nuovo, le altre partono con il prossimo "
                              "invio.")});
    EXPECT_EQ(stato(2024, 2), QStringLiteral("I"));
    EXPECT_EQ(righeInviate(2024, 2), 1);
    s.windows().unloadAll();

    EXPECT_EQ(unInvio({"AGGIUNTA", "RISO"}), (QList<int>{1, 0}));
    EXPECT_EQ(stato(2024, 2), QStringLiteral("T"));
    EXPECT_EQ(righeInviate(2024, 2), 2);

    // Sent whole: reactivated, marked, it goes whole, each line once.
    w = lista();
    ASSERT_NE(w, nullptr);
    controls::click(*w, "Option4"); // "Trasmessi"
    scegli(*w, 2024, 2);
    ts.messages().clear();
    controls::click(*w, "Command5");
    EXPECT_EQ(ts.shown(), QStringList{riattivato});
    EXPECT_EQ(righeInviate(2024, 2), 0);
    w = lista();
    ASSERT_NE(w, nullptr);
    scegli(*w, 2024, 2, orders::lista::ColSel);
    s.windows().unloadAll();
    EXPECT_EQ(unInvio({"AGGIUNTA", "RISO", "ARTICOLO"}), (QList<int>{1, 1, 0}));
    EXPECT_EQ(stato(2024, 2), QStringLiteral("T"));
}

// "Sistema Ordini" with orders still to send: it flags the lines of the orders no longer to send
// only, says what it leaves, and the next sending takes the orders to send whole.
TEST_F(StatoOrdineTest, SistemaOrdiniLeavesTheOrdersToSendWholeForTheNextSending)
{
    // A sent order whose line an older program left unflagged: it stops counting as on order.
    testa(2024, 3, 0, QStringLiteral("T"), QStringLiteral(" "));
    Riga vecchia;
    vecchia.numero = 3;
    vecchia.descrizione = QStringLiteral("VECCHIA");
    riga(vecchia);

    QWidget *w = s.windows().show(QStringLiteral("ord04"));
    ASSERT_NE(w, nullptr);
    ts.messages().clear();
    controls::click(*w, "Command1");
    EXPECT_EQ(ts.shown(), QStringList{QStringLiteral(
                              "Sistema Ordini: 1 righe degli ordini già trasmessi o annullati segnate "
                              "come trasmesse. 2 ordini da trasmettere (2 righe) restano da "
                              "trasmettere: le loro righe partono con il prossimo invio e contano "
                              "ancora come ordinate.")});
    EXPECT_EQ(righeInviate(2024, 3), 1);
    EXPECT_EQ(righeInviate(2024, 1), 0);
    EXPECT_EQ(righeInviate(2024, 2), 0);
    s.windows().unloadAll();

    EXPECT_EQ(unInvio({"ARTICOLO", "RISO", "VECCHIA"}), (QList<int>{1, 1, 0}));
    for (const qint32 numero : {1, 2}) {
        EXPECT_EQ(stato(2024, numero), QStringLiteral("T")) << numero;
        EXPECT_EQ(righeInviate(2024, numero), 1) << numero;
    }
}

// "Elimina Ordine" on an order partly sent: refused in plain words before any question, its sent line and its
// waiting line kept, the editor still on it showing its true state; the waiting line then goes by itself in
// the grid, and the order, all of whose lines went, is closed.
TEST_F(StatoOrdineTest, DeletingAPartlySentOrderIsRefusedAndTheEditorShowsItsState)
{
    ASSERT_EQ(invia([this] { aggiuntaDopoLaCreazione(); }).size(), 1) << ts.shown().join('|').toStdString();
    s.orderHandOver().makeCurrent(2024, 2, QStringLiteral("05/03/2024"));
    QWidget *editor = s.windows().show(QStringLiteral("ord02"));
    ASSERT_NE(editor, nullptr);
    auto *statow = editor->findChild<QLineEdit *>(QStringLiteral("statow"));
    ASSERT_EQ(statow->text(), QStringLiteral("Trasmesso in parte"));

    ts.messages().clear();
    controls::click(*editor, "Command6");
    // Refused before the question.
    EXPECT_EQ(ts.shown(),
              (QStringList{QStringLiteral("Operazione non eseguita: L'ordine 2/2024 è già stato inviato "
                                          "in parte: non è stato eliminato. Le righe non ancora inviate "
                                          "si eliminano una per una.")}));
    EXPECT_EQ(stato(2024, 2), QStringLiteral("I"));
    EXPECT_EQ(righeInviate(2024, 2), 1);
    EXPECT_EQ(
        s.dati.scalar(QStringLiteral("SELECT count(*) FROM movimenti WHERE bannoc = 2024 AND bnumer = 2"))
            .toInt(),
        2);
    ASSERT_TRUE(s.windows().isOpen(QStringLiteral("ord02")));
    EXPECT_EQ(statow->text(), QStringLiteral("Trasmesso in parte"));
    auto *griglia = editor->findChild<ui::GridView *>(QStringLiteral("flex1"));
    ASSERT_NE(griglia, nullptr);
    ASSERT_EQ(griglia->model()->rowCount(), 2);

    // The waiting line goes alone; the order is then sent.
    griglia->setCurrentIndex(griglia->model()->index(1, 0));
    QTest::keyClick(griglia, Qt::Key_Delete);
    EXPECT_EQ(griglia->model()->rowCount(), 1);
    EXPECT_EQ(stato(2024, 2), QStringLiteral("T"));
    EXPECT_EQ(statow->text(), QStringLiteral("Trasmesso"));
    EXPECT_FALSE(editor->findChild<QPushButton *>(QStringLiteral("Command6"))->isEnabled());
}
