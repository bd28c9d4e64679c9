// Importing a reading file of 10,000 readings into a new order of a 100,000-article catalogue:
// header, lines and not-found list in one transaction; beside it the floor, a plain loop over
// SQLite's C API doing the same look-ups and inserts in the same run, and the catalogue's
// look-ups by barcode and by code.
#include "bench/benchdata.h"
#include "bench/benchsupport.h"
#include "bench/readingbench.h"
#include "database/catalogue.h"
#include "platform/db/database.h"
#include "platform/files/textfile.h"
#include "terminals/engine/readingimport.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int letture = 10000;

struct Fixture : benchsupport::OpenDatabase
{
    QTemporaryDir &dir = data.dir;
    QStringList lines;
    // The same readings as the floor gets them: barcode and quantity.
    benchsupport::Readings readings;
    QStringList codes; // article codes of the barcodes read

    Fixture() : OpenDatabase(benchsupport::withOrders(100))
    {
        // Readings spread over the catalogue's barcodes, one in a hundred unknown.
        const QStringList barcodes = this->barcodes();
        for (int i = 0; i < letture; ++i) {
            const QString code = benchsupport::spreadBarcode(barcodes, i);
            lines << QStringLiteral("0001001240320   0") + code +
                         QStringLiteral("%1000").arg(1 + i % 24, 6, 10, QChar(u'0'));
            readings.emplace_back(code.toUtf8(), double(1 + i % 24));
        }
        // The articles of the same barcodes, so both look-ups visit the same rows.
        for (size_t i = 0; i < 4096; ++i) {
            const QVariant code = db.scalar(QStringLiteral("SELECT codare FROM codean WHERE eanare = ?"),
                                            {QString::fromLatin1(readings[i].first)});
            if (code.isValid())
                codes << code.toString();
        }
    }
};

Fixture &fixture()
{
    Fixture &f = benchsupport::fixture<Fixture>();
    return f;
}

void BM_ImportReadings(benchmark::State &state)
{
    Fixture &f = fixture();
    benchsupport::measureReadingImport(state, f.db, f.dir.path() + QStringLiteral("/letture.txt"),
                                       QStringLiteral("Tipo Zado"), f.lines);
}
BENCHMARK(BM_ImportReadings)->Unit(benchmark::kMillisecond)->Iterations(10);

// The floor: SQLite's C API alone, statements prepared once, the readings already in memory.
void BM_ImportFloorCApi(benchmark::State &state)
{
    Fixture &f = fixture();
    benchsupport::measureImportFloor(state, f.db, [&f] { return f.readings; });
}
BENCHMARK(BM_ImportFloorCApi)->Unit(benchmark::kMillisecond)->Iterations(10);

// A barcode look-up costs what one by code costs.
void lookUps(benchmark::State &state, bool byBarcode)
{
    Fixture &f = fixture();
    catalogo::Catalogo catalogue(f.db);
    qsizetype i = 0;
    for (auto _ : state) {
        if (byBarcode) {
            const auto &code = f.readings[size_t(i++) % 4096].first;
            benchmark::DoNotOptimize(catalogue.articoloDelBarcode(QString::fromLatin1(code)));
        } else {
            benchmark::DoNotOptimize(catalogue.articolo(f.codes.at(i++ % f.codes.size()).toInt()));
        }
    }
}

void BM_LookUpByBarcode(benchmark::State &state)
{
    lookUps(state, true);
}
BENCHMARK(BM_LookUpByBarcode)->Unit(benchmark::kMicrosecond);

void BM_LookUpByCode(benchmark::State &state)
{
    lookUps(state, false);
}
BENCHMARK(BM_LookUpByCode)->Unit(benchmark::kMicrosecond);

// The record-set seek on a named index, by barcode and by code.
void BM_SeekByBarcode(benchmark::State &state)
{
    Fixture &f = fixture();
    qsizetype i = 0;
    for (auto _ : state) {
        const auto &code = f.readings[size_t(i++) % 4096].first;
        benchmark::DoNotOptimize(
            f.db.seek(QStringLiteral("codean"), QStringLiteral("keyean"), {QString::fromLatin1(code)}));
    }
}
BENCHMARK(BM_SeekByBarcode)->Unit(benchmark::kMicrosecond);

void BM_SeekByCode(benchmark::State &state)
{
    Fixture &f = fixture();
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.db.seek(QStringLiteral("articolo"), QStringLiteral("primary"),
                                           {f.codes.at(i++ % f.codes.size()).toInt()}));
}
BENCHMARK(BM_SeekByCode)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv);
}
