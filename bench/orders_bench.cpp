// Opening an order of 500 lines in the editor on the generated catalogue of 100,000 articles:
// the header load, the grid's lines and the full totalling with its catalogue refresh; beside it
// the floor, the same with the totalling in plain SQL.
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
    benchorder::apertura(state, ambiente(), righe, benchorder::totaliProgramma);
}
BENCHMARK(BM_OpenOrder500Lines)->Arg(0)->Unit(benchmark::kMillisecond);

// The floor: the totalling in plain SQL.
void BM_OpenOrder500LinesSqlFloor(benchmark::State &state)
{
    benchorder::apertura(state, ambiente(), righe, benchorder::totaliFloor);
}
BENCHMARK(BM_OpenOrder500LinesSqlFloor)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv);
}
