#pragma once

// What every benchmark of the program shares: the generated main database and the main().

#include "bench/benchdata.h"
#include "bench/toolargs.h"
#include "core/session.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>
#include <QApplication>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <time.h>
#include <vector>

namespace benchsupport {

// Statements of a floor over SQLite's C API, prepared once and finalized with this object.
class CStatements
{
public:
    explicit CStatements(sqlite3 *handle) : m_handle(handle) {}
    ~CStatements()
    {
        for (sqlite3_stmt *st : m_kept)
            sqlite3_finalize(st);
    }
    CStatements(const CStatements &) = delete;
    CStatements &operator=(const CStatements &) = delete;

    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_handle, sql, -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_handle));
        m_kept.push_back(st);
        return st;
    }

private:
    sqlite3 *m_handle;
    std::vector<sqlite3_stmt *> m_kept;
};

// A floor's statement over one line by its key (its marks: year, number, line), run again on the
// line `bns` of the order: whether it stands on its row.
inline bool rigaPerChiave(sqlite3_stmt *q, int anno, int numero, int bns)
{
    sqlite3_reset(q);
    sqlite3_bind_int(q, 1, anno);
    sqlite3_bind_int(q, 2, numero);
    sqlite3_bind_int(q, 3, bns);
    return sqlite3_step(q) == SQLITE_ROW;
}

// A generated main database in a temporary folder that lives as long as this object.
struct GeneratedDatabase
{
    QTemporaryDir dir;
    QString path;

    explicit GeneratedDatabase(const benchdata::Options &options = {})
        : path(dir.filePath(QStringLiteral("dati.db")))
    {
        QString error;
        if (!benchdata::generate(path, options, &error))
            throw std::runtime_error(error.toStdString());
    }
};

// Generator options for a database with so many orders.
inline benchdata::Options withOrders(int orders)
{
    benchdata::Options o;
    o.orders = orders;
    return o;
}

// A generated main database with a connection of its own open on it.
struct OpenDatabase
{
    GeneratedDatabase data;
    Database db;

    explicit OpenDatabase(const benchdata::Options &options = {}) : data(options)
    {
        QString error;
        if (!db.open(data.path, &error))
            throw std::runtime_error(error.toStdString());
    }

    // The catalogue's barcodes in the order they were generated.
    QStringList barcodes()
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT eanare FROM codean ORDER BY rowid"));
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
};

// The barcode of reading i: spread over the catalogue, one in a hundred unknown.
inline QString spreadBarcode(const QStringList &barcodes, int i)
{
    return i % 100 == 99 ? QStringLiteral("9999999999999")
                         : barcodes.at((qint64(i) * 7919) % barcodes.size());
}

// A session on the generated database, its main database open.
inline std::unique_ptr<Session> openSession(const GeneratedDatabase &data)
{
    auto session = std::make_unique<Session>(data.dir.path());
    QString error;
    if (!session->dati.open(data.path, &error))
        throw std::runtime_error(error.toStdString());
    return session;
}

// A generated database and a session on it, both made by the first open().
struct GeneratedSession
{
    std::unique_ptr<GeneratedDatabase> data;
    std::unique_ptr<Session> session;
    benchdata::Options options; // read by the first open()

    // True when this call made them, so that the caller sets them up further.
    bool open()
    {
        if (session)
            return false;
        data = std::make_unique<GeneratedDatabase>(options);
        session = openSession(*data);
        return true;
    }
};

// The CPU this thread has used, in microseconds: for a benchmark that times two paths side by side
// in one loop.
inline double threadCpuMicros()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// The two paths' CPU per iteration and their ratio, as counters of the run.
inline void sideBySide(benchmark::State &state, double cpu, double floorCpu, const char *unit, double scale)
{
    const double n = double(state.iterations());
    if (n <= 0)
        return;
    state.counters[std::string("cpu_") + unit] = cpu / n / scale;
    state.counters[std::string("floor_cpu_") + unit] = floorCpu / n / scale;
    state.counters["ratio"] = floorCpu > 0 ? cpu / floorCpu : 0;
}

// A path and its floor run in turn at each iteration, so that the machine's load weighs on both:
// the CPU of each and their ratio. Each says whether it did its work; `why` is the error otherwise.
template <typename Run, typename Floor>
void besideFloor(benchmark::State &state, Run run, Floor floor, const char *why, const char *unit = "ms",
                 double scale = 1000)
{
    double cpu = 0;
    double floorCpu = 0;
    for (auto _ : state) {
        const double t0 = threadCpuMicros();
        const bool ok = run();
        const double t1 = threadCpuMicros();
        const bool floorOk = floor();
        floorCpu += threadCpuMicros() - t1;
        cpu += t1 - t0;
        if (!ok || !floorOk)
            state.SkipWithError(why);
    }
    sideBySide(state, cpu, floorCpu, unit, scale);
}

// What the benchmarks set up once; destroyed before the application, whose objects (databases,
// windows) they hold.
inline std::vector<std::function<void()>> &teardowns()
{
    static std::vector<std::function<void()>> list;
    return list;
}

template <typename T> T &fixture()
{
    static T *shared = nullptr;
    if (!shared) {
        shared = new T;
        teardowns().push_back([] {
            delete shared;
            shared = nullptr;
        });
    }
    return *shared;
}

inline QByteArray &programName()
{
    static QByteArray name;
    return name;
}

// The benchmark's own options ("[--articles N] "), before Google Benchmark's.
inline QByteArray &ownUsage()
{
    static QByteArray text;
    return text;
}

inline QByteArray usageLine()
{
    return "usage: " + programName() + " " + ownUsage() +
           "[--benchmark_filter=REGEX] [--benchmark_min_time=SECONDS] [...]";
}

// What --help prints: the program's usage, then Google Benchmark's options.
inline void printUsage()
{
    std::printf("%s\n", usageLine().constData());
    benchmark::PrintDefaultHelp();
}

// Takes the benchmark's own "--name N" options out of the command line, setting their values, and
// leaves Google Benchmark's. A wrong or missing value prints the usage and ends with 2.
inline void takeOwnOptions(int &argc, char **argv, std::initializer_list<toolargs::Option> options)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const toolargs::Option *own = nullptr;
        for (const toolargs::Option &o : options)
            if (std::string(argv[i]) == o.name)
                own = &o;
        if (!own) {
            argv[kept++] = argv[i];
            continue;
        }
        bool ok = i + 1 < argc;
        if (ok) {
            *own->value = QString::fromLocal8Bit(argv[++i]).toInt(&ok);
            ok = ok && *own->value >= own->minimum;
        }
        if (!ok) {
            std::fprintf(stderr, "%s: wrong value of %s\n%s\n", programName().constData(), own->name,
                         usageLine().constData());
            std::exit(2);
        }
    }
    argc = kept;
    argv[argc] = nullptr;
}

// The platform a benchmark's figure holds on: any (windows paint offscreen unless the run names
// its platform), or xcb, a desktop's, under Xvfb where there is no display.
enum class Platform
{
    Any,
    Xcb
};

// Runs the registered benchmarks inside a Qt application and says on which platform they paint.
// Offscreen unless the run names its platform (QT_QPA_PLATFORM); a benchmark whose figure holds on
// xcb paints there, and without a display it asks for Xvfb and ends with 2. "--help" prints the
// usage and ends with 0, an unknown argument ends with the usage and 2, before any benchmark has
// made anything. `own` are the benchmark's own whole-number options, read and taken out first.
inline int run(int argc, char **argv, Platform figure = Platform::Any,
               std::initializer_list<toolargs::Option> own = {})
{
    programName() = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName().toLocal8Bit();
    for (const toolargs::Option &o : own)
        ownUsage() += "[" + QByteArray(o.name) + " N] ";
    takeOwnOptions(argc, argv, own);
    // --help and an option it does not know are answered before any display is looked for.
    bool answerOnly = false;
    for (int i = 1; i < argc; ++i)
        answerOnly = answerOnly || std::string(argv[i]).rfind("--benchmark_", 0) != 0;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        if (figure == Platform::Any || answerOnly) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        } else if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            std::fprintf(
                stderr,
                "%s: its figure holds on xcb, as a desktop paints; without a display run it under "
                "Xvfb:\n  xvfb-run -a env QT_QPA_PLATFORM=xcb %s [...]\n(QT_QPA_PLATFORM=offscreen runs "
                "it offscreen, where its figure does not hold)\n",
                programName().constData(), argv[0]);
            return 2;
        } else {
            qputenv("QT_QPA_PLATFORM", "xcb");
        }
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv, &printUsage);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        std::fprintf(stderr, "%s (--help lists them)\n", usageLine().constData());
        return 2;
    }
    const std::string platform = QGuiApplication::platformName().toStdString();
    const bool figureHolds = figure == Platform::Any || platform == "xcb";
    benchmark::AddCustomContext("platform", figureHolds ? platform : platform + " (the figure holds on xcb)");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto it = teardowns().rbegin(); it != teardowns().rend(); ++it)
        (*it)();
    teardowns().clear();
    return 0;
}

} // namespace benchsupport
