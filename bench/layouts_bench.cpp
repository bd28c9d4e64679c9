// 10,000 readings of each terminal layout that a plain line can feed (fixed positions or separated
// fields; a few need their record's mark in front) through the engine into a new order of a
// catalogue of 100,000 articles ("--articles N" sets its size), beside the floor: the same barcodes looked up
// through the index and the lines inserted over SQLite's C API. Each run is followed at once by its floor, so
// the ratio holds on a busy machine. The readings are spread over the catalogue, one in a hundred unknown,
// one in twenty a 12-digit code held inside a 13-digit barcode (the ladders that look for a code
// inside the barcodes answer it), cut to the layout's code width where it is narrower.
// BM_JoinedDigitsBesideFloor: a line of a LUMA or DOLPHIN record followed by 250,000 or 1,000,000
// digits, imported beside the plain read of its file: the record check tries every place of the
// digits for a second record, in time linear in the line.
#include "bench/benchdata.h"
#include "bench/benchsupport.h"
#include "bench/readingbench.h"
#include "platform/db/database.h"
#include "platform/files/textfile.h"
#include "readings/damage.h"
#include "readings/readings.h"
#include "readings/tracciato.h"
#include "terminals/engine/importprofile.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int letture = 10000;
// The catalogue's size: "--articles N".
int articoli = 100000;

benchdata::Options catalogo()
{
    benchdata::Options o = benchsupport::withOrders(100);
    o.articles = articoli;
    return o;
}

// The mark a layout's records begin with, for those that pass over every other record.
const std::map<QString, QString> &marks()
{
    static const std::map<QString, QString> m = {{QStringLiteral("C8001"), QStringLiteral("R")}};
    return m;
}

// A line of the layout holding the code and the quantity, or nothing when its fields are not
// plain positions or columns.
QString lineOf(const readings::Tracciato &layout, const QString &code, int quantity)
{
    const readings::Field &b = layout.barcode;
    const readings::Field &q = layout.quantity;
    if (b.column > 0 && q.column > 0) {
        const QString name = layout.splitter.name;
        if (!name.startsWith(QStringLiteral("separated by ")))
            return {};
        const QChar separator = name.back();
        QStringList fields(std::max({b.column, q.column, 3}));
        fields[b.column - 1] = code;
        fields[q.column - 1] = QString::number(quantity);
        return fields.join(separator);
    }
    if (b.column > 0 || q.column > 0 || b.width <= 0 || q.width <= 0)
        return {};
    QString text(std::max({40, b.start + b.width, q.start + q.width}) - 1, u' ');
    const QString mark = marks().count(layout.name) ? marks().at(layout.name) : QString();
    text.replace(0, mark.size(), mark);
    text.replace(b.start - 1, b.width, code.left(b.width).leftJustified(b.width));
    text.replace(q.start - 1, q.width, QStringLiteral("%1").arg(quantity, q.width, 10, QLatin1Char('0')));
    return text;
}

struct Fixture : benchsupport::OpenDatabase
{
    QStringList spread; // the barcode each reading stands for
    QStringList codes;

    Fixture() : OpenDatabase(catalogo())
    {
        const QStringList all = barcodes();
        for (int i = 0; i < letture; ++i) {
            spread << benchsupport::spreadBarcode(all, i);
            // The last 12 digits of a barcode, as a 12-digit code (UPC-A) is read: held inside it.
            codes << (i % 20 == 7 ? spread.last().mid(1) : spread.last());
        }
    }
};

// The readings of the layout's lines, and what the floor looks up for each: the barcode it stands for.
struct FedLines
{
    QStringList lines;
    benchsupport::Readings readings;
};

FedLines fedLines(const Fixture &f, const readings::Tracciato &layout)
{
    FedLines fed;
    for (int i = 0; i < letture; ++i) {
        fed.lines << lineOf(layout, f.codes.at(i), 1 + i % 24);
        fed.readings.emplace_back(f.spread.at(i).toUtf8(), double(1 + i % 24));
    }
    return fed;
}

// An import of the lines (its CPU), then its floor, each run; their CPU and ratio.
template <typename Import>
void besideFloor(benchmark::State &state, Fixture &f, const benchsupport::Readings &readings, Import import)
{
    benchsupport::ImportFloor floor(f.db);
    double cpu = 0;
    double floorCpu = 0;
    for (auto _ : state) {
        cpu += import();
        floorCpu += floor.once(state, [&readings] { return readings; });
        floor.drop();
    }
    benchsupport::sideBySide(state, cpu, floorCpu, "ms", 1000);
}

// The layout's import into a new order.
void BM_LayoutBesideFloor(benchmark::State &state, const QString &name)
{
    Fixture &f = benchsupport::fixture<Fixture>();
    const FedLines fed = fedLines(f, *terminals::tracciato(name));
    const QString reading = f.data.dir.path() + QStringLiteral("/letture.txt");
    besideFloor(state, f, fed.readings,
                [&] { return benchsupport::importOnce(state, f.db, reading, name, fed.lines); });
}

// A window's "Aggiunge a Ordine": the readings of the layout it reads added to an order in state "I".
void BM_AppendBesideFloor(benchmark::State &state, const QString &name, const terminals::TargetRule *target)
{
    Fixture &f = benchsupport::fixture<Fixture>();
    const FedLines fed = fedLines(f, *terminals::tracciato(name));
    const QString reading = f.data.dir.path() + QStringLiteral("/letture.txt");
    besideFloor(state, f, fed.readings,
                [&] { return benchsupport::appendOnce(state, f.db, reading, name, *target, fed.lines); });
}

// Every layout a plain line feeds: its first 200 lines must give readings of a code. A layout
// without a ladder leaves the look-ups to its window's own order writer.
QStringList fedLayouts()
{
    QStringList names;
    for (const readings::Tracciato &layout : terminals::tracciato_lettura()) {
        if (layout.ladder.empty())
            continue;
        QStringList sample;
        for (int i = 0; i < 200; ++i)
            sample << lineOf(layout, QStringLiteral("8001234567897"), 1 + i % 24);
        if (sample.front().isEmpty())
            continue;
        const auto readings = readings::readingsOf(layout, sample);
        const auto read = std::count_if(readings.begin(), readings.end(), [](const readings::Reading &r) {
            return r.codeValid && r.quantityValid && r.quantity > 0;
        });
        if (read == 200)
            names << layout.name;
    }
    return names;
}

// The windows' appends, by the layout each reads (the first option's where each option reads its
// own), and the layouts only an append reads.
struct AppendRoads
{
    std::map<QString, const terminals::TargetRule *> byLayout;
    QStringList appendOnly;
};

AppendRoads appendRoads()
{
    AppendRoads roads;
    QStringList options;
    for (const terminals::WindowProfile &w : terminals::importWindowProfiles()) {
        for (const terminals::LayoutOption &o : w.options) {
            options << o.layout;
            if (!w.append)
                continue;
            const QString read = !o.appendLayout.isEmpty()     ? o.appendLayout
                                 : !w.append->layout.isEmpty() ? w.append->layout
                                                               : o.layout;
            roads.byLayout.try_emplace(read, &w.append->target);
        }
    }
    for (const auto &[layout, target] : roads.byLayout)
        if (!options.contains(layout))
            roads.appendOnly << layout;
    return roads;
}

// A record of a layout whose records begin with "2": the code at its place, the quantity where
// the layout reads one.
QString recordOf(const readings::Tracciato &layout, const QString &code, int quantity)
{
    const readings::Field &b = layout.barcode;
    const readings::Field &q = layout.quantity;
    QString text(readings::lastCharacter(layout), u' ');
    text[0] = u'2';
    text.replace(b.start - 1, b.width, code.left(b.width).leftJustified(b.width));
    if (q.ending != readings::Ending::Unread)
        text.replace(q.start - 1, q.width, QStringLiteral("%1").arg(quantity, q.width, 10, QLatin1Char('0')));
    return text;
}

// The floor: the same file read by the text rule, each line's characters passed over once.
bool readPlainly(const QString &path, qsizetype digits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    textfile::TextLines lines(bytes);
    qsizetype seen = 0;
    for (textfile::TextLines::Line line; lines.next(line);) {
        const QString text = line.text();
        seen += std::count_if(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    }
    return seen >= digits;
}

// The import of a file whose last line is a record and range(0) digits, beside its floor: each
// record read, in time linear in the line (the same ratio at every length). The digits hold no
// "2", which would begin a second record; every place of them is tried as one.
void BM_JoinedDigitsBesideFloor(benchmark::State &state, const QString &name)
{
    Fixture &f = benchsupport::fixture<Fixture>();
    const readings::Tracciato &layout = *terminals::tracciato(name);
    const qsizetype digits = state.range(0);
    const QString ten = QStringLiteral("1345678901");
    const QString run = ten.repeated(digits / ten.size());
    const QStringList lines = {recordOf(layout, f.codes.at(0), 3), recordOf(layout, f.codes.at(1), 5),
                               recordOf(layout, f.codes.at(2), 7) + run};
    const QString reading = f.data.dir.path() + QStringLiteral("/letture.txt");
    const terminals::ImportJob job = benchsupport::readingJob(reading, name);
    double cpu = 0;
    double floorCpu = 0;
    for (auto _ : state) {
        textfile::writeLines(reading, lines);
        const double floorStart = benchsupport::threadCpuMicros();
        if (!readPlainly(reading, run.size()))
            state.SkipWithError("the floor did not read the digits");
        const double start = benchsupport::threadCpuMicros();
        const terminals::ImportOutcome out = terminals::importReadings(f.db, job);
        cpu += benchsupport::threadCpuMicros() - start;
        floorCpu += start - floorStart;
        benchsupport::dropOrder(f.db, out.anno, out.numero);
        if (!out.done() || !out.cut.empty() || out.righe + int(out.notFound.size()) != lines.size())
            state.SkipWithError("a record was not read");
    }
    benchsupport::sideBySide(state, cpu, floorCpu, "ms", 1000);
    state.counters["digits"] = double(run.size());
}

} // namespace

int main(int argc, char **argv)
{
    const AppendRoads appends = appendRoads();
    const QStringList fed = fedLayouts();
    for (const QString &name : fed) {
        if (!appends.appendOnly.contains(name))
            benchmark::RegisterBenchmark(("BM_LayoutBesideFloor/" + name.toStdString()).c_str(),
                                         BM_LayoutBesideFloor, name)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
        if (const auto road = appends.byLayout.find(name); road != appends.byLayout.end())
            benchmark::RegisterBenchmark(("BM_AppendBesideFloor/" + name.toStdString()).c_str(),
                                         BM_AppendBesideFloor, name, road->second)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
    }
    for (const char *name : {"LUMA", "DOLPHIN"})
        benchmark::RegisterBenchmark((std::string("BM_JoinedDigitsBesideFloor/") + name).c_str(),
                                     BM_JoinedDigitsBesideFloor, QString::fromLatin1(name))
            ->Arg(250000)
            ->Arg(1000000)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    return benchsupport::run(argc, argv, benchsupport::Platform::Any, {{"--articles", &articoli, 1}});
}
