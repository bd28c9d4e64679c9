#pragma once

// The timed import of a reading file that the import benchmarks share, and its floor.

#include "bench/benchsupport.h"
#include "platform/db/database.h"
#include "platform/files/textfile.h"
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

// Each run writes the lines to the reading file (untimed), imports them by that layout into a new
// order and deletes the order again (untimed): every line a line of the order or not found.
inline void measureReadingImport(benchmark::State &state, Database &db, const QString &reading,
                                 const QString &layout, const QStringList &lines)
{
    terminals::ImportJob job;
    job.layout = terminals::tracciato(layout);
    job.localPath = reading;
    job.shownPath = reading;
    job.order = {2024, 0, QDate(2024, 3, 20), 1, QStringLiteral("NEGOZIO"), QStringLiteral("01")};
    for (auto _ : state) {
        state.PauseTiming();
        textfile::writeLines(reading, lines);
        state.ResumeTiming();
        const terminals::ImportOutcome out = terminals::importReadings(db, job);
        state.PauseTiming();
        if (!out.done() || out.righe + int(out.notFound.size()) != lines.size())
            state.SkipWithError("import failed");
        db.exec(QStringLiteral("DELETE FROM movimenti WHERE bannoc = ? AND bnumer = ?"),
                {out.anno, out.numero});
        db.exec(QStringLiteral("DELETE FROM testa WHERE anno = ? AND numero = ?"), {out.anno, out.numero});
        state.ResumeTiming();
    }
}

// Barcodes read with their quantities.
using Readings = std::vector<std::pair<QByteArray, double>>;

// The floor of an import of readings into a new order: SQLite's C API alone, statements prepared
// once, the look-ups by barcode and the inserts of the header and lines in one transaction. Each
// run takes its readings from `read` (timed: the floor's own reading of its input), and the order
// written is deleted again (untimed).
inline void measureImportFloor(benchmark::State &state, Database &db, const std::function<Readings()> &read)
{
    sqlite3 *h = db.handle();
    benchsupport::CStatements statements(h);
    sqlite3_stmt *byBarcode =
        statements.prepare("SELECT codare FROM codean WHERE eanare = ? ORDER BY eanare, rowid LIMIT 1");
    sqlite3_stmt *article = statements.prepare(
        "SELECT codart, desart, umart, imbart, przart, przoff, ivart, ea1art FROM articolo WHERE codart = ?");
    sqlite3_stmt *maxNumber = statements.prepare("SELECT MAX(numero) FROM testa WHERE anno = ?");
    sqlite3_stmt *header =
        statements.prepare("INSERT INTO testa (anno, numero, dataor, cliente, dsccliente, codsede, "
                           "dscsede, codlis, fl1ts, fl3ts) VALUES (?,?,?,?,?,?,?,?,?,?)");
    sqlite3_stmt *line = statements.prepare(
        "INSERT INTO movimenti (bannoc,bnumer,bns,bdator,articoli,eanrig,descrizione,unitam,imballo,prezzo,"
        "quantita,colli,totrig,iva,desgru,codgru,dessot,des50,tipoff,tipart,desfor,note,bflag1,bflag2,"
        "bflag3,sel) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const char *date = "2024-03-20 00:00:00";
    for (auto _ : state) {
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_bind_int(maxNumber, 1, 2024);
        sqlite3_step(maxNumber);
        const int numero = sqlite3_column_int(maxNumber, 0) + 1;
        sqlite3_reset(maxNumber);
        sqlite3_bind_int(header, 1, 2024);
        sqlite3_bind_int(header, 2, numero);
        sqlite3_bind_text(header, 3, date, -1, SQLITE_STATIC);
        sqlite3_bind_int(header, 4, 1);
        sqlite3_bind_text(header, 5, "NEGOZIO", -1, SQLITE_STATIC);
        sqlite3_bind_int(header, 6, 0);
        sqlite3_bind_text(header, 7, "", -1, SQLITE_STATIC);
        sqlite3_bind_text(header, 8, "01", -1, SQLITE_STATIC);
        sqlite3_bind_null(header, 9);
        sqlite3_bind_text(header, 10, "I", -1, SQLITE_STATIC);
        sqlite3_step(header);
        sqlite3_reset(header);
        int bns = 0;
        int missing = 0;
        const Readings readings = read();
        for (const auto &[code, quantity] : readings) {
            sqlite3_bind_text(byBarcode, 1, code.constData(), int(code.size()), SQLITE_STATIC);
            const bool found = sqlite3_step(byBarcode) == SQLITE_ROW;
            const int codart = found ? sqlite3_column_int(byBarcode, 0) : 0;
            sqlite3_reset(byBarcode);
            if (!found) {
                ++missing;
                continue;
            }
            sqlite3_bind_int(article, 1, codart);
            if (sqlite3_step(article) != SQLITE_ROW) {
                sqlite3_reset(article);
                ++missing;
                continue;
            }
            const double imballo = sqlite3_column_double(article, 3);
            const double prezzo = double(float(sqlite3_column_double(article, 4)));
            int i = 1;
            sqlite3_bind_int(line, i++, 2024);
            sqlite3_bind_int(line, i++, numero);
            sqlite3_bind_int(line, i++, ++bns);
            sqlite3_bind_text(line, i++, date, -1, SQLITE_STATIC);
            sqlite3_bind_int(line, i++, codart);
            sqlite3_bind_text(line, i++, code.constData(), int(code.size()), SQLITE_STATIC);
            sqlite3_bind_value(line, i++, sqlite3_column_value(article, 1));
            sqlite3_bind_value(line, i++, sqlite3_column_value(article, 2));
            sqlite3_bind_double(line, i++, imballo);
            sqlite3_bind_double(line, i++, prezzo);
            sqlite3_bind_double(line, i++, quantity);
            sqlite3_bind_double(line, i++, imballo * quantity);
            sqlite3_bind_double(line, i++, prezzo * imballo * quantity);
            sqlite3_bind_int(line, i++, sqlite3_column_int(article, 6));
            sqlite3_bind_null(line, i++);
            sqlite3_bind_int(line, i++, 0);
            for (int n = 0; n < 6; ++n)
                sqlite3_bind_null(line, i++);
            sqlite3_bind_double(line, i++, 0);
            sqlite3_bind_double(line, i++, 0);
            sqlite3_bind_int(line, i++, 0);
            sqlite3_bind_null(line, i++);
            if (sqlite3_step(line) != SQLITE_DONE)
                state.SkipWithError(sqlite3_errmsg(h));
            sqlite3_reset(line);
            sqlite3_reset(article);
        }
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        if (bns + missing != int(readings.size()))
            state.SkipWithError("floor lost readings");
        db.exec(QStringLiteral("DELETE FROM movimenti WHERE bannoc = 2024 AND bnumer = ?"), {numero});
        db.exec(QStringLiteral("DELETE FROM testa WHERE anno = 2024 AND numero = ?"), {numero});
        state.ResumeTiming();
    }
}
} // namespace benchsupport
