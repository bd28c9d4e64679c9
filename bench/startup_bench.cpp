// Start-up work on a database of realistic size (100000 articles, 5000 orders of 30 lines).
#include "bench/benchdata.h"
#include "bench/benchsupport.h"
#include "core/session.h"
#include "core/startup.h"
#include "database/offers.h"
#include "database/schemaupgrade.h"
#include "platform/db/database.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

benchdata::Options options;

// Writes made outside the timing go from the write-ahead log into the file now, so that no timed
// run pays for their checkpoint.
void checkpoint(Database &db)
{
    db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

// Generated once per run into a temporary folder.
const QString &databasePath()
{
    static const benchsupport::GeneratedDatabase data(options);
    return data.path;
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
        checkpoint(db);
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
    checkpoint(db);
    for (auto _ : state) {
        if (offers::controllo_art(db, options.today) != 0)
            state.SkipWithError("offers left to clear");
    }
}
BENCHMARK(BM_ControlloArtNothingToClear)->Unit(benchmark::kMillisecond);

// The whole start-up sequence of the main window (settings and printers, paths, upgrade, shop
// record, site, expiry) on a root whose data folder holds the generated database.
void BM_StartupSequence(benchmark::State &state)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("tarvek"));
    if (!QFile::copy(databasePath(), root.filePath(QStringLiteral("tarvek/dati.db")))) {
        state.SkipWithError("cannot copy the database");
        return;
    }
    Session session(root.path(), std::make_unique<ScriptedMessageService>(),
                    std::make_unique<FixedPrinterList>(QStringList{QStringLiteral("PDFCreator")},
                                                       QStringLiteral("PDFCreator")));
    session.setClock([] { return QDateTime(options.today, QTime(9, 0)); });
    MainWindowState first;
    if (!startup::run(session, first)) {
        state.SkipWithError("the start-up stopped");
        return;
    }
    const bool withExpired = state.range(0) != 0;
    checkpoint(session.dati);
    for (auto _ : state) {
        if (withExpired) {
            state.PauseTiming();
            benchdata::rearmExpiredOffers(session.dati, options);
            checkpoint(session.dati);
            state.ResumeTiming();
        }
        MainWindowState mainState;
        if (!startup::run(session, mainState))
            state.SkipWithError("the start-up stopped");
    }
}
BENCHMARK(BM_StartupSequence)->Arg(0)->Arg(1)->ArgName("expired")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv);
}
