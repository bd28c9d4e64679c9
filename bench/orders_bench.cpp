// Opening an order of 500 lines in the editor on the generated catalogue of 100,000 articles:
// the header load, the grid's lines and the full totalling with its catalogue refresh.
#include "bench/benchdata.h"
#include "bench/benchorder.h"
#include "bench/benchsupport.h"
#include "core/session.h"
#include "orders/editor/ordermodel.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <stdexcept>

namespace {

constexpr qint32 anno = 2099;
constexpr int righe = 500;

benchorder::Ambiente &ambiente()
{
    auto &a = benchsupport::fixture<benchorder::Ambiente>();
    a.apri(anno, righe);
    return a;
}

void BM_OpenOrder500Lines(benchmark::State &state)
{
    benchorder::Ambiente &a = ambiente();
    Session &s = *a.session;
    for (auto _ : state) {
        s.orderHandOver().makeCurrent(anno, a.numero, QString());
        s.codice_cliente = 1;
        const orders::HeaderView header = orders::caricaTestata(s);
        auto rows = orders::readLines(s.dati, orders::LineQuery::fromLine(anno, a.numero, s.prima_riga));
        const auto totals = orders::caltot(s);
        orders::testata(s);
        if (!totals || totals->numeroArticoli != righe || rows.size() != size_t(righe)) {
            state.SkipWithError("the order did not load");
            break;
        }
        benchmark::DoNotOptimize(header);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_OpenOrder500Lines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv);
}
