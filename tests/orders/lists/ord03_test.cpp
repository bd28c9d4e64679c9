#include "orders/lists/lists_fixture.h"

#include "orders/lists/catalog_lists.h"

#include "orders/lists/ord03.h"
#include "orders/lists/ord03logic.h"
#include "orders/orderstore.h"
#include "platform/ui/sqlgridmodel.h"
#include "platform/vb/vb.h"
#include "support/controls.h"

#include <functional>
#include <QPushButton>
#include <QTableView>

using namespace orders::lista;

namespace {

class Ord03Test : public ListsTest
{
protected:
    // Orders of 2024 in every state; of 2023 one still to send, which every filter shows, and one
    // sent, which none does.
    void archivio()
    {
        testa(2024, 1, QStringLiteral("I"));
        testa(2024, 2, QStringLiteral("T"));
        testa(2024, 3, QStringLiteral("I"), QStringLiteral("X"));
        testa(2024, 4, QStringLiteral("A"));
        testa(2023, 9, QStringLiteral("I"));
        testa(2023, 8, QStringLiteral("T"));
    }

    QList<int> numeri(const Query &q)
    {
        QList<int> out;
        QSqlQuery r = s.dati.exec(q.sql, q.params);
        while (r.next())
            out << r.value(QStringLiteral("Numero")).toInt();
        return out;
    }

    static QPushButton *riattivazione(Ord03 &w)
    {
        return w.findChild<QPushButton *>(QStringLiteral("Command5"));
    }

    QString sel(qint32 numero) { return leggiTesta(2024, numero)->value(QStringLiteral("sel")).toString(); }
    QString stato(qint32 numero)
    {
        return leggiTesta(2024, numero)->value(QStringLiteral("fl3ts")).toString();
    }
};

TEST_F(Ord03Test, FilterListsTheYearsOrdersOfTheStateAfterEarlierOnesToSend)
{
    archivio();
    const struct
    {
        Filtro filtro;
        QList<int> attesi;
    } casi[] = {{Filtro::DaTrasmettere, {9, 3, 1}},
                {Filtro::Trasmessi, {9, 2}},
                {Filtro::Annullati, {9, 4}},
                {Filtro::Tutti, {9, 4, 3, 2, 1}}};
    for (const auto &c : casi)
        EXPECT_EQ(numeri(elenco(2024, c.filtro)), c.attesi) << int(c.filtro);
}

TEST_F(Ord03Test, LastNumberIsTheYearsHighestInAnyState)
{
    EXPECT_EQ(ultimoNumero(s.dati, 2024), 0);
    archivio();
    EXPECT_EQ(ultimoNumero(s.dati, 2024), 4);
    EXPECT_EQ(ultimoNumero(s.dati, 2023), 9);
}

TEST_F(Ord03Test, OnlyOrdersToSendCanBeMarkedAndUnmarked)
{
    archivio();
    const struct
    {
        qint32 numero;
        std::optional<QString> nuovo;
        QString salvato;
    } casi[] = {{1, QStringLiteral("X"), QStringLiteral("X")},
                {3, QString(QLatin1String("")), QString()},
                {2, std::nullopt, QString()},
                {4, std::nullopt, QString()},
                {99, std::nullopt, QString()}};
    for (const auto &c : casi) {
        EXPECT_EQ(orders::cambiaSelezione(s.dati, 2024, c.numero), c.nuovo) << c.numero;
        if (c.numero != 99) {
            EXPECT_EQ(sel(c.numero), c.salvato) << c.numero;
        }
    }
    // A second click on the same order to send takes the mark away again, as an empty text.
    orders::cambiaSelezione(s.dati, 2024, 1);
    const QVariant vuoto = campo(QStringLiteral("SELECT sel FROM testa WHERE anno = 2024 AND numero = 1"));
    EXPECT_FALSE(vuoto.isNull());
    EXPECT_EQ(vuoto.toString(), QString());
}

TEST_F(Ord03Test, ReactivationPutsTheOrderAndItsLinesBackToSend)
{
    testa(2024, 2, QStringLiteral("T"), QStringLiteral(" "));
    riga(1, 10, 1, true, 2024, 2);
    riga(2, 11, 1, true, 2024, 2);
    riga(1, 10, 1, true, 2024, 3); // another order's line stays sent
    EXPECT_TRUE(orders::riattiva(s.dati, 2024, 2));
    EXPECT_EQ(stato(2), QStringLiteral("I"));
    EXPECT_EQ(sel(2), QStringLiteral(" "));
    EXPECT_EQ(leggiRiga(1, 2024, 2)->value(QStringLiteral("bflag3")).toInt(), 0);
    EXPECT_EQ(leggiRiga(2, 2024, 2)->value(QStringLiteral("bflag3")).toInt(), 0);
    EXPECT_EQ(leggiRiga(1, 2024, 3)->value(QStringLiteral("bflag3")).toInt(), 1);
    EXPECT_EQ(numeri(elenco(2024, Filtro::DaTrasmettere)), QList<int>{2});
    EXPECT_FALSE(orders::riattiva(s.dati, 2024, 77));
}

TEST_F(Ord03Test, NewOrderTakesTheNextFreeNumberWhenTheShownOneWasTaken)
{
    const struct
    {
        QList<int> esistenti; // written before "Nuovo"
        qint32 proposta;      // "Ultimo Numero" + 1 as shown at opening
        qint32 atteso;
    } casi[] = {{{}, 1, 1}, {{1, 2}, 3, 3}, {{1, 2, 3}, 3, 4}, {{1, 2, 3, 4}, 3, 5}};
    for (const auto &c : casi) {
        s.dati.exec(QStringLiteral("DELETE FROM testa"));
        for (int n : c.esistenti)
            testa(2024, n);
        EXPECT_EQ(nuovoOrdine(s, {2024, c.proposta}), c.atteso);
        EXPECT_EQ(s.numero_ordine, c.atteso);
        EXPECT_EQ(s.anno_ordine, 2024);
        EXPECT_EQ(s.codice_cliente, 1);
        EXPECT_EQ(s.data_ordine, QStringLiteral("05/03/2024"));
        const auto h = leggiTesta(2024, c.atteso);
        ASSERT_TRUE(h.has_value());
        EXPECT_EQ(h->value(QStringLiteral("fl3ts")).toString(), QStringLiteral("I"));
        EXPECT_EQ(h->value(QStringLiteral("dsccliente")).toString(),
                  vb::fixed(QStringLiteral("NEGOZIO"), 35));
    }
    // The order another window created keeps its own customer.
    EXPECT_EQ(leggiTesta(2024, 3)->value(QStringLiteral("dsccliente")).toString(), QStringLiteral("ALTRO"));
}

TEST_F(Ord03Test, SendingWindowFollowsTheOutputChoice)
{
    const struct
    {
        const char *formato;
        const char *finestra;
    } casi[] = {{"P", "trxordMC"}, {"S", "trxordMB"}, {"N", "trxordM"},
                {"", "trxordM"},   {"X", "trxordM"},  {"p", "trxordM"}};
    for (const auto &c : casi)
        EXPECT_EQ(finestraInvio(QString::fromLatin1(c.formato)), QString::fromLatin1(c.finestra))
            << c.formato;
}

// "Trasmetti Ordine" and the list behind the sending take the orders marked and still to send of
// every year, each with a line still to send: not a sent or unmarked one, not one whose lines all
// went, not an empty one.
TEST_F(Ord03Test, SendingTakesMarkedOrdersStillToSendOfEveryYear)
{
    EXPECT_FALSE(sedeMarcati(s.dati).has_value());
    testa(2024, 5, QStringLiteral("T"), QStringLiteral("X"), 3);
    riga(1, 100, 1, false, 2024, 5);
    testa(2024, 6, QStringLiteral("I"), QString(), 4);
    riga(1, 100, 1, false, 2024, 6);
    testa(2024, 7, QStringLiteral("I"), QStringLiteral("X"), 5);
    riga(1, 100, 1, true, 2024, 7);
    testa(2024, 8, QStringLiteral("I"), QStringLiteral("X"), 6);
    EXPECT_FALSE(sedeMarcati(s.dati).has_value());
    EXPECT_TRUE(numeri(marcati()).isEmpty());

    testa(2024, 2, QStringLiteral("I"), QStringLiteral("X"), 2);
    riga(1, 100, 1, true, 2024, 2);
    riga(2, 101, 1, false, 2024, 2);
    testa(2023, 9, QStringLiteral("I"), QStringLiteral("X"), 7);
    riga(1, 100, 1, false, 2023, 9);
    EXPECT_EQ(sedeMarcati(s.dati), qint16(7));
    const Query q = marcati();
    QSqlQuery r = s.dati.exec(q.sql, q.params);
    QList<OrderKey> presi;
    while (r.next())
        presi.append({r.value(QStringLiteral("Anno")).toInt(), r.value(QStringLiteral("Numero")).toInt()});
    EXPECT_EQ(presi, (QList<OrderKey>{{2023, 9}, {2024, 2}}));
    // The list behind the sending keeps them by year and number.
    EXPECT_EQ(numeri(ordini({{2023, 9}, {2024, 5}})), (QList<int>{9, 5}));
}

TEST_F(Ord03Test, WindowOpensOnOrdersToSendAndMarksByClick)
{
    archivio();
    Ord03 w(s);
    w.show();
    EXPECT_EQ(w.ultimoNumero(), QStringLiteral("4"));
    EXPECT_EQ(s.numero_ordine, 0);
    ui::SqlGridModel *g = w.griglia();
    ASSERT_EQ(g->rowCount(), 3);
    // Last year's order still to send comes first, its year shown.
    EXPECT_EQ(g->text(0, ColNumero), QStringLiteral("9"));
    EXPECT_EQ(g->text(0, ColAnno), QStringLiteral("2023"));
    EXPECT_FALSE(w.flex1()->isColumnHidden(ColAnno));
    EXPECT_EQ(g->text(1, ColNumero), QStringLiteral("3"));
    EXPECT_EQ(g->text(1, ColDataOrdine), QStringLiteral("02/01/2024"));

    // A click on another column chooses the order without touching its mark.
    controls::clickCell(*w.flex1(), 2, ColCliente);
    EXPECT_EQ(s.numero_ordine, 1);
    EXPECT_EQ(s.data_stampa, QStringLiteral("02/01/2024"));
    EXPECT_EQ(sel(1), QString());

    controls::clickCell(*w.flex1(), 2, ColSel);
    EXPECT_EQ(g->text(2, ColSel), QStringLiteral("X"));
    EXPECT_EQ(sel(1), QStringLiteral("X"));
    controls::clickCell(*w.flex1(), 1, ColSel);
    EXPECT_EQ(g->text(1, ColSel), QString());
    EXPECT_EQ(sel(3), QString());
    EXPECT_FALSE(riattivazione(w)->isEnabled());

    // A sent order: no mark, but re-activation becomes possible.
    controls::click(w, "Option4");
    controls::clickCell(*w.flex1(), 1, ColSel);
    EXPECT_EQ(sel(2), QString());
    EXPECT_TRUE(riattivazione(w)->isEnabled());
}

TEST_F(Ord03Test, WindowRefusesUntilAnOrderIsChosen)
{
    archivio();
    Ord03 w(s);
    w.show();
    controls::click(w, "Command4");
    ASSERT_EQ(ts.messages().shown().size(), 1u);
    EXPECT_EQ(ts.messages().shown()[0].text,
              QStringLiteral("Attenzione!!! Devi prima selezionere un Ordine ..."));
    EXPECT_EQ(ts.messages().shown()[0].icon, msg::Icon::None);
    // Re-activation waits for a chosen order that is no longer to be sent.
    controls::click(w, "Command5");
    EXPECT_FALSE(riattivazione(w)->isEnabled());
    EXPECT_EQ(ts.messages().shown().size(), 1u);
}

TEST_F(Ord03Test, WindowSendsOnlyWhenMarkedAndTellsAMissingSendingWindow)
{
    testa(2024, 1);
    riga(1, 100);
    // The button is there while the sending window of the format the list opened with is built.
    s.windows().registerFactory(QStringLiteral("trxordM"), [] { return new QWidget; });
    Ord03 w(s);
    w.show();
    controls::click(w, "Command7");
    EXPECT_EQ(ts.shown(), QStringList{QStringLiteral("Attenzione!!! Devi prima selezionere un Ordine ...")});
    EXPECT_EQ(w.griglia()->rowCount(), 1); // the list is back

    ts.messages().clear();
    controls::clickCell(*w.flex1(), 0, ColSel);
    s.formato_ordine = QStringLiteral("P");
    controls::click(w, "Command7");
    ASSERT_EQ(ts.messages().shown().size(), 1u);
    // The user knows no window codes.
    EXPECT_EQ(ts.messages().shown()[0].text, QStringLiteral("Questa funzione non è ancora disponibile."));
    EXPECT_EQ(ts.messages().shown()[0].icon, msg::Icon::Information);

    // With the sending window there, it opens over the list of marked orders.
    bool aperta = false;
    s.windows().registerFactory(QStringLiteral("trxordMC"), [&aperta] {
        aperta = true;
        return new QWidget;
    });
    controls::click(w, "Command7");
    EXPECT_TRUE(aperta);
    s.windows().unloadAll();
}

TEST_F(Ord03Test, SendButtonIsDisabledWhileItsWindowIsNotBuilt)
{
    s.formato_ordine = QStringLiteral("P");
    {
        Ord03 w(s);
        w.show();
        EXPECT_FALSE(w.findChild<QPushButton *>(QStringLiteral("Command7"))->isEnabled());
    }
    s.windows().registerFactory(QStringLiteral("trxordMC"), [] { return new QWidget; });
    Ord03 w(s);
    w.show();
    EXPECT_TRUE(w.findChild<QPushButton *>(QStringLiteral("Command7"))->isEnabled());
}

TEST_F(Ord03Test, ReactivationFromTheWindowShowsSuccess)
{
    testa(2024, 2, QStringLiteral("T"));
    Ord03 w(s);
    w.show();
    controls::click(w, "Option5");
    controls::clickCell(*w.flex1(), 0, ColNumero);
    controls::click(w, "Command5");
    EXPECT_EQ(ts.shown(), QStringList{QStringLiteral("L'ordine è stato riattivato ...")});
    EXPECT_EQ(stato(2), QStringLiteral("I"));
}

// Re-activation acts on the sent order the user chose in the list, even when another window (an
// import) made another order current before the button was pressed.
TEST_F(Ord03Test, ReactivationActsOnTheChosenOrderWhateverBecameCurrentSince)
{
    testa(2024, 2, QStringLiteral("T"));
    testa(2024, 5, QStringLiteral("T"));
    Ord03 w(s);
    w.show();
    controls::click(w, "Option4");
    ui::SqlGridModel *g = w.griglia();
    const int row = g->text(0, ColNumero) == QStringLiteral("2") ? 0 : 1;
    ASSERT_EQ(g->text(row, ColNumero), QStringLiteral("2"));
    controls::clickCell(*w.flex1(), row, ColNumero);
    s.orderHandOver().makeCurrent(2024, 5, QStringLiteral("02/01/2024"));
    controls::click(w, "Command5");
    EXPECT_EQ(ts.shown(), QStringList{QStringLiteral("L'ordine è stato riattivato ...")});
    EXPECT_EQ(stato(2), QStringLiteral("I"));
    EXPECT_EQ(stato(5), QStringLiteral("T"));
}

} // namespace

// Amounts stored with more decimals show two; a large order's are the sums of its lines to the cent
// (a total kept in single precision would show 135.802,45).
TEST_F(Ord03Test, AmountsShowTwoDecimalsInTheItalianFormat)
{
    const struct
    {
        const char *caso;
        std::function<void()> scrivi;
        QStringList attesi; // Impon, Iva, Totale
    } casi[] = {
        {"importi memorizzati",
         [&] {
             s.dati.exec(QStringLiteral(
                 "UPDATE testa SET impon = 2681.50901, iva = 268.1509, totale = 2949.65991210"));
         },
         {"2.681,51", "268,15", "2.949,66"}},
        {"ordine grande",
         [&] {
             orders::Line l;
             l.quantita = 1;
             l.iva = 10;
             l.totrig = Currency::fromDouble(123456.78);
             orders::appendLines(s.dati, 2024, 1, {l});
         },
         {"123.456,78", "12.345,68", "135.802,46"}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        s.dati.exec(QStringLiteral("DELETE FROM testa"));
        testa(2024, 1);
        c.scrivi();
        Ord03 w(s);
        w.show();
        ui::SqlGridModel *g = w.griglia();
        ASSERT_EQ(g->rowCount(), 1);
        QStringList mostrati;
        for (const int colonna : {int(ColImpon), int(orders::lista::ColIva), int(ColTotale)})
            mostrati << g->data(g->index(0, colonna)).toString();
        EXPECT_EQ(mostrati, c.attesi);
    }
}

TEST_F(Ord03Test, NewOrderTakesTheShopsSiteAndThePrintDate)
{
    s.dati.insert(QStringLiteral("sedi"), {{QStringLiteral("codcliente"), 1},
                                           {QStringLiteral("codsede"), 0},
                                           {QStringLiteral("dscsede"), QStringLiteral("NEGOZIO")}});
    // What the last order chose must not leak into the next one.
    s.codice_sede = 3;
    s.nome_sede = QStringLiteral("FILIALE");
    s.windows().registerFactory(QStringLiteral("ord02"), [] { return new QWidget; });
    Ord03 w(s);
    w.show();
    controls::click(w, "Command2");
    ASSERT_EQ(s.numero_ordine, 1);
    const auto h = leggiTesta(2024, 1);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->value(QStringLiteral("dscsede")).toString().trimmed(), QStringLiteral("NEGOZIO"));
    EXPECT_EQ(h->value(QStringLiteral("codsede")).toInt(), 0);
    EXPECT_EQ(s.nome_sede.text().trimmed(), QStringLiteral("NEGOZIO"));
    EXPECT_EQ(s.data_stampa, QStringLiteral("05/03/2024"));
    EXPECT_EQ(s.numero_stampa, 1);
    s.windows().unloadAll();
}

// New Year with the list open: "Nuovo" pressed after midnight makes order 1 of the new year, dated
// that day; last year's orders still to send stay listed under every filter, with their year, and
// can be marked for the sending.
TEST_F(Ord03Test, NewYearNumbersFromOneAndKeepsLastYearsOrdersToSendInReach)
{
    testa(2024, 5);
    testa(2024, 6, QStringLiteral("T"));
    testa(2024, 7);
    s.setClock([] { return QDateTime(QDate(2024, 12, 31), QTime(23, 58)); });
    registerListWindows(s.windows(), s);
    s.windows().registerFactory(QStringLiteral("ord02"), [] { return new QWidget; });
    auto *w = qobject_cast<Ord03 *>(s.windows().show(QStringLiteral("Ord03")));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->ultimoNumero(), QStringLiteral("7"));
    s.setClock([] { return QDateTime(QDate(2025, 1, 1), QTime(0, 2)); });
    controls::click(*w, "Command2");
    EXPECT_EQ(s.anno_ordine, 2025);
    EXPECT_EQ(s.numero_ordine, 1);
    const auto nuovo = leggiTesta(2025, 1);
    ASSERT_TRUE(nuovo);
    EXPECT_EQ(nuovo->value(QStringLiteral("dataor")).toString().left(10), QStringLiteral("2025-01-01"));
    s.windows().unloadAll();

    w = qobject_cast<Ord03 *>(s.windows().show(QStringLiteral("Ord03")));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->ultimoNumero(), QStringLiteral("1"));
    const auto elencati = [&] {
        QStringList out;
        for (int r = 0; r < w->griglia()->rowCount(); ++r)
            out << w->griglia()->text(r, ColNumero) + u'/' + w->griglia()->text(r, ColAnno);
        return out;
    };
    const struct
    {
        const char *opzione;
        QStringList attesi;
    } filtri[] = {{"Option3", {"7/2024", "5/2024", "1/2025"}},
                  {"Option4", {"7/2024", "5/2024"}},
                  {"Option1", {"7/2024", "5/2024"}},
                  {"Option5", {"7/2024", "5/2024", "1/2025"}}};
    for (const auto &f : filtri) {
        controls::click(*w, f.opzione);
        EXPECT_EQ(elencati(), f.attesi) << f.opzione;
    }
    controls::click(*w, "Option3");
    controls::clickCell(*w->flex1(), 1, ColSel);
    EXPECT_EQ(leggiTesta(2024, 5)->value(QStringLiteral("sel")).toString(), QStringLiteral("X"));
    s.windows().unloadAll();
}
