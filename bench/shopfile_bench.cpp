// A shop's C8000 file of 30,000 readings on a catalogue of 1,000,000 articles (1,500,000
// barcodes), timed and weighed beside its floor: the same barcodes looked up through the index and
// the lines inserted over SQLite's C API, run right after each import. One reading in twenty is a
// short code that the ladders look for inside the barcodes (the last digits of the barcode it
// stands for: 4 to 8 of them, as a shop's own codes, or every length from 1 to 12); the cases are a
// new order, "Aggiunge a Ordine", and a new order on a catalogue where one barcode in a hundred
// holds a letter beyond ASCII. Each case opens a connection of its own, as the program after it
// starts: the first import, the next one, and one after a barcode is written. Peak memory is the
// process's resident peak during the run (base_mb: resident before the first import; a case run
// alone with --benchmark_filter weighs as after a start); what an import leaves held is the
// resident memory it added.
#include "bench/benchsupport.h"
#include "bench/readingbench.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "terminals/engine/aggiunge.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <map>
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <string>

namespace {

constexpr int articoli = 1000000;
constexpr int letture = 30000;

// A field of this process's status, in MB.
double statusMb(const std::string &field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stod(line.substr(field.size() + 1)) / 1024;
    return 0;
}

// The resident peak starts again from what is resident now.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Weighed
{
    double cpu = 0;  // microseconds of this thread
    double peak = 0; // MB resident at most
    double held = 0; // MB resident after, beyond what was before
};

template <typename Run> Weighed weigh(Run run)
{
    const double before = statusMb("VmRSS");
    resetPeak();
    Weighed w;
    w.cpu = run();
    w.peak = statusMb("VmHWM");
    w.held = statusMb("VmRSS") - before;
    return w;
}

// One import of every run (the first, the next, the one after a write) and its floor: the CPU
// summed over the runs, the memory at its highest.
struct Stage
{
    Weighed run;
    Weighed floor;

    void add(const Weighed &r, const Weighed &f)
    {
        run.cpu += r.cpu;
        floor.cpu += f.cpu;
        run.peak = std::max(run.peak, r.peak);
        run.held = std::max(run.held, r.held);
        floor.peak = std::max(floor.peak, f.peak);
    }

    void report(benchmark::State &state, const std::string &name) const
    {
        const double runs = double(state.iterations());
        state.counters[name + "_ms"] = run.cpu / runs / 1000;
        state.counters[name + "_floor_ms"] = floor.cpu / runs / 1000;
        state.counters[name + "_ratio"] = floor.cpu > 0 ? run.cpu / floor.cpu : 0;
        state.counters[name + "_peak_mb"] = run.peak;
        state.counters[name + "_held_mb"] = run.held;
        state.counters[name + "_floor_peak_mb"] = floor.peak;
    }
};

// The catalogue, written by the generator in a process of its own so that what writing it took
// stays out of this process's memory, and the barcodes the readings stand for.
struct Catalogue
{
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("dati.db"));
    QStringList barcodes; // of reading i

    Catalogue()
    {
        QProcess generator;
        generator.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_data"),
                        {QStringLiteral("--articles"), QString::number(articoli), QStringLiteral("--orders"),
                         QStringLiteral("100"), path});
        if (!generator.waitForFinished(-1) || generator.exitCode() != 0)
            throw std::runtime_error("bench_data failed: " + generator.readAllStandardError().toStdString());
        Database db;
        QString error;
        if (!db.open(path, &error))
            throw std::runtime_error(error.toStdString());
        // Spread over the catalogue as the other benchmarks spread them (the rows in the order
        // they were written), one in a hundred unknown; only those kept.
        const qint64 count = db.scalar(QStringLiteral("SELECT COUNT(*) FROM codean")).toLongLong();
        std::map<qint64, QString> wanted;
        for (int i = 0; i < letture; ++i)
            wanted.emplace((qint64(i) * 7919) % count, QString());
        Statement rows(db, QStringLiteral("SELECT eanare FROM codean ORDER BY rowid"));
        for (qint64 at = 0; rows.step(); ++at)
            if (const auto it = wanted.find(at); it != wanted.end())
                it->second = rows.text(0);
        for (int i = 0; i < letture; ++i) {
            const QString &barcode = wanted.at((qint64(i) * 7919) % count);
            barcodes << (i % 100 == 99 ? QStringLiteral("9999999999999") : barcode);
        }
    }
};

enum class Road
{
    NewOrder,
    Append
};

struct ShopCase
{
    const char *name;
    Road road;
    int shortest; // the lengths of the short codes
    int longest;
    int beyondAscii; // one barcode in so many holds a letter beyond ASCII (0: none)
};

// The C8000 lines of the file and the barcode the floor looks up for each.
struct ShopFile
{
    QStringList lines;
    benchsupport::Readings readings;
};

ShopFile shopFile(const QStringList &barcodes, const ShopCase &c)
{
    ShopFile file;
    for (int i = 0; i < letture; ++i) {
        const QString &barcode = barcodes.at(i);
        const int length = c.shortest + (i / 20) % (c.longest - c.shortest + 1);
        const QString code = i % 20 == 7 ? barcode.right(length) : barcode;
        file.lines << code + QStringLiteral(",%1").arg(1 + i % 24);
        file.readings.emplace_back(barcode.toUtf8(), double(1 + i % 24));
    }
    return file;
}

// Barcodes of the catalogue with their first character beyond ASCII (as many characters long), and
// back again.
void markBeyondAscii(Database &db, int every, bool beyond)
{
    db.exec(beyond
                ? QStringLiteral("UPDATE codean SET eanare = 'À' || substr(eanare, 2) WHERE rowid % ? = 0")
                : QStringLiteral("UPDATE codean SET eanare = '8' || substr(eanare, 2) WHERE rowid % ? = 0"),
            {every});
}

void BM_ShopFileBesideFloor(benchmark::State &state, const ShopCase &c)
{
    Catalogue &catalogue = benchsupport::fixture<Catalogue>();
    const ShopFile file = shopFile(catalogue.barcodes, c);
    const QString reading = catalogue.dir.filePath(QStringLiteral("dati.txt"));
    double base = 0;
    Stage first;
    Stage again;
    Stage written;
    for (auto _ : state) {
        Database db;
        QString error;
        if (!db.open(catalogue.path, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        if (c.beyondAscii)
            markBeyondAscii(db, c.beyondAscii, true);
        const auto import = [&] {
            return c.road == Road::Append
                       ? benchsupport::appendOnce(state, db, reading, QStringLiteral("C8000 aggiunge"),
                                                  terminals::targets::aggiungeAOrdine(), file.lines)
                       : benchsupport::importOnce(state, db, reading, QStringLiteral("C8000"), file.lines);
        };
        benchsupport::ImportFloor floor(db);
        const auto floorRun = [&] {
            const double cpu = floor.once(state, [&file] { return file.readings; });
            floor.drop();
            return cpu;
        };
        // The import, then its floor.
        const auto measure = [&](Stage &stage) {
            const Weighed run = weigh(import);
            stage.add(run, weigh(floorRun));
        };
        if (first.run.cpu == 0)
            base = statusMb("VmRSS");
        measure(first);
        measure(again);
        db.exec(
            QStringLiteral("INSERT INTO codean (eanare, codare, statoe, flagean) VALUES ('8009990001112', 1, "
                           "'', '')"));
        measure(written);
        db.exec(QStringLiteral("DELETE FROM codean WHERE eanare = '8009990001112'"));
        if (c.beyondAscii)
            markBeyondAscii(db, c.beyondAscii, false);
    }
    state.counters["base_mb"] = base;
    first.report(state, "first");
    again.report(state, "again");
    written.report(state, "written");
}

const ShopCase cases[] = {
    {"short4to8", Road::NewOrder, 4, 8, 0},
    {"every1to12", Road::NewOrder, 1, 12, 0},
    {"append_short4to8", Road::Append, 4, 8, 0},
    {"beyondAscii", Road::NewOrder, 4, 8, 100},
};

} // namespace

int main(int argc, char **argv)
{
    for (const ShopCase &c : cases)
        benchmark::RegisterBenchmark((std::string("BM_ShopFileBesideFloor/") + c.name).c_str(),
                                     BM_ShopFileBesideFloor, c)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    return benchsupport::run(argc, argv);
}
