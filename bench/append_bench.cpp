// "Aggiunge a Ordine" into an order that already holds the barcodes read: C8000 files of 30,000
// readings (28,000 barcodes), 10,000 and 1,000 readings added to the orders made from the same
// files, on a catalogue of 100,000 articles. Beside each: the same file as a new order, and two
// floors of the merge over SQLite's C API, statements prepared once, one transaction each: line
// by line (the order's lines read by barcode, each reading's barcode and article looked up through
// the index, its line updated by key, the header's totals once) and set-based (the readings summed
// into a temporary table, one UPDATE of the order's lines from it over the barcodes and articles,
// the header's totals once). The lower of the two is the floor. Counters: CPU of the append, of
// the new order and of each floor (ms), and the append's ratios to the floor and to the new order.
#include "bench/benchsupport.h"
#include "bench/readingbench.h"
#include "platform/db/database.h"
#include "terminals/engine/aggiunge.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <QHash>
#include <sqlite3.h>

namespace {

struct Catalogue
{
    benchsupport::OpenDatabase data{benchsupport::withOrders(100)};
    QStringList barcodes = data.barcodes();
};

// The readings of the file: `distinct` barcodes spread over the catalogue, one in a hundred
// unknown, read in turn until `readings` are read.
struct AppendFile
{
    QStringList lines;
    benchsupport::Readings readings;
};

AppendFile appendFile(const QStringList &barcodes, int readings, int distinct)
{
    AppendFile file;
    for (int i = 0; i < readings; ++i) {
        const QString barcode = benchsupport::spreadBarcode(barcodes, i % distinct);
        const int quantity = 1 + i % 24;
        file.lines << barcode + QStringLiteral(",%1").arg(quantity);
        file.readings.emplace_back(barcode.toUtf8(), double(quantity));
    }
    return file;
}

// What both floors of the merge end with: the header's totals once, the commit; the CPU since
// `start`, the run refused when it merged nothing.
class FloorEnd
{
public:
    explicit FloorEnd(Database &db) : m_db(db), m_statements(db.handle())
    {
        m_totals = m_statements.prepare("UPDATE testa SET impon = (SELECT TOTAL(totrig) FROM movimenti WHERE "
                                        "bannoc = ?1 AND bnumer = ?2) "
                                        "WHERE anno = ?1 AND numero = ?2");
    }

protected:
    double finish(benchmark::State &state, int numero, double start, int merged)
    {
        sqlite3_bind_int(m_totals, 1, 2024);
        sqlite3_bind_int(m_totals, 2, numero);
        sqlite3_step(m_totals);
        sqlite3_reset(m_totals);
        sqlite3_exec(m_db.handle(), "COMMIT", nullptr, nullptr, nullptr);
        const double cpu = benchsupport::threadCpuMicros() - start;
        if (merged == 0)
            state.SkipWithError("a floor merged nothing");
        return cpu;
    }

    Database &m_db;
    benchsupport::CStatements m_statements;

private:
    sqlite3_stmt *m_totals = nullptr;
};

// The floor of the merge: the lines of the order by barcode, then each reading looked up and its
// line updated by key, the header's totals once, in one transaction.
class MergeFloor : FloorEnd
{
public:
    explicit MergeFloor(Database &db) : FloorEnd(db)
    {
        m_lines = m_statements.prepare("SELECT bns, eanrig FROM movimenti WHERE bannoc = ? AND bnumer = ?");
        m_byBarcode =
            m_statements.prepare("SELECT codare FROM codean WHERE eanare = ? ORDER BY eanare, rowid LIMIT 1");
        m_article = m_statements.prepare("SELECT imbart, przart FROM articolo WHERE codart = ?");
        m_update = m_statements.prepare("UPDATE movimenti SET quantita = quantita + ?, colli = colli + ?, "
                                        "totrig = totrig + ? WHERE bannoc = ? AND bnumer = ? AND bns = ?");
    }

    double once(benchmark::State &state, int numero, const benchsupport::Readings &readings)
    {
        sqlite3 *h = m_db.handle();
        const double start = benchsupport::threadCpuMicros();
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        QHash<QByteArray, int> lineOf;
        sqlite3_bind_int(m_lines, 1, 2024);
        sqlite3_bind_int(m_lines, 2, numero);
        while (sqlite3_step(m_lines) == SQLITE_ROW)
            lineOf.insert(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(m_lines, 1))),
                          sqlite3_column_int(m_lines, 0));
        sqlite3_reset(m_lines);
        int merged = 0;
        for (const auto &[code, quantity] : readings) {
            sqlite3_bind_text(m_byBarcode, 1, code.constData(), int(code.size()), SQLITE_STATIC);
            const bool found = sqlite3_step(m_byBarcode) == SQLITE_ROW;
            const int codart = found ? sqlite3_column_int(m_byBarcode, 0) : 0;
            sqlite3_reset(m_byBarcode);
            const auto line = lineOf.constFind(code);
            if (!found || line == lineOf.cend())
                continue;
            sqlite3_bind_int(m_article, 1, codart);
            if (sqlite3_step(m_article) != SQLITE_ROW) {
                sqlite3_reset(m_article);
                continue;
            }
            const double imballo = sqlite3_column_double(m_article, 0);
            const double prezzo = double(float(sqlite3_column_double(m_article, 1)));
            sqlite3_reset(m_article);
            sqlite3_bind_double(m_update, 1, quantity);
            sqlite3_bind_double(m_update, 2, imballo * quantity);
            sqlite3_bind_double(m_update, 3, prezzo * imballo * quantity);
            sqlite3_bind_int(m_update, 4, 2024);
            sqlite3_bind_int(m_update, 5, numero);
            sqlite3_bind_int(m_update, 6, *line);
            if (sqlite3_step(m_update) != SQLITE_DONE)
                state.SkipWithError(sqlite3_errmsg(h));
            sqlite3_reset(m_update);
            ++merged;
        }
        return finish(state, numero, start, merged);
    }

private:
    sqlite3_stmt *m_lines = nullptr;
    sqlite3_stmt *m_byBarcode = nullptr;
    sqlite3_stmt *m_article = nullptr;
    sqlite3_stmt *m_update = nullptr;
};

// The set-based floor of the merge: the readings summed by barcode into a temporary table, one
// UPDATE of the order's lines from it (each line's barcode, the article of its first row in the
// index), the header's totals once, in one transaction.
class SetFloor : FloorEnd
{
public:
    explicit SetFloor(Database &db) : FloorEnd(db)
    {
        sqlite3_exec(db.handle(),
                     "CREATE TEMP TABLE IF NOT EXISTS floor_letture (ean TEXT PRIMARY KEY, q REAL)", nullptr,
                     nullptr, nullptr);
        m_clear = m_statements.prepare("DELETE FROM temp.floor_letture");
        m_sum = m_statements.prepare("INSERT INTO temp.floor_letture (ean, q) VALUES (?, ?) ON CONFLICT "
                                     "(ean) DO UPDATE SET q = q + excluded.q");
        m_merge = m_statements.prepare(
            "UPDATE movimenti AS m SET quantita = m.quantita + l.q, colli = m.colli + a.imbart * l.q, "
            "totrig = m.totrig + a.przart * a.imbart * l.q FROM temp.floor_letture AS l, articolo AS a "
            "WHERE m.bannoc = ?1 AND m.bnumer = ?2 AND l.ean = m.eanrig AND a.codart = (SELECT codare FROM "
            "codean WHERE eanare = l.ean ORDER BY eanare, rowid LIMIT 1)");
    }

    double once(benchmark::State &state, int numero, const benchsupport::Readings &readings)
    {
        sqlite3 *h = m_db.handle();
        const double start = benchsupport::threadCpuMicros();
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_step(m_clear);
        sqlite3_reset(m_clear);
        for (const auto &[code, quantity] : readings) {
            sqlite3_bind_text(m_sum, 1, code.constData(), int(code.size()), SQLITE_STATIC);
            sqlite3_bind_double(m_sum, 2, quantity);
            sqlite3_step(m_sum);
            sqlite3_reset(m_sum);
        }
        sqlite3_bind_int(m_merge, 1, 2024);
        sqlite3_bind_int(m_merge, 2, numero);
        if (sqlite3_step(m_merge) != SQLITE_DONE)
            state.SkipWithError(sqlite3_errmsg(h));
        sqlite3_reset(m_merge);
        return finish(state, numero, start, sqlite3_changes(h));
    }

private:
    sqlite3_stmt *m_clear = nullptr;
    sqlite3_stmt *m_sum = nullptr;
    sqlite3_stmt *m_merge = nullptr;
};

void BM_AppendIntoItsOrder(benchmark::State &state)
{
    Catalogue &catalogue = benchsupport::fixture<Catalogue>();
    Database &db = catalogue.data.db;
    const AppendFile file = appendFile(catalogue.barcodes, int(state.range(0)), int(state.range(1)));
    const QString reading = catalogue.data.data.dir.filePath(QStringLiteral("dati.txt"));
    MergeFloor floor(db);
    SetFloor setFloor(db);
    double append = 0;
    double made = 0;
    double floorCpu = 0;
    double setFloorCpu = 0;
    int lines = 0;
    for (auto _ : state) {
        // The order made from the file, timed: the same file as a new order.
        terminals::ImportJob job = benchsupport::readingJob(reading, QStringLiteral("C8000"));
        textfile::writeLines(reading, file.lines);
        double start = benchsupport::threadCpuMicros();
        const terminals::ImportOutcome order = terminals::importReadings(db, job);
        made += benchsupport::threadCpuMicros() - start;
        if (!order.done()) {
            state.SkipWithError("the new order failed");
            return;
        }
        lines = order.righe;
        // The same file added to it.
        terminals::ImportJob add = benchsupport::readingJob(reading, QStringLiteral("C8000 aggiunge"));
        add.target = &terminals::targets::aggiungeAOrdine();
        add.order.numero = order.numero;
        textfile::writeLines(reading, file.lines);
        start = benchsupport::threadCpuMicros();
        const terminals::ImportOutcome added = terminals::importReadings(db, add);
        append += benchsupport::threadCpuMicros() - start;
        const int after =
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM movimenti WHERE bannoc = 2024 AND bnumer = ?"),
                      {order.numero})
                .toInt();
        // A reading of no article gives a line of its own (of the article 999999).
        if (!added.done() || after < lines || after > lines + int(added.notFound.size()))
            state.SkipWithError("the append did not merge every reading into its line");
        // The floor merges the readings into the same order again.
        floorCpu += floor.once(state, order.numero, file.readings);
        setFloorCpu += setFloor.once(state, order.numero, file.readings);
        benchsupport::dropOrder(db, 2024, order.numero);
    }
    const double n = double(state.iterations());
    state.counters["order_lines"] = lines;
    state.counters["append_ms"] = append / n / 1000;
    state.counters["new_order_ms"] = made / n / 1000;
    state.counters["line_floor_ms"] = floorCpu / n / 1000;
    state.counters["set_floor_ms"] = setFloorCpu / n / 1000;
    const double lower = std::min(floorCpu, setFloorCpu);
    state.counters["ratio_to_floor"] = lower > 0 ? append / lower : 0;
    state.counters["ratio_to_new_order"] = made > 0 ? append / made : 0;
}

} // namespace

BENCHMARK(BM_AppendIntoItsOrder)
    ->Args({30000, 28000})
    ->Args({10000, 10000})
    ->Args({1000, 1000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv);
}
