// Importing a reading file of 10,000 readings into a new order of a 100,000-article catalogue:
// header, lines and not-found list in one transaction.
#include "bench/benchdata.h"
#include "bench/benchsupport.h"
#include "platform/db/database.h"
#include "platform/files/textfile.h"
#include "terminals/engine/readingimport.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int letture = 10000;

struct Fixture
{
    benchsupport::GeneratedDatabase data{options()};
    QTemporaryDir &dir = data.dir;
    Database db;
    QStringList lines;

    static benchdata::Options options()
    {
        benchdata::Options o;
        o.orders = 100;
        return o;
    }

    Fixture()
    {
        QString error;
        if (!db.open(data.path, &error))
            throw std::runtime_error(error.toStdString());
        // Readings spread over the catalogue's barcodes, one in a hundred unknown.
        QSqlQuery q = db.exec(QStringLiteral("SELECT eanare FROM codean ORDER BY rowid"));
        QStringList barcodes;
        while (q.next())
            barcodes << q.value(0).toString();
        for (int i = 0; i < letture; ++i) {
            const QString code = i % 100 == 99 ? QStringLiteral("9999999999999")
                                               : barcodes.at((qint64(i) * 7919) % barcodes.size());
            lines << QStringLiteral("0001001240320   0") + code +
                         QStringLiteral("%1000").arg(1 + i % 24, 6, 10, QChar(u'0'));
        }
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_ImportReadings(benchmark::State &state)
{
    Fixture &f = fixture();
    const QString reading = f.dir.path() + QStringLiteral("/letture.txt");
    terminals::ImportJob job;
    job.layout = terminals::tracciato(QStringLiteral("Tipo Zado"));
    job.localPath = reading;
    job.shownPath = reading;
    job.order = {2024, 0, QDate(2024, 3, 20), 1, QStringLiteral("NEGOZIO"), QStringLiteral("01")};
    for (auto _ : state) {
        state.PauseTiming();
        textfile::writeLines(reading, f.lines);
        state.ResumeTiming();
        const terminals::ImportOutcome out = terminals::importReadings(f.db, job);
        state.PauseTiming();
        if (!out.done() || out.righe + int(out.notFound.size()) != letture)
            state.SkipWithError("import failed");
        f.db.exec(QStringLiteral("DELETE FROM movimenti WHERE bannoc = ? AND bnumer = ?"),
                  {out.anno, out.numero});
        f.db.exec(QStringLiteral("DELETE FROM testa WHERE anno = ? AND numero = ?"), {out.anno, out.numero});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportReadings)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv);
}
