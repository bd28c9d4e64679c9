#pragma once

// The timed import of a reading file that the terminal benchmarks share.

#include "platform/db/database.h"
#include "platform/files/textfile.h"
#include "terminals/engine/readingimport.h"

#include <benchmark/benchmark.h>
#include <QDate>
#include <QStringList>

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

} // namespace benchsupport
