// The totalling of a large order (30,000 lines on the generated catalogue of 100,000 articles), as
// quick entry's CONFERMA and the editor's opening run it, each beside its SQL floor: the same
// catalogue refresh and sums in plain SQL, with floating-point rounding in place of the exact
// currency rule.
#include "bench/benchdata.h"
#include "bench/benchorder.h"
#include "bench/benchsupport.h"
#include "core/session.h"
#include "orders/editor/ordermodel.h"
#include "orders/lists/ord01logic.h"

#include <benchmark/benchmark.h>
#include <functional>
#include <QSqlQuery>

namespace {

constexpr qint32 anno = 2099;
constexpr int righe = 30000;

struct Ambiente : benchorder::Ambiente
{
    QStringList codici; // articles that quick entry types
};

Ambiente &ambiente()
{
    Ambiente &a = benchsupport::fixture<Ambiente>();
    if (a.apri(anno, righe)) {
        QSqlQuery q =
            a.session->dati.exec(QStringLiteral("SELECT codart FROM articolo ORDER BY random() LIMIT 1000"));
        while (q.next())
            a.codici << q.value(0).toString();
    }
    return a;
}

// The floor: one UPDATE ... FROM on the catalogue (only lines that change), the sums, the header.
std::optional<orders::OrderTotals> totaliSql(Database &db, qint32 numero)
{
    db.exec(QStringLiteral(
                "UPDATE movimenti AS m SET tipoff = a.tipoff, tipart = a.tipart, desgru = a.desgru, "
                "codgru = a.codgru, dessot = a.dessot, des50 = a.desa50, articoli = a.codart, totrig = CASE "
                "m.unitam WHEN 'CT' THEN round(m.prezzo * m.quantita * m.imballo, 2) WHEN 'PZ' THEN "
                "round(m.prezzo * m.quantita, 2) ELSE m.totrig END FROM articolo AS a WHERE m.bnumer = ? "
                "AND m.bannoc = ? AND a.codart = CASE WHEN m.articoli <> 0 THEN m.articoli ELSE (SELECT "
                "codare FROM codean WHERE eanare = m.eanrig LIMIT 1) END AND (m.tipoff IS NOT a.tipoff OR "
                "m.tipart IS NOT a.tipart OR m.desgru IS NOT a.desgru OR m.codgru IS NOT a.codgru OR "
                "m.dessot IS NOT a.dessot OR m.des50 IS NOT a.desa50 OR m.articoli IS NOT a.codart OR "
                "m.totrig IS NOT CASE m.unitam WHEN 'CT' THEN round(m.prezzo * m.quantita * m.imballo, 2) "
                "WHEN 'PZ' THEN round(m.prezzo * m.quantita, 2) ELSE m.totrig END)"),
            {numero, anno});
    const auto sums = db.first(QStringLiteral("SELECT sum(totrig), sum(totrig * iva) / 100, sum(quantita), "
                                              "count(*) FROM movimenti WHERE bnumer = ? AND bannoc = ?"),
                               {numero, anno});
    if (!sums || sums->value(3).toInt() == 0)
        return std::nullopt;
    orders::OrderTotals t;
    t.imponibile = Currency::fromDouble(sums->value(0).toDouble());
    t.iva = Currency::fromDouble(sums->value(1).toDouble());
    t.totale = t.imponibile + t.iva;
    t.quantita = sums->value(2).toDouble();
    t.numeroArticoli = sums->value(3).toInt();
    db.update(QStringLiteral("testa"),
              {{QStringLiteral("totale"), t.totale.roundTo(2).toDouble()},
               {QStringLiteral("impon"), t.imponibile.roundTo(2).toDouble()},
               {QStringLiteral("iva"), t.iva.roundTo(2).toDouble()}},
              QStringLiteral("anno = ? AND numero = ?"), {anno, numero});
    return t;
}

using Totali = std::function<std::optional<orders::OrderTotals>(Session &)>;

const Totali programma = [](Session &s) { return orders::caltot(s); };
const Totali sqlFloor = [](Session &s) { return totaliSql(s.dati, s.numero_ordine); };

// Quick entry's CONFERMA with the editor open: one line written, then the editor's refresh (its
// page of lines from the new line's page, the full totalling).
void conferma(benchmark::State &state, const Totali &totali)
{
    Ambiente &a = ambiente();
    Session &s = *a.session;
    int i = 0;
    for (auto _ : state) {
        const orders::veloce::Voce voce{a.codici.at(i++ % a.codici.size()),
                                        QStringLiteral("2"),
                                        QStringLiteral("CT"),
                                        {},
                                        orders::veloce::Modo::NrRiga};
        const auto esito =
            orders::veloce::carica(s, s.chiave(), voce, orders::veloce::Variante::Ord01, std::nullopt);
        auto rows = orders::readLines(s.dati, orders::LineQuery::fromLine(anno, a.numero, s.prima_riga));
        const auto totals = totali(s);
        if (esito.stato != orders::veloce::Esito::Stato::Scritto || !totals || rows.empty()) {
            state.SkipWithError("the line was not written");
            break;
        }
        benchmark::DoNotOptimize(rows);
    }
}

// Opening the order in the editor: header, every line from the first, the full totalling, the
// header written back. With range 1 every line's catalogue fields are cleared first (outside the
// timing), so that the refresh writes each line, as at the first opening after an import.
void apertura(benchmark::State &state, const Totali &totali)
{
    Ambiente &a = ambiente();
    Session &s = *a.session;
    for (auto _ : state) {
        if (state.range(0)) {
            state.PauseTiming();
            s.dati.exec(QStringLiteral("UPDATE movimenti SET tipoff = NULL, desgru = NULL WHERE bannoc = ?"),
                        {anno});
            state.ResumeTiming();
        }
        s.orderHandOver().makeCurrent(anno, a.numero, QString());
        s.codice_cliente = 1;
        const orders::HeaderView header = orders::caricaTestata(s);
        auto rows = orders::readLines(s.dati, orders::LineQuery::fromLine(anno, a.numero, s.prima_riga));
        const auto totals = totali(s);
        orders::testata(s);
        if (!totals || totals->numeroArticoli < righe || rows.size() < size_t(righe)) {
            state.SkipWithError("the order did not load");
            break;
        }
        benchmark::DoNotOptimize(header);
        benchmark::DoNotOptimize(rows);
    }
}

void BM_Conferma30000Lines(benchmark::State &state)
{
    conferma(state, programma);
}
BENCHMARK(BM_Conferma30000Lines)->Unit(benchmark::kMillisecond);

void BM_Conferma30000LinesSqlFloor(benchmark::State &state)
{
    conferma(state, sqlFloor);
}
BENCHMARK(BM_Conferma30000LinesSqlFloor)->Unit(benchmark::kMillisecond);

void BM_OpenOrder30000Lines(benchmark::State &state)
{
    apertura(state, programma);
}
BENCHMARK(BM_OpenOrder30000Lines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_OpenOrder30000LinesSqlFloor(benchmark::State &state)
{
    apertura(state, sqlFloor);
}
BENCHMARK(BM_OpenOrder30000LinesSqlFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv);
}
