#include "orders/ordertotals.h"
#include "platform/db/database.h"
#include "sending/riscontro.h"
#include "sending_fixture.h"

#include <functional>

// The settling of a sending that reached the distributor, without a sending window: what two orders
// carried, against what the store holds after each change.

namespace {

using namespace sending;

class RiscontroTest : public SendingTest
{
protected:
    void SetUp() override
    {
        SendingTest::SetUp();
        testa(2024, 1);
        testa(2024, 2);
        Riga r;
        r.quantita = 3;
        r.totrig = 3;
        riga(r);
        r.numero = 2;
        riga(r);
    }

    // A line of 5 cartons of article 100 at 1,00.
    static orders::Line cinque()
    {
        orders::Line l;
        l.articoli = 100;
        l.unitam = QStringLiteral("CT");
        l.quantita = 5;
        l.totrig = Currency::fromDouble(5);
        l.prezzo = Currency::fromDouble(1);
        return l;
    }
};

TEST_F(RiscontroTest, WhatWentIsSettledByEachOrdersAndLinesIdentityAndQuantity)
{
    const struct
    {
        const char *nome;
        std::function<void(Database &)> cambia;
        QList<OrderKey> segnati; // the orders marked
        int cambi;               // lines recorded as they went
        QStringList detti;       // what the clerk is told, not marked then marked
    } casi[] = {
        {"niente", [](Database &) {}, {{2024, 1}, {2024, 2}}, 0, {}},
        {"ordine cancellato",
         [](Database &db) { orders::eliminaOrdine(db, 2024, 2); },
         {{2024, 1}},
         0,
         {QStringLiteral("l'ordine 2/2024 è stato cancellato dopo l'invio: avvisare il distributore")}},
        {"ordine nuovo con il suo numero",
         [](Database &db) {
             orders::eliminaOrdine(db, 2024, 2);
             orders::OrderDraft d;
             d.header.anno = 2024;
             d.lines = {cinque()};
             orders::writeOrder(db, d);
         },
         {{2024, 1}},
         0,
         {QStringLiteral(
             "l'ordine 2/2024 è stato cancellato dopo l'invio: avvisare il distributore (l'ordine "
             "che ora ha il suo numero è un altro e resta da inviare)")}},
        {"riga nuova con il suo numero",
         [](Database &db) {
             orders::eliminaRiga(db, 2024, 2, 1, orders::Eliminazione::DaInviare);
             orders::appendLines(db, 2024, 2, {cinque()});
         },
         {{2024, 1}, {2024, 2}},
         0,
         {QStringLiteral(
             "l'ordine 2/2024, riga 1: cancellata dopo l'invio: avvisare il distributore (la riga "
             "che ora ha il suo numero è un'altra e resta da inviare)")}},
        {"quantità cresciuta e prezzo cambiato",
         [](Database &db) {
             db.exec(QStringLiteral("UPDATE movimenti SET quantita = 7, prezzo = 2 WHERE bnumer = 1"));
         },
         {{2024, 1}, {2024, 2}},
         1,
         {QStringLiteral(
             "l'ordine 1/2024, riga 1: al distributore sono andati 3, ora sono 7: i 4 in più "
             "restano da inviare; il prezzo è cambiato dopo l'invio, il distributore la ha a 1,00")}},
        {"quantità scesa",
         [](Database &db) { db.exec(QStringLiteral("UPDATE movimenti SET quantita = 2 WHERE bnumer = 1")); },
         {{2024, 1}, {2024, 2}},
         1,
         {QStringLiteral("l'ordine 1/2024, riga 1: al distributore sono andati 3, ora sono 2: avvisare il "
                         "distributore")}},
        {"solo il prezzo",
         [](Database &db) { db.exec(QStringLiteral("UPDATE movimenti SET prezzo = 2 WHERE bnumer = 1")); },
         {{2024, 1}, {2024, 2}},
         0,
         {QStringLiteral(
             "l'ordine 1/2024, riga 1: il prezzo è cambiato dopo l'invio, il distributore la ha a "
             "1,00")}},
        {"segnato nel frattempo",
         [](Database &db) {
             Transaction tx(db);
             orders::registraInvio(db, 2024, 2, {1}, false, QStringLiteral("P"));
             tx.commit();
         },
         {{2024, 1}},
         0,
         {}},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.nome);
        s.dati.exec(QStringLiteral("UPDATE testa SET fl3ts = 'I', sel = 'X'"));
        const SentOrders inviati = SentOrders::from(chosenOrders(s.dati, LineOrder::TypeGroup));
        ASSERT_EQ(inviati.carried.size(), 2);
        {
            Transaction tx(s.dati);
            caso.cambia(s.dati);
            const Assestamento a = assesta(s.dati, senzaGiaSegnate(s.dati, inviati));
            EXPECT_EQ(a.daSegnare.orders, caso.segnati);
            EXPECT_EQ(a.cambi.size(), caso.cambi);
            EXPECT_EQ(a.nonSegnati + a.diversi, caso.detti);
        } // rolled back: the next case starts from the same two orders
    }
}

} // namespace
