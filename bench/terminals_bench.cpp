// 10,000 readings of a separator layout (VESSANDI: "code,quantity") through the engine into a new
// order of the 100,000-article catalogue: reading, look-ups, header and lines in one transaction;
// beside it the floor, the same look-ups and inserts over SQLite's C API.
#include "bench/benchdata.h"
#include "bench/benchsupport.h"
#include "bench/readingbench.h"
#include "platform/db/database.h"
#include "platform/files/textfile.h"
#include "terminals/engine/readingimport.h"

#include <benchmark/benchmark.h>
#include <QTemporaryDir>

namespace {

constexpr int letture = 10000;

struct Fixture : benchsupport::OpenDatabase
{
    QStringList lines;
    benchsupport::Readings readings;

    Fixture() : OpenDatabase(benchsupport::withOrders(100))
    {
        const QStringList barcodes = this->barcodes();
        // Readings spread over the catalogue, one in a hundred unknown.
        for (int i = 0; i < letture; ++i) {
            const QString code = benchsupport::spreadBarcode(barcodes, i);
            lines << code + QStringLiteral(",%1").arg(1 + i % 24);
            readings.emplace_back(code.toUtf8(), double(1 + i % 24));
        }
    }
};

void BM_ImportSeparatorLayout(benchmark::State &state)
{
    Fixture &f = benchsupport::fixture<Fixture>();
    benchsupport::measureReadingImport(state, f.db, f.data.dir.path() + QStringLiteral("/prodotti.txt"),
                                       QStringLiteral("VESSANDI"), f.lines);
}
BENCHMARK(BM_ImportSeparatorLayout)->Unit(benchmark::kMillisecond)->Iterations(10);

// The floor: the readings already in memory.
void BM_ImportSeparatorLayoutFloor(benchmark::State &state)
{
    Fixture &f = benchsupport::fixture<Fixture>();
    benchsupport::measureImportFloor(state, f.db, [&f] { return f.readings; });
}
BENCHMARK(BM_ImportSeparatorLayoutFloor)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv);
}
