// "Aggiunge a Ordine" into an order that already holds the barcodes read: a C8000 file of 30,000
// readings (28,000 barcodes) added to the order made from the same file, and 1,000 readings to
// their 1,000-line order, on a catalogue of 100,000 articles. Beside each: the same file as a new
// order, and the floor of the merge over SQLite's C API (statements prepared once, one transaction:
// the order's lines read by barcode, each reading's barcode and article looked up through the
// index, its line updated by key, the header's totals once). Counters: CPU of the append, of the
// new order and of the floor (ms), and the append's ratios to each.
#include "bench/benchsupport.h"
#include "bench/readingbench.h"
#include "platform/db/database.h"
#include "terminals/engine/aggiunge.h"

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

// The floor of the merge: the lines of the order by barcode, then each reading looked up and its
// line updated by key, the header's totals once, in one transaction.
class MergeFloor
{
public:
    explicit MergeFloor(Database &db) : m_db(db), m_statements(db.handle())
    {
        m_lines = m_statements.prepare("SELECT bns, eanrig FROM movimenti WHERE bannoc = ? AND bnumer = ?");
        m_byBarcode =
            m_statements.prepare("SELECT codare FROM codean WHERE eanare = ? ORDER BY eanare, rowid LIMIT 1");
        m_article = m_statements.prepare("SELECT imbart, przart FROM articolo WHERE codart = ?");
        m_update = m_statements.prepare("UPDATE movimenti SET quantita = quantita + ?, colli = colli + ?, "
                                        "totrig = totrig + ? WHERE bannoc = ? AND bnumer = ? AND bns = ?");
        m_totals = m_statements.prepare("UPDATE testa SET impon = (SELECT TOTAL(totrig) FROM movimenti WHERE "
                                        "bannoc = ?1 AND bnumer = ?2) "
                                        "WHERE anno = ?1 AND numero = ?2");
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
        sqlite3_bind_int(m_totals, 1, 2024);
        sqlite3_bind_int(m_totals, 2, numero);
        sqlite3_step(m_totals);
        sqlite3_reset(m_totals);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        const double cpu = benchsupport::threadCpuMicros() - start;
        if (merged == 0)
            state.SkipWithError("the floor merged nothing");
        return cpu;
    }

private:
    Database &m_db;
    benchsupport::CStatements m_statements;
    sqlite3_stmt *m_lines = nullptr;
    sqlite3_stmt *m_byBarcode = nullptr;
    sqlite3_stmt *m_article = nullptr;
    sqlite3_stmt *m_update = nullptr;
    sqlite3_stmt *m_totals = nullptr;
};

void dropOrder(Database &db, int numero)
{
    db.exec(QStringLiteral("DELETE FROM movimenti WHERE bannoc = 2024 AND bnumer = ?"), {numero});
    db.exec(QStringLiteral("DELETE FROM testa WHERE anno = 2024 AND numero = ?"), {numero});
}

void BM_AppendIntoItsOrder(benchmark::State &state)
{
    Catalogue &catalogue = benchsupport::fixture<Catalogue>();
    Database &db = catalogue.data.db;
    const AppendFile file = appendFile(catalogue.barcodes, int(state.range(0)), int(state.range(1)));
    const QString reading = catalogue.data.data.dir.filePath(QStringLiteral("dati.txt"));
    MergeFloor floor(db);
    double append = 0;
    double made = 0;
    double floorCpu = 0;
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
        dropOrder(db, order.numero);
    }
    const double n = double(state.iterations());
    state.counters["order_lines"] = lines;
    state.counters["append_ms"] = append / n / 1000;
    state.counters["new_order_ms"] = made / n / 1000;
    state.counters["floor_ms"] = floorCpu / n / 1000;
    state.counters["ratio_to_floor"] = floorCpu > 0 ? append / floorCpu : 0;
    state.counters["ratio_to_new_order"] = made > 0 ? append / made : 0;
}

} // namespace

BENCHMARK(BM_AppendIntoItsOrder)
    ->Args({30000, 28000})
    ->Args({1000, 1000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv);
}
