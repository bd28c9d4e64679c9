// Start-up work on a database of realistic size (100000 articles, 5000 orders of 30 lines).
#include "database/benchdata.h"
#include "database/offers.h"
#include "database/schemaupgrade.h"
#include "platform/db/database.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

benchdata::Options options;

// Generated once per run into a temporary folder.
const QString &databasePath()
{
    static std::unique_ptr<QTemporaryDir> dir;
    static QString path;
    if (path.isEmpty()) {
        dir = std::make_unique<QTemporaryDir>();
        path = dir->filePath(QStringLiteral("dati.db"));
        QString error;
        if (!benchdata::generate(path, options, &error)) {
            std::fprintf(stderr, "cannot generate %s: %s\n", qPrintable(path), qPrintable(error));
            std::exit(1);
        }
    }
    return path;
}

void BM_SchemaUpgradeUpToDate(benchmark::State &state)
{
    Database db;
    if (!db.open(databasePath())) {
        state.SkipWithError("cannot open");
        return;
    }
    for (auto _ : state) {
        const QStringList run = schemaupgrade::inserisco_nuovi_campi(db);
        if (!run.isEmpty())
            state.SkipWithError("the generated database is not up to date");
    }
}
BENCHMARK(BM_SchemaUpgradeUpToDate)->Unit(benchmark::kMillisecond);

// What the start-up does with the main database: open it and bring its layout up to date.
void BM_OpenAndUpgrade(benchmark::State &state)
{
    for (auto _ : state) {
        Database db;
        if (!db.open(databasePath())) {
            state.SkipWithError("cannot open");
            break;
        }
        schemaupgrade::inserisco_nuovi_campi(db);
    }
}
BENCHMARK(BM_OpenAndUpgrade)->Unit(benchmark::kMillisecond);

// Expiry with the generated expired offers to clear (re-armed outside the timing).
void BM_ControlloArtClearing(benchmark::State &state)
{
    Database db;
    if (!db.open(databasePath())) {
        state.SkipWithError("cannot open");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        benchdata::rearmExpiredOffers(db, options);
        state.ResumeTiming();
        const int cleared = offers::controllo_art(db, options.today);
        if (cleared != benchdata::expiredOfferCount(options))
            state.SkipWithError("unexpected number of cleared offers");
    }
}
BENCHMARK(BM_ControlloArtClearing)->Unit(benchmark::kMillisecond);

// Expiry at an ordinary start, once the ended offers are gone.
void BM_ControlloArtNothingToClear(benchmark::State &state)
{
    Database db;
    if (!db.open(databasePath())) {
        state.SkipWithError("cannot open");
        return;
    }
    offers::controllo_art(db, options.today);
    for (auto _ : state) {
        if (offers::controllo_art(db, options.today) != 0)
            state.SkipWithError("offers left to clear");
    }
}
BENCHMARK(BM_ControlloArtNothingToClear)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    databasePath();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
