#include "orders/orders_fixture.h"

#include "orders/orderstore.h"
#include "orders/ordertotals.h"

#include <QSqlQuery>

using namespace orders;

namespace {

// The order's lines as "bns:quantity/total/sent", and its header's taxable total.
QString righe(Database &db)
{
    QStringList out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT bns, quantita, totrig, bflag3 FROM movimenti ORDER BY bns"));
    while (q.next())
        out << QStringLiteral("%1:%2/%3/%4")
                   .arg(q.value(0).toInt())
                   .arg(q.value(1).toDouble())
                   .arg(q.value(2).toDouble())
                   .arg(q.value(3).toInt());
    return out.join(u' ') +
           QStringLiteral(" impon %1").arg(db.scalar(QStringLiteral("SELECT impon FROM testa")).toDouble());
}

} // namespace

// The append's merge in one pass: the lines read into take their new quantity, a line that went
// gives its gain as a new line, the new lines follow, the header totals what the lines hold. Any
// refusal (a sent line read smaller, an order no longer to send, an order full) writes nothing.
TEST_F(OrdersTest, AMergeRewritesItsLinesAndAddsTheNewOnesInOnePass)
{
    const auto prepara = [this] {
        s.dati.exec(QStringLiteral("DELETE FROM movimenti"));
        s.dati.exec(QStringLiteral("DELETE FROM testa"));
        testa(2024, 1);
        scrivi(riga(1, "PZ", 2, 3, 1, 6));
        Line inviata = riga(2, "PZ", 2, 3, 1, 6);
        inviata.bflag3 = true;
        scrivi(inviata);
        scrivi(riga(3, "PZ", 2, 1, 1, 2));
        totalizza(s.dati, 2024, 1, TotalMode::GridChange);
    };
    const auto cambiata = [this](qint16 bns, double quantita) {
        Line l = riga(bns, "PZ", 2, quantita, 1, 2 * quantita);
        l.colli = quantita;
        return l;
    };
    const QString prima = QStringLiteral("1:3/6/0 2:3/6/1 3:1/2/0 impon 14");
    const struct
    {
        const char *caso;
        const char *stato;
        std::vector<Line> cambiate;
        std::vector<Line> nuove;
        qint32 ultima;    // the last line written
        const char *dopo; // nothing: refused, the order as it was
    } casi[] = {
        {"righe lette e nuove",
         "I",
         {cambiata(1, 5), cambiata(2, 5)},
         {riga(0, "PZ", 3, 1, 1, 3)},
         5,
         "1:5/10/0 2:3/6/1 3:1/2/0 4:2/4/0 5:1/3/0 impon 25"},
        {"solo righe lette", "I", {cambiata(3, 4)}, {}, 0, "1:3/6/0 2:3/6/1 3:4/8/0 impon 20"},
        {"niente", "I", {}, {}, 0, "1:3/6/0 2:3/6/1 3:1/2/0 impon 14"},
        {"riga inviata letta di meno", "I", {cambiata(1, 5), cambiata(2, 1)}, {}, 0, nullptr},
        {"ordine inviato", "T", {cambiata(1, 5)}, {riga(0, "PZ", 3, 1, 1, 3)}, 0, nullptr},
        {"ordine pieno",
         "I",
         {cambiata(1, 5)},
         std::vector<Line>(size_t(righeMassime - 2), riga(0, "PZ", 1, 1, 1, 1)),
         0,
         nullptr},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        prepara();
        s.dati.exec(QStringLiteral("UPDATE testa SET fl3ts = ?"), {QString::fromLatin1(c.stato)});
        int passi = 0;
        if (!c.dopo) {
            EXPECT_THROW(unisciRighe(s.dati, 2024, 1, c.cambiate, c.nuove, [&passi] { ++passi; }), Refused);
            EXPECT_EQ(righe(s.dati), prima);
            continue;
        }
        const Unione unione = unisciRighe(s.dati, 2024, 1, c.cambiate, c.nuove, [&passi] { ++passi; });
        EXPECT_EQ(unione.ultima, c.ultima);
        EXPECT_EQ(righe(s.dati), QLatin1String(c.dopo));
        // The identities handed back are those the new lines were stored under, in their order; the
        // sent line read into handed back the new line of its gain.
        std::vector<qint64> written;
        QSqlQuery q =
            s.dati.exec(QStringLiteral("SELECT identita FROM movimenti WHERE bns > 3 ORDER BY bns"));
        while (q.next())
            written.push_back(q.value(0).toLongLong());
        std::vector<qint64> handed = unione.nuove;
        for (const auto &[bns, identita] : unione.divise)
            handed.insert(handed.begin(), identita);
        EXPECT_EQ(handed, written);
        EXPECT_EQ(passi, int(c.cambiate.size() + c.nuove.size()));
        // The totals stored are those the lines make.
        const std::optional<OrderTotals> stored = totaliOrdine(s.dati, 2024, 1);
        const std::optional<OrderTotals> summed = totalizza(s.dati, 2024, 1, TotalMode::GridChange);
        ASSERT_TRUE(stored && summed);
        EXPECT_EQ(stored->imponibile, summed->imponibile);
        EXPECT_EQ(stored->iva, summed->iva);
    }
}

// A line that went is never changed; what it gained waits as a new line. One rule for every door
// that splits a line: the resume of a cut sending (what went given, the line not yet flagged), the
// append's merge and a quantity merged into a line (the line flagged, what went is what it holds).
TEST_F(OrdersTest, ALineThatWentKeepsWhatWentAndItsGainWaitsOnEveryDoor)
{
    enum class Porta
    {
        Ripresa,
        Unione,
        Quantita
    };
    // Line 1 (2 a piece) as the door finds it: 3 pieces flagged as sent, or for the resume the
    // whole quantity not yet flagged, of which 3 went.
    const auto prepara = [this](Porta porta, double intera, const char *stato) {
        s.dati.exec(QStringLiteral("DELETE FROM movimenti"));
        s.dati.exec(QStringLiteral("DELETE FROM testa"));
        testa(2024, 1);
        const bool ripresa = porta == Porta::Ripresa;
        Line l = riga(1, "PZ", 2, ripresa ? intera : 3, 1, 2 * (ripresa ? intera : 3));
        l.colli = l.quantita;
        l.bflag3 = !ripresa;
        scrivi(l);
        totalizza(s.dati, 2024, 1, TotalMode::GridChange);
        s.dati.exec(QStringLiteral("UPDATE testa SET fl3ts = ?"), {QString::fromLatin1(stato)});
    };
    // The identity handed back of the line that holds what line 1 gained (none: its own).
    const auto varca = [this](Porta porta, double intera) -> std::optional<qint64> {
        Line ora = riga(1, "PZ", 2, intera, 1, 2 * intera);
        ora.colli = intera;
        switch (porta) {
        case Porta::Ripresa: {
            Line andata = ora;
            andata.quantita = andata.colli = 3;
            andata.totrig = Currency::fromDouble(6);
            std::map<qint32, qint64> aggiunte;
            dividiRighe(s.dati, 2024, 1, {{1, andata, ora}}, &aggiunte);
            return aggiunte.count(1) ? std::optional(aggiunte.at(1)) : std::nullopt;
        }
        case Porta::Unione: {
            const Unione unione = unisciRighe(s.dati, 2024, 1, {ora}, {});
            return unione.divise.count(1) ? std::optional(unione.divise.at(1)) : std::nullopt;
        }
        case Porta::Quantita:
            return rewriteQuantity(s.dati, ora);
        }
        return std::nullopt;
    };
    const struct
    {
        const char *caso;
        Porta porta;
        double intera;
        const char *stato;
        const char *dopo; // nothing: refused, the order as it was
    } casi[] = {
        {"ripresa, cresciuta", Porta::Ripresa, 5, "I", "1:3/6/0 2:2/4/0 impon 10"},
        {"ripresa, uguale", Porta::Ripresa, 3, "I", "1:3/6/0 impon 6"},
        {"ripresa, calata: va com'era", Porta::Ripresa, 2, "I", "1:3/6/0 impon 6"},
        {"ripresa, ordine inviato", Porta::Ripresa, 5, "T", nullptr},
        {"unione, cresciuta", Porta::Unione, 5, "I", "1:3/6/1 2:2/4/0 impon 10"},
        {"unione, uguale", Porta::Unione, 3, "I", "1:3/6/1 impon 6"},
        {"unione, calata", Porta::Unione, 2, "I", nullptr},
        {"quantità, cresciuta", Porta::Quantita, 5, "I", "1:3/6/1 2:2/4/0 impon 10"},
        {"quantità, uguale", Porta::Quantita, 3, "I", "1:3/6/1 impon 6"},
        {"quantità, calata", Porta::Quantita, 2, "I", nullptr},
        {"quantità, ordine inviato", Porta::Quantita, 5, "T", nullptr},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        prepara(c.porta, c.intera, c.stato);
        const QString prima = righe(s.dati);
        if (!c.dopo) {
            EXPECT_THROW(varca(c.porta, c.intera), Refused);
            EXPECT_EQ(righe(s.dati), prima);
            continue;
        }
        const std::optional<qint64> holder = varca(c.porta, c.intera);
        EXPECT_EQ(righe(s.dati), QLatin1String(c.dopo));
        // The line that holds the gain is the last one: a new line, or line 1 when it gained nothing.
        const qint64 last =
            s.dati.scalar(QStringLiteral("SELECT identita FROM movimenti ORDER BY bns DESC LIMIT 1"))
                .toLongLong();
        const qint64 first =
            s.dati.scalar(QStringLiteral("SELECT identita FROM movimenti WHERE bns = 1")).toLongLong();
        EXPECT_EQ(holder.value_or(first), last);
        const std::optional<OrderTotals> stored = totaliOrdine(s.dati, 2024, 1);
        const std::optional<OrderTotals> summed = totalizza(s.dati, 2024, 1, TotalMode::GridChange);
        ASSERT_TRUE(stored && summed);
        EXPECT_EQ(stored->imponibile, summed->imponibile);
    }
    // A line already flagged is not rewritten to what a record says went.
    prepara(Porta::Unione, 3, "I");
    Line andata = riga(1, "PZ", 2, 2, 1, 4);
    EXPECT_THROW(dividiRighe(s.dati, 2024, 1, {{1, andata, andata}}), Refused);
    EXPECT_EQ(righe(s.dati), QStringLiteral("1:3/6/1 impon 6"));
}
