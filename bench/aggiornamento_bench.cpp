// The first start on a database of the previous version, whose orders and lines have no identity
// (neither the column nor its index): the program's main window loaded as at a start, the update
// window showing the work. Of each start: its wall time and CPU (every thread of the process), how
// long the screen stayed dark before the first window painted, the longest time no window painted
// and the longest the update window's bar stood still while it showed. Then the start that follows,
// with nothing to upgrade, and the identities' check alone on the same database.
// `--orders N`: orders of 30 lines (33,334: 1,000,000 lines); `--articles N` (100,000).
#include "app/windowcatalog.h"
#include "bench/benchdata.h"
#include "bench/benchsupport.h"
#include "bench/pitture.h"
#include "core/session.h"
#include "core/startup.h"
#include "core/windownames.h"
#include "database/schema.h"
#include "database/schemaupgrade.h"
#include "platform/db/database.h"
#include "platform/ui/backgroundjob.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <stdexcept>
#include <time.h>

namespace {

int ordini = 33334;
int articoli = 100000;

double cpuProcessoS()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A shop's data folder of the previous version, once per run: the settings and inventory databases,
// and the generated main database made as the previous version left it.
struct Precedente
{
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("dati.db"));

    Precedente()
    {
        if (!schema::createDatabase(dir.filePath(QStringLiteral("client.db")), schema::Kind::Settings) ||
            !schema::createDatabase(dir.filePath(QStringLiteral("datinv.db")), schema::Kind::Inventory))
            throw std::runtime_error("cannot make the settings and inventory databases");
        benchdata::Options o;
        o.orders = ordini;
        o.articles = articoli;
        QString error;
        if (!benchdata::generate(path, o, &error))
            throw std::runtime_error(error.toStdString());
        Database db;
        if (!db.open(path, &error))
            throw std::runtime_error(error.toStdString());
        for (const char *tabella : {"testa", "movimenti"}) {
            db.exec(QStringLiteral("DROP INDEX IF EXISTS %1_senzaIdentita").arg(QLatin1String(tabella)));
            db.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN identita").arg(QLatin1String(tabella)));
        }
        db.exec(QStringLiteral("VACUUM"));
        db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
};

using benchsupport::Pitture;

// A root whose data folder is a copy of the previous version's.
struct Radice
{
    QTemporaryDir root;
    std::unique_ptr<Session> session;

    explicit Radice(const QString &cartella)
    {
        QDir(root.path()).mkpath(QStringLiteral("tarvek"));
        for (const char *file : {"client.db", "datinv.db", "dati.db"})
            if (!QFile::copy(QDir(cartella).filePath(QLatin1String(file)),
                             root.filePath(QStringLiteral("tarvek/") + QLatin1String(file))))
                throw std::runtime_error("cannot copy the databases");
        session = std::make_unique<Session>(root.path(), std::make_unique<ScriptedMessageService>());
        app::registerWindows(*session);
    }
    ~Radice() { session->windows().unloadAll(); }
};

// The main window's load, as at a start, until it has painted.
void avvia(Session &s)
{
    QWidget *main = s.windows().show(win::Main);
    if (!main || !s.dati.isOpen())
        throw std::runtime_error("the main window did not start");
    QApplication::processEvents(QEventLoop::AllEvents, 100);
}

void BM_FirstStartOnThePreviousVersion(benchmark::State &state)
{
    const Precedente &precedente = benchsupport::fixture<Precedente>();
    double wall = 0, cpu = 0, buio = 0, senzaPittura = 0, barraFerma = 0, valori = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Radice r(precedente.dir.path());
        state.ResumeTiming();
        Pitture pitture;
        qApp->installEventFilter(&pitture);
        const double cpu0 = cpuProcessoS();
        avvia(*r.session);
        const qint64 fine = pitture.adesso();
        cpu += cpuProcessoS() - cpu0;
        qApp->removeEventFilter(&pitture);
        state.PauseTiming();
        if (schemaupgrade::identitaDaFare(r.session->dati))
            state.SkipWithError("identities left to give");
        wall += double(fine) / 1000;
        buio = std::max(buio, double(pitture.buio()));
        senzaPittura = std::max(senzaPittura, double(pitture.senzaPittura(fine)));
        barraFerma = std::max(barraFerma, double(pitture.barraFerma()));
        valori += double(pitture.valoriBarra());
        state.ResumeTiming();
    }
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["wall_s"] = wall / n;
    state.counters["cpu_s"] = cpu / n;
    state.counters["dark_ms"] = buio;
    state.counters["no_paint_max_ms"] = senzaPittura;
    state.counters["bar_still_max_ms"] = barraFerma;
    state.counters["bar_values"] = valori / n;
}
BENCHMARK(BM_FirstStartOnThePreviousVersion)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The start that follows, on the upgraded database: nothing to upgrade.
struct Aggiornato
{
    Radice radice;
    explicit Aggiornato(const QString &cartella) : radice(cartella)
    {
        avvia(*radice.session);
        radice.session->windows().unloadAll();
    }
    Aggiornato() : Aggiornato(benchsupport::fixture<Precedente>().dir.path()) {}
};

void BM_NextStart(benchmark::State &state)
{
    Session &s = *benchsupport::fixture<Aggiornato>().radice.session;
    for (auto _ : state) {
        avvia(s);
        state.PauseTiming();
        s.windows().unloadAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NextStart)->Unit(benchmark::kMillisecond);

// What a start spends learning that no order or line lacks an identity.
void BM_IdentityCheckWithNothingToDo(benchmark::State &state)
{
    Session &s = *benchsupport::fixture<Aggiornato>().radice.session;
    avvia(s);
    for (auto _ : state)
        if (schemaupgrade::identitaDaFare(s.dati))
            state.SkipWithError("identities left to give");
    s.windows().unloadAll();
}
BENCHMARK(BM_IdentityCheckWithNothingToDo)->Unit(benchmark::kMicrosecond);

// What a start spends learning that the archive lacks nothing: the identities, and every index the
// base layout names.
void BM_ArchiveCheckWithNothingToDo(benchmark::State &state)
{
    Session &s = *benchsupport::fixture<Aggiornato>().radice.session;
    avvia(s);
    for (auto _ : state)
        if (schemaupgrade::archivioDaAggiornare(s.dati))
            state.SkipWithError("the archive lacks something");
    s.windows().unloadAll();
}
BENCHMARK(BM_ArchiveCheckWithNothingToDo)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv, benchsupport::Platform::Any,
                             {{"--orders", &ordini, 1}, {"--articles", &articoli, 1}});
}
