#include "orders/lists/lists_fixture.h"

#include "orders/lists/ord03.h"
#include "orders/lists/ord03logic.h"
#include "platform/ui/sqlgridmodel.h"
#include "platform/vb/vb.h"
#include "support/controls.h"

#include <QPushButton>
#include <QTableView>

using namespace orders::lista;

namespace {

class Ord03Test : public ListsTest
{
protected:
    // Orders of 2024 in every state, one of 2023 that must never show.
    void archivio()
    {
        testa(2024, 1, QStringLiteral("I"));
        testa(2024, 2, QStringLiteral("T"));
        testa(2024, 3, QStringLiteral("I"), QStringLiteral("X"));
        testa(2024, 4, QStringLiteral("A"));
        testa(2023, 9, QStringLiteral("I"));
    }

    QList<int> numeri(const Query &q)
    {
        QList<int> out;
        QSqlQuery r = s.dati.exec(q.sql, q.params);
        while (r.next())
            out << r.value(QStringLiteral("Numero")).toInt();
        return out;
    }

    QString sel(qint32 numero) { return leggiTesta(2024, numero)->value(QStringLiteral("sel")).toString(); }
    QString stato(qint32 numero)
    {
        return leggiTesta(2024, numero)->value(QStringLiteral("fl3ts")).toString();
    }
};

TEST_F(Ord03Test, FilterListsTheYearsOrdersOfTheStateHighestFirst)
{
    archivio();
    const struct
    {
        Filtro filtro;
        QList<int> attesi;
    } casi[] = {{Filtro::DaTrasmettere, {3, 1}},
                {Filtro::Trasmessi, {2}},
                {Filtro::Annullati, {4}},
                {Filtro::Tutti, {4, 3, 2, 1}}};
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
        EXPECT_EQ(cambiaSelezione(s.dati, 2024, c.numero), c.nuovo) << c.numero;
        if (c.numero != 99) {
            EXPECT_EQ(sel(c.numero), c.salvato) << c.numero;
        }
    }
    // A second click on the same order to send takes the mark away again, as an empty text.
    cambiaSelezione(s.dati, 2024, 1);
    const QVariant vuoto = campo(QStringLiteral("SELECT sel FROM testa WHERE anno = 2024 AND numero = 1"));
    EXPECT_FALSE(vuoto.isNull());
    EXPECT_EQ(vuoto.toString(), QString());
}

TEST_F(Ord03Test, ReactivationPutsTheOrderBackToSendAndKeepsTheRest)
{
    testa(2024, 2, QStringLiteral("T"), QStringLiteral(" "));
    riga(1, 10, 1, true, 2024, 2);
    EXPECT_TRUE(riattiva(s.dati, 2024, 2));
    EXPECT_EQ(stato(2), QStringLiteral("I"));
    EXPECT_EQ(sel(2), QStringLiteral(" "));
    EXPECT_EQ(leggiRiga(1, 2024, 2)->value(QStringLiteral("bflag3")).toInt(), 1);
    EXPECT_EQ(numeri(elenco(2024, Filtro::DaTrasmettere)), QList<int>{2});
    EXPECT_FALSE(riattiva(s.dati, 2024, 77));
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
        EXPECT_EQ(nuovoOrdine(s, c.proposta), c.atteso);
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
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->text(0, ColNumero), QStringLiteral("3"));
    EXPECT_EQ(g->text(0, ColDataOrdine), QStringLiteral("02/01/2024"));
    EXPECT_TRUE(w.flex1()->isColumnHidden(ColAnno));

    // A click on another column chooses the order without touching its mark.
    controls::clickCell(*w.flex1(), 1, ColCliente);
    EXPECT_EQ(s.numero_ordine, 1);
    EXPECT_EQ(s.data_stampa, QStringLiteral("02/01/2024"));
    EXPECT_EQ(sel(1), QString());

    controls::clickCell(*w.flex1(), 1, ColSel);
    EXPECT_EQ(g->text(1, ColSel), QStringLiteral("X"));
    EXPECT_EQ(sel(1), QStringLiteral("X"));
    controls::clickCell(*w.flex1(), 0, ColSel);
    EXPECT_EQ(g->text(0, ColSel), QString());
    EXPECT_EQ(sel(3), QString());
    EXPECT_FALSE(w.riattivazioneAbilitata());

    // A sent order: no mark, but re-activation becomes possible.
    controls::click(w, "Option4");
    controls::clickCell(*w.flex1(), 0, ColSel);
    EXPECT_EQ(sel(2), QString());
    EXPECT_TRUE(w.riattivazioneAbilitata());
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
    EXPECT_FALSE(w.riattivazioneAbilitata());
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

TEST_F(Ord03Test, AmountsShowTwoDecimalsInTheItalianFormat)
{
    testa(2024, 1);
    s.dati.exec(
        QStringLiteral("UPDATE testa SET impon = 2681.50901, iva = 268.1509, totale = 2949.65991210"));
    Ord03 w(s);
    w.show();
    ui::SqlGridModel *g = w.griglia();
    ASSERT_EQ(g->rowCount(), 1);
    const auto shown = [&](int column) { return g->data(g->index(0, column)).toString(); };
    EXPECT_EQ(shown(ColTotale), QStringLiteral("2.949,66"));
    EXPECT_EQ(shown(ColImpon), QStringLiteral("2.681,51"));
    EXPECT_EQ(shown(orders::lista::ColIva), QStringLiteral("268,15"));
}

TEST_F(Ord03Test, NewOrderTakesTheShopsSiteAndThePrintDate)
{
    s.sede_negozio = QStringLiteral("NEGOZIO");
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
