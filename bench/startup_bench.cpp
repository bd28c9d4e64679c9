// Start-up work on a database of realistic size (100000 articles, 5000 orders of 30 lines), each
// beside its floor over SQLite's C API: the tables' columns read, the database opened and read, the
// expired offers cleared by the same statement, the databases opened and the shop read.
#include "bench/benchdata.h"
#include "bench/benchsupport.h"
#include "core/session.h"
#include "core/startup.h"
#include "database/offers.h"
#include "database/schema.h"
#include "database/schemaupgrade.h"
#include "platform/db/database.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

benchdata::Options options;

// Writes made outside the timing go from the write-ahead log into the file now, so that no timed
// run pays for their checkpoint.
void checkpoint(Database &db)
{
    db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

// Runs statements over SQLite's C API, stepping through their rows; false when one fails.
bool plain(sqlite3 *h, const char *sql, const QString &bound = {})
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK)
        return false;
    const QByteArray value = bound.toUtf8();
    if (!bound.isNull())
        sqlite3_bind_text(st, 1, value.constData(), int(value.size()), SQLITE_STATIC);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

// The columns of every table, as an upgrade that finds nothing missing must read them.
bool columns(sqlite3 *h)
{
    sqlite3_stmt *tables = nullptr;
    sqlite3_prepare_v2(h, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &tables, nullptr);
    bool ok = tables != nullptr;
    while (ok && sqlite3_step(tables) == SQLITE_ROW) {
        const QByteArray sql = "PRAGMA table_info(\"" +
                               QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(tables, 0))) +
                               "\")";
        ok = plain(h, sql.constData());
    }
    sqlite3_finalize(tables);
    return ok;
}

sqlite3 *openPlain(const QString &path)
{
    sqlite3 *h = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        return nullptr;
    }
    return h;
}

const char *const clearExpired =
    "UPDATE articolo SET fl1art = 0, przoff = 0, data1 = NULL, data2 = NULL, data1I = "
    "NULL, data2I = NULL, tipoff = ' ', numoff = 0 WHERE numoff <> 0 AND trim(data2I) "
    "<> '' AND data2I < ?";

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

void BM_SchemaUpgradeUpToDateFloor(benchmark::State &state)
{
    sqlite3 *h = openPlain(databasePath());
    for (auto _ : state) {
        if (!h || !columns(h)) {
            state.SkipWithError("cannot read the tables");
            break;
        }
    }
    sqlite3_close(h);
}
BENCHMARK(BM_SchemaUpgradeUpToDateFloor)->Unit(benchmark::kMillisecond);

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

void BM_OpenAndUpgradeFloor(benchmark::State &state)
{
    for (auto _ : state) {
        sqlite3 *h = openPlain(databasePath());
        const bool ok = h && columns(h);
        sqlite3_close(h);
        if (!ok) {
            state.SkipWithError("cannot open");
            break;
        }
    }
}
BENCHMARK(BM_OpenAndUpgradeFloor)->Unit(benchmark::kMillisecond);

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

// The floor of both: the same statement over the C API; range 1 with the expired offers re-armed.
void BM_ControlloArtFloor(benchmark::State &state)
{
    Database db;
    if (!db.open(databasePath())) {
        state.SkipWithError("cannot open");
        return;
    }
    const QString today = options.today.toString(QStringLiteral("yyyy-MM-dd"));
    for (auto _ : state) {
        if (state.range(0)) {
            state.PauseTiming();
            benchdata::rearmExpiredOffers(db, options);
            checkpoint(db);
            state.ResumeTiming();
        }
        if (!plain(db.handle(), clearExpired, today))
            state.SkipWithError("the statement failed");
    }
}
BENCHMARK(BM_ControlloArtFloor)->Arg(1)->Arg(0)->ArgName("expired")->Unit(benchmark::kMillisecond);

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

// Its floor: both databases opened, the printer table rewritten, the main database's tables read,
// the shop record and its site read and the expired offers cleared, over the C API.
void BM_StartupSequenceFloor(benchmark::State &state)
{
    QTemporaryDir root;
    const QString dati = root.filePath(QStringLiteral("dati.db"));
    const QString client = root.filePath(QStringLiteral("client.db"));
    if (!QFile::copy(databasePath(), dati) || !schema::createDatabase(client, schema::Kind::Settings)) {
        state.SkipWithError("cannot make the databases");
        return;
    }
    const QString today = options.today.toString(QStringLiteral("yyyy-MM-dd"));
    Database rearm;
    rearm.open(dati);
    for (auto _ : state) {
        if (state.range(0)) {
            state.PauseTiming();
            benchdata::rearmExpiredOffers(rearm, options);
            checkpoint(rearm);
            state.ResumeTiming();
        }
        sqlite3 *c = openPlain(client);
        sqlite3 *h = openPlain(dati);
        const bool ok =
            c && h &&
            sqlite3_exec(c,
                         "BEGIN; DELETE FROM stampanti; INSERT INTO stampanti (codice, descrizione) "
                         "VALUES (0, 'PDFCreator'); COMMIT",
                         nullptr, nullptr, nullptr) == SQLITE_OK &&
            plain(c, "SELECT * FROM società WHERE codute = 1") && columns(h) &&
            plain(h, "SELECT * FROM clienti WHERE codcliente = 1") &&
            plain(h, "SELECT * FROM sedi WHERE codcliente = 1 AND codsede = 0") &&
            plain(h, clearExpired, today);
        sqlite3_close(h);
        sqlite3_close(c);
        if (!ok) {
            state.SkipWithError("the floor failed");
            break;
        }
    }
}
BENCHMARK(BM_StartupSequenceFloor)->Arg(0)->Arg(1)->ArgName("expired")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv);
}
