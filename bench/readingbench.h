#pragma once

// The timed import of a reading file that the import benchmarks share, and its floor.

#include "bench/benchsupport.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "platform/files/textfile.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/readingimport.h"

#include <benchmark/benchmark.h>
#include <functional>
#include <QByteArray>
#include <QDate>
#include <QStringList>
#include <sqlite3.h>
#include <stdexcept>
#include <utility>
#include <vector>

namespace benchsupport {

// Deletes a benchmark's order (untimed) as the store deletes one: its lines, its header and the
// digests of the files read into it. A bare DELETE of the rows would leave the digests behind,
// which the next import of a file reads (and, when the order's number comes back, compares with
// its readings) as if an order still held them: a cost the runs would add up, that no shop has.
inline void dropOrder(Database &db, int anno, int numero)
{
    orders::cancellaIntervallo(db, {anno, numero, numero});
}

inline terminals::ImportJob readingJob(const QString &reading, const QString &layout)
{
    terminals::ImportJob job;
    job.layout = terminals::tracciato(layout);
    job.localPath = reading;
    job.shownPath = reading;
    job.order = {2024, 0, QDate(2024, 3, 20), 1, QStringLiteral("NEGOZIO"), QStringLiteral("01")};
    // Each run takes the same file again, as the clerk who says so.
    job.again = [](const QString &, terminals::TakeAgainOffer) { return terminals::TakeAgain::All; };
    return job;
}

// One import of the lines, written to the reading file, by that layout into a new order, which is
// deleted again: the CPU of the import alone (microseconds of this thread). Every line a line of
// the order or not found.
inline double importOnce(benchmark::State &state, Database &db, const QString &reading, const QString &layout,
                         const QStringList &lines)
{
    const terminals::ImportJob job = readingJob(reading, layout);
    textfile::writeLines(reading, lines);
    const double start = threadCpuMicros();
    const terminals::ImportOutcome out = terminals::importReadings(db, job);
    const double cpu = threadCpuMicros() - start;
    if (!out.done() || out.righe + int(out.notFound.size()) != lines.size())
        state.SkipWithError("import failed");
    dropOrder(db, out.anno, out.numero);
    return cpu;
}

// One "Aggiunge a Ordine" of the lines, written to the reading file, by that layout and target to an
// order in state "I" made for it, which is deleted again (both untimed): the CPU of the import alone
// (microseconds of this thread). Every line added to the order or listed.
inline double appendOnce(benchmark::State &state, Database &db, const QString &reading, const QString &layout,
                         const terminals::TargetRule &target, const QStringList &lines)
{
    terminals::ImportJob job = readingJob(reading, layout);
    job.target = &target;
    job.order.numero =
        db.scalar(QStringLiteral("SELECT COALESCE(MAX(numero), 0) + 1 FROM testa WHERE anno = ?"),
                  {job.order.anno})
            .toInt();
    db.exec(QStringLiteral("INSERT INTO testa (anno, numero, dataor, cliente, dsccliente, codsede, dscsede, "
                           "codlis, fl3ts) VALUES (?, ?, '2024-03-20 00:00:00', 1, 'NEGOZIO', 0, '', '01', "
                           "'I')"),
            {job.order.anno, job.order.numero});
    textfile::writeLines(reading, lines);
    const double start = threadCpuMicros();
    const terminals::ImportOutcome out = terminals::importReadings(db, job);
    const double cpu = threadCpuMicros() - start;
    const int added =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM movimenti WHERE bannoc = ? AND bnumer = ?"),
                  {job.order.anno, job.order.numero})
            .toInt();
    if (!out.done() || added == 0 || added > lines.size())
        state.SkipWithError("append failed");
    dropOrder(db, job.order.anno, job.order.numero);
    return cpu;
}

// Each run writes the lines to the reading file (untimed), imports them by that layout into a new
// order and deletes the order again (untimed): every line a line of the order or not found.
inline void measureReadingImport(benchmark::State &state, Database &db, const QString &reading,
                                 const QString &layout, const QStringList &lines)
{
    const terminals::ImportJob job = readingJob(reading, layout);
    for (auto _ : state) {
        state.PauseTiming();
        textfile::writeLines(reading, lines);
        state.ResumeTiming();
        const terminals::ImportOutcome out = terminals::importReadings(db, job);
        state.PauseTiming();
        if (!out.done() || out.righe + int(out.notFound.size()) != lines.size())
            state.SkipWithError("import failed");
        dropOrder(db, out.anno, out.numero);
        state.ResumeTiming();
    }
}

// Barcodes read with their quantities.
using Readings = std::vector<std::pair<QByteArray, double>>;

// The floor of an import of readings into a new order: SQLite's C API alone, statements prepared
// once, the look-ups by barcode and the inserts of the header and lines in one transaction. Each
// run takes its readings from `read` (timed: the floor's own reading of its input), and the order
// written is deleted again (untimed).
class ImportFloor
{
public:
    explicit ImportFloor(Database &db) : m_db(db), m_statements(db.handle())
    {
        m_byBarcode =
            m_statements.prepare("SELECT codare FROM codean WHERE eanare = ? ORDER BY eanare, rowid LIMIT 1");
        m_article =
            m_statements.prepare("SELECT codart, desart, umart, imbart, przart, przoff, ivart, ea1art "
                                 "FROM articolo WHERE codart = ?");
        m_maxNumber = m_statements.prepare("SELECT MAX(numero) FROM testa WHERE anno = ?");
        m_header =
            m_statements.prepare("INSERT INTO testa (anno, numero, dataor, cliente, dsccliente, codsede, "
                                 "dscsede, codlis, fl1ts, fl3ts) VALUES (?,?,?,?,?,?,?,?,?,?)");
        m_line = m_statements.prepare(
            "INSERT INTO movimenti "
            "(bannoc,bnumer,bns,bdator,articoli,eanrig,descrizione,unitam,imballo,prezzo,"
            "quantita,colli,totrig,iva,desgru,codgru,dessot,des50,tipoff,tipart,desfor,note,bflag1,bflag2,"
            "bflag3,sel) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    }

    // One run: the CPU it took (microseconds of this thread); the order stays until drop().
    double once(benchmark::State &state, const std::function<Readings()> &read)
    {
        sqlite3 *h = m_db.handle();
        const char *date = "2024-03-20 00:00:00";
        const double start = threadCpuMicros();
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_bind_int(m_maxNumber, 1, 2024);
        sqlite3_step(m_maxNumber);
        const int numero = sqlite3_column_int(m_maxNumber, 0) + 1;
        sqlite3_reset(m_maxNumber);
        sqlite3_bind_int(m_header, 1, 2024);
        sqlite3_bind_int(m_header, 2, numero);
        sqlite3_bind_text(m_header, 3, date, -1, SQLITE_STATIC);
        sqlite3_bind_int(m_header, 4, 1);
        sqlite3_bind_text(m_header, 5, "NEGOZIO", -1, SQLITE_STATIC);
        sqlite3_bind_int(m_header, 6, 0);
        sqlite3_bind_text(m_header, 7, "", -1, SQLITE_STATIC);
        sqlite3_bind_text(m_header, 8, "01", -1, SQLITE_STATIC);
        sqlite3_bind_null(m_header, 9);
        sqlite3_bind_text(m_header, 10, "I", -1, SQLITE_STATIC);
        sqlite3_step(m_header);
        sqlite3_reset(m_header);
        int bns = 0;
        int missing = 0;
        const Readings readings = read();
        for (const auto &[code, quantity] : readings) {
            sqlite3_bind_text(m_byBarcode, 1, code.constData(), int(code.size()), SQLITE_STATIC);
            const bool found = sqlite3_step(m_byBarcode) == SQLITE_ROW;
            const int codart = found ? sqlite3_column_int(m_byBarcode, 0) : 0;
            sqlite3_reset(m_byBarcode);
            if (!found) {
                ++missing;
                continue;
            }
            sqlite3_bind_int(m_article, 1, codart);
            if (sqlite3_step(m_article) != SQLITE_ROW) {
                sqlite3_reset(m_article);
                ++missing;
                continue;
            }
            const double imballo = sqlite3_column_double(m_article, 3);
            const double prezzo = double(float(sqlite3_column_double(m_article, 4)));
            int i = 1;
            sqlite3_bind_int(m_line, i++, 2024);
            sqlite3_bind_int(m_line, i++, numero);
            sqlite3_bind_int(m_line, i++, ++bns);
            sqlite3_bind_text(m_line, i++, date, -1, SQLITE_STATIC);
            sqlite3_bind_int(m_line, i++, codart);
            sqlite3_bind_text(m_line, i++, code.constData(), int(code.size()), SQLITE_STATIC);
            sqlite3_bind_value(m_line, i++, sqlite3_column_value(m_article, 1));
            sqlite3_bind_value(m_line, i++, sqlite3_column_value(m_article, 2));
            sqlite3_bind_double(m_line, i++, imballo);
            sqlite3_bind_double(m_line, i++, prezzo);
            sqlite3_bind_double(m_line, i++, quantity);
            sqlite3_bind_double(m_line, i++, imballo * quantity);
            sqlite3_bind_double(m_line, i++, prezzo * imballo * quantity);
            sqlite3_bind_int(m_line, i++, sqlite3_column_int(m_article, 6));
            sqlite3_bind_null(m_line, i++);
            sqlite3_bind_int(m_line, i++, 0);
            for (int n = 0; n < 6; ++n)
                sqlite3_bind_null(m_line, i++);
            sqlite3_bind_double(m_line, i++, 0);
            sqlite3_bind_double(m_line, i++, 0);
            sqlite3_bind_int(m_line, i++, 0);
            sqlite3_bind_null(m_line, i++);
            if (sqlite3_step(m_line) != SQLITE_DONE)
                state.SkipWithError(sqlite3_errmsg(h));
            sqlite3_reset(m_line);
            sqlite3_reset(m_article);
        }
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        const double cpu = threadCpuMicros() - start;
        if (bns + missing != int(readings.size()))
            state.SkipWithError("floor lost readings");
        m_numero = numero;
        return cpu;
    }

    // Deletes the order of the last run.
    void drop() { dropOrder(m_db, 2024, m_numero); }

private:
    Database &m_db;
    CStatements m_statements;
    sqlite3_stmt *m_byBarcode = nullptr;
    sqlite3_stmt *m_article = nullptr;
    sqlite3_stmt *m_maxNumber = nullptr;
    sqlite3_stmt *m_header = nullptr;
    sqlite3_stmt *m_line = nullptr;
    int m_numero = 0;
};

inline void measureImportFloor(benchmark::State &state, Database &db, const std::function<Readings()> &read)
{
    ImportFloor floor(db);
    for (auto _ : state) {
        floor.once(state, read);
        state.PauseTiming();
        floor.drop();
        state.ResumeTiming();
    }
}
} // namespace benchsupport
