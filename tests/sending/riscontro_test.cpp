#include "orders/ordertotals.h"
#include "platform/db/database.h"
#include "sending/assestamento.h"
#include "sending/marking.h"
#include "sending/riscontro.h"
#include "sending_fixture.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <QDate>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <utility>
#include <vector>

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
        // What waits of the changed line: its quantity and article (none when nothing does).
        std::optional<std::pair<double, qint32>> attesa = std::nullopt;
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
         {QStringLiteral("l'ordine 1/2024, riga 1: cambiata dopo l'invio (quantità, prezzo): al distributore "
                         "sono andati 3 CT, ora sono 7 CT: i 4 in più restano da inviare; il distributore la "
                         "ha con prezzo 1,00")},
         std::pair(4.0, 100)},
        {"quantità scesa",
         [](Database &db) { db.exec(QStringLiteral("UPDATE movimenti SET quantita = 2 WHERE bnumer = 1")); },
         {{2024, 1}, {2024, 2}},
         1,
         {QStringLiteral("l'ordine 1/2024, riga 1: cambiata dopo l'invio (quantità): al distributore sono "
                         "andati 3 CT, ora sono 2 CT: avvisare il distributore")}},
        {"solo il prezzo",
         [](Database &db) { db.exec(QStringLiteral("UPDATE movimenti SET prezzo = 2 WHERE bnumer = 1")); },
         {{2024, 1}, {2024, 2}},
         1,
         {QStringLiteral("l'ordine 1/2024, riga 1: cambiata dopo l'invio (prezzo): il distributore la ha con "
                         "prezzo 1,00, non si invia di nuovo")}},
        {"unità",
         [](Database &db) { db.exec(QStringLiteral("UPDATE movimenti SET unitam = 'PZ' WHERE bnumer = 1")); },
         {{2024, 1}, {2024, 2}},
         1,
         {QStringLiteral(
             "l'ordine 1/2024, riga 1: cambiata dopo l'invio (unità): al distributore sono andati "
             "3 CT; 3 PZ restano da inviare")},
         std::pair(3.0, 100)},
        {"articolo e quantità",
         [](Database &db) {
             db.exec(QStringLiteral("UPDATE movimenti SET articoli = 200, quantita = 7 WHERE bnumer = 1"));
         },
         {{2024, 1}, {2024, 2}},
         1,
         {QStringLiteral(
             "l'ordine 1/2024, riga 1: cambiata dopo l'invio (articolo, quantità): al distributore "
             "sono andati 3 CT dell'articolo 100; 7 CT dell'articolo 200 restano da inviare")},
         std::pair(7.0, 200)},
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
        const SentOrders inviati =
            SentOrders::from(chosenOrders(s.dati, LineOrder::TypeGroup), Documento::FileOrdine);
        ASSERT_EQ(inviati.carried.size(), 2);
        {
            Transaction tx(s.dati);
            caso.cambia(s.dati);
            const Assestamento a = assesta(s.dati, senzaGiaSegnate(s.dati, inviati));
            EXPECT_EQ(a.daSegnare.orders, caso.segnati);
            EXPECT_EQ(a.cambi.size(), caso.cambi);
            EXPECT_EQ(a.nonSegnati + a.diversi, caso.detti);
            // What went is what is recorded: 3 cartons of article 100 at 1,00.
            for (const Cambio &c : a.cambi) {
                EXPECT_EQ(c.andata.quantita, 3);
                EXPECT_EQ(c.andata.articoli, 100);
                EXPECT_EQ(c.andata.unitam, QStringLiteral("CT"));
                EXPECT_EQ(c.andata.prezzo, Currency::fromDouble(1));
                EXPECT_EQ(c.attesa ? std::optional(std::pair(c.attesa->quantita, c.attesa->articoli))
                                   : std::nullopt,
                          caso.attesa);
            }
        } // rolled back: the next case starts from the same two orders
    }
}

// The steps SQLite makes in the statements that end while it lives.
class Passi
{
public:
    explicit Passi(Database &db) : m_h(db.handle())
    {
        sqlite3_trace_v2(m_h, SQLITE_TRACE_PROFILE, &conta, this);
    }
    ~Passi() { sqlite3_trace_v2(m_h, 0, nullptr, nullptr); }
    Passi(const Passi &) = delete;
    Passi &operator=(const Passi &) = delete;
    qint64 passi = 0;

private:
    static int conta(unsigned, void *self, void *stmt, void *)
    {
        static_cast<Passi *>(self)->passi +=
            sqlite3_stmt_status(static_cast<sqlite3_stmt *>(stmt), SQLITE_STMTSTATUS_VM_STEP, 1);
        return 0;
    }
    sqlite3 *m_h;
};

TEST_F(RiscontroTest, TheCheckBeforeSendingReadsOnlyTheCarriedLines)
{
    s.dati.exec(QStringLiteral("UPDATE testa SET sel = CASE WHEN numero = 1 THEN 'X' ELSE ' ' END"));
    const SentOrders inviati =
        SentOrders::from(chosenOrders(s.dati, LineOrder::TypeGroup), Documento::FileOrdine);
    ASSERT_EQ(inviati.carried.size(), 1);
    Passi contati(s.dati);
    const auto passi = [&] {
        Transaction blocco(s.dati);
        contati.passi = 0;
        EXPECT_TRUE(nonPiuDaInviare(s.dati, inviati).isEmpty());
        return contati.passi;
    };
    passi();
    const qint64 prima = passi();
    // 300 lines added to the carried order since the build, 300 unsent lines of another order still
    // to send, their articles in the catalogue.
    for (qint32 bns = 2; bns <= 301; ++bns) {
        articolo(1000 + bns, {{QStringLiteral("desart"), QStringLiteral("ARTICOLO")}});
        for (qint32 numero : {1, 2}) {
            Riga r;
            r.numero = numero;
            r.bns = bns;
            r.articoli = 1000 + bns;
            riga(r);
        }
    }
    EXPECT_EQ(passi(), prima);
}

// Around "Invia" the check of a long order and its marking move the bar as they go, told only when no
// statement runs: the windows painted meanwhile may read the archive.
TEST_F(RiscontroTest, TheCheckAndTheMarkingOfALongOrderMoveTheBarBetweenStatements)
{
    {
        Transaction tx(s.dati);
        for (qint32 bns = 2; bns <= 5000; ++bns) {
            Riga r;
            r.bns = bns;
            riga(r);
        }
        tx.commit();
    }
    s.dati.exec(QStringLiteral("UPDATE testa SET sel = CASE WHEN numero = 1 THEN 'X' ELSE ' ' END"));
    const SentOrders inviati =
        SentOrders::from(chosenOrders(s.dati, LineOrder::TypeGroup), Documento::FileOrdine);
    ASSERT_EQ(inviati.carried.size(), 5000);
    sqlite3 *h = s.dati.handle();
    const auto segui = [h](QList<int> &valori) {
        return [h, &valori](int percento) {
            for (sqlite3_stmt *q = sqlite3_next_stmt(h, nullptr); q; q = sqlite3_next_stmt(h, q))
                EXPECT_FALSE(sqlite3_stmt_busy(q)) << sqlite3_sql(q);
            valori << percento;
        };
    };
    QTemporaryDir cartella;
    // Every road that reads or marks a sending's lines: the check before the first byte, the
    // resume's comparison, the marking and the mailed order's marking with its copy. Each marking
    // is rolled back for the next.
    const std::vector<std::pair<const char *, std::function<void(const Avanzamento &)>>> strade{
        {"check",
         [&](const Avanzamento &a) {
             Transaction blocco(s.dati);
             EXPECT_TRUE(nonPiuDaInviare(s.dati, inviati, a).isEmpty());
         }},
        {"resume",
         [&](const Avanzamento &a) {
             EXPECT_EQ(assesta(s.dati, inviati, a).daSegnare.carried.size(), 5000);
         }},
        {"marking",
         [&](const Avanzamento &a) {
             Transaction annullata(s.dati);
             EXPECT_EQ(segnoTrasmessi(s.dati, inviati, a).completi, 1);
         }},
        {"mail",
         [&](const Avanzamento &a) {
             Transaction annullata(s.dati);
             XxxCopy copia;
             copia.localPath = cartella.filePath(QStringLiteral("copia.xxx"));
             copia.oggi = QDate(2024, 3, 5);
             EXPECT_EQ(segnoTrasmessiPosta(s.dati, inviati, copia, a).completi, 1);
             EXPECT_TRUE(copia.written) << copia.error.toStdString();
         }},
    };
    for (const auto &[strada, corri] : strade) {
        SCOPED_TRACE(strada);
        QList<int> valori;
        corri(segui(valori));
        ASSERT_FALSE(valori.isEmpty());
        EXPECT_TRUE(std::is_sorted(valori.cbegin(), valori.cend())) << valori.size();
        EXPECT_EQ(valori.last(), 100);
        EXPECT_GE(std::count_if(valori.cbegin(), valori.cend(), [](int p) { return p > 0 && p < 100; }), 2);
    }
}

// The description each document printed, as its writer printed it, decides whether a change of the
// line's own words (a case the catalogue reads alike) changed the line that went: not where it
// printed the catalogue's 50 characters, blanks included, nor where the workbooks print only those;
// before "Invia" and after a cut alike.
TEST_F(RiscontroTest, ALineIsComparedByTheDescriptionItsDocumentPrinted)
{
    const Documento documenti[] = {Documento::FileOrdine, Documento::Reparti, Documento::TipiDiMerce,
                                   Documento::Cartelle};
    const struct
    {
        const char *nome;
        QVariant desa50;
        bool stampaLaRiga[4]; // the line's own words printed, by document
    } casi[] = {
        {"50 spazi", QString(50, u' '), {false, false, false, false}},
        // The order file prints the line's words for an empty one, the PDFs what it holds.
        {"vuota", QStringLiteral(""), {true, false, false, false}},
        {"nessuna", QVariant(), {true, true, true, false}},
        {"la sua", QStringLiteral("ARTICOLO LUNGO"), {false, false, false, false}},
    };
    for (const auto &c : casi)
        for (int d = 0; d < 4; ++d) {
            SCOPED_TRACE(std::string(c.nome) + ", documento " + std::to_string(d));
            s.dati.exec(QStringLiteral("UPDATE movimenti SET descrizione = 'ARTICOLO'"));
            articolo(100, {{QStringLiteral("desart"), QStringLiteral("ARTICOLO")},
                           {QStringLiteral("ivart"), 10},
                           {QStringLiteral("desa50"), c.desa50}});
            const SentOrders inviati =
                SentOrders::from(chosenOrders(s.dati, LineOrder::TypeGroup), documenti[d]);
            ASSERT_EQ(inviati.carried.size(), 2);
            s.dati.exec(QStringLiteral("UPDATE movimenti SET descrizione = 'articolo' WHERE bnumer = 1"));
            {
                Transaction blocco(s.dati);
                const QList<Rifiuto> rifiuti = nonPiuDaInviare(s.dati, inviati);
                ASSERT_EQ(rifiuti.size(), c.stampaLaRiga[d] ? 1 : 0);
                if (c.stampaLaRiga[d]) {
                    EXPECT_EQ(rifiuti.first().campi, QList<Campo>{Campo::Descrizione});
                }
            }
            const Assestamento a = assesta(s.dati, inviati);
            EXPECT_EQ(a.diversi,
                      c.stampaLaRiga[d]
                          ? QStringList{QStringLiteral("l'ordine 1/2024, riga 1: cambiata dopo l'invio "
                                                       "(descrizione): il distributore la ha con descrizione "
                                                       "ARTICOLO, non si invia di nuovo")}
                          : QStringList{});
        }
}

// A carried line whose article the catalogue no longer has holds its order back at "Invia", named
// as a line of another product is.
TEST_F(RiscontroTest, ACarriedLineThatNamesNoArticleNowHoldsItsOrder)
{
    const SentOrders inviati =
        SentOrders::from(chosenOrders(s.dati, LineOrder::TypeGroup), Documento::FileOrdine);
    ASSERT_EQ(inviati.carried.size(), 2);
    s.dati.exec(QStringLiteral("DELETE FROM articolo WHERE codart = 100"));
    Transaction blocco(s.dati);
    const QList<Rifiuto> rifiuti = nonPiuDaInviare(s.dati, inviati);
    ASSERT_EQ(rifiuti.size(), 2);
    EXPECT_EQ(rifiuti.first().motivo, Rifiuto::Motivo::SenzaArticolo);
    EXPECT_EQ(perche(rifiuti.first()),
              QStringLiteral("l'ordine 1/2024 ha alla riga 1 un codice che il listino non ha: ribatterla con "
                             "\"Inserimento Veloce\" o cancellarla"));
}

} // namespace
