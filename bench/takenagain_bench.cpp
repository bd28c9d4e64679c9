// "Già acquisito" with a shop's archive: a C8000 file of 32,768 readings taken into a new order on
// a catalogue of 100,000 articles, on a database whose table of imported files keeps 100 earlier
// runs of 32,768 readings beside their orders, and the same import on a copy of that database
// without them. Each earlier run is the file with one reading changed, at a place that moves along
// it: every run shares the file's first reading, all but one its first 64 as well, so that every
// run is one the question must rule out, none it may pass over by its first key alone. The file is
// asked about by neither. Each import on one database is followed at once by the same on the other,
// so that their ratio holds on a busy machine: the CPU of both and their ratio, and the CPU of the
// question alone on each, and on the archive for the file with its last reading unended (every run
// then compared key by key), and for a file of one reading cut inside its quantity on a shop that
// upgraded.
#include "bench/benchsupport.h"
#include "bench/readingbench.h"
#include "database/fogliimportati.h"
#include "orders/acquisizioni.h"
#include "platform/db/database.h"
#include "readings/readings.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/takenagain.h"

#include <benchmark/benchmark.h>
#include <QDateTime>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

constexpr int letture = 32768;
constexpr int earlierRuns = 100;
constexpr int firstEarlierOrder = 1000;

struct Fixture
{
    benchsupport::GeneratedDatabase data{benchsupport::withOrders(100)};
    Database none;    // no earlier run kept
    Database archive; // the earlier runs kept
    QString reading = data.dir.filePath(QStringLiteral("dati.txt"));
    QStringList lines;
    // The file's readings, as the import takes them.
    std::vector<readings::Reading> read;
    std::vector<const readings::Reading *> taken;
    std::vector<quint64> keys; // their keys, as the import makes them before it asks

    Fixture()
    {
        const QString archivePath = data.dir.filePath(QStringLiteral("archivio.db"));
        if (!QFile::copy(data.path, archivePath))
            throw std::runtime_error("the database cannot be copied");
        QString error;
        if (!none.open(data.path, &error) || !archive.open(archivePath, &error))
            throw std::runtime_error(error.toStdString());
        QStringList barcodes;
        QSqlQuery q = none.exec(QStringLiteral("SELECT eanare FROM codean ORDER BY rowid"));
        while (q.next())
            barcodes << q.value(0).toString();
        for (int i = 0; i < letture; ++i)
            lines << benchsupport::spreadBarcode(barcodes, i) + QStringLiteral(",%1").arg(1 + i % 24);
        read = readings::readingsOf(*terminals::tracciato(QStringLiteral("C8000")), lines);
        for (const readings::Reading &r : read)
            taken.push_back(&r);
        keys = terminals::readingKeys(taken);
        // The orders of the earlier runs, in both databases.
        for (Database *db : {&none, &archive}) {
            Transaction tx(*db);
            for (int k = 0; k < earlierRuns; ++k)
                db->exec(
                    QStringLiteral("INSERT INTO testa (anno, numero, dataor, cliente, dsccliente, codsede, "
                                   "dscsede, codlis, fl3ts) VALUES (2024, ?, '2024-03-20 00:00:00', 1, "
                                   "'NEGOZIO', 0, '', '01', 'I')"),
                    {firstEarlierOrder + k});
            tx.commit();
        }
        keepEarlierRuns();
    }

    // The file taken once, its run's keys as the import keeps them; each earlier run those keys
    // with one changed, kept beside an order of its own.
    void keepEarlierRuns()
    {
        const terminals::ImportJob job = benchsupport::readingJob(reading, QStringLiteral("C8000"));
        textfile::writeLines(reading, lines);
        const terminals::ImportOutcome out = terminals::importReadings(archive, job);
        if (!out.done())
            throw std::runtime_error("the file cannot be taken");
        const auto row = archive.first(QStringLiteral("SELECT chiavi, nellordine, identita, testi FROM "
                                                      "fogli_importati WHERE anno = ? AND numero = ?"),
                                       {out.anno, out.numero});
        if (!row)
            throw std::runtime_error("the run kept nothing");
        const QByteArray packed = row->value(0).toByteArray();
        const QByteArray bits = row->value(1).toByteArray();
        const QByteArray identities = row->value(2).toByteArray();
        benchsupport::dropOrder(archive, out.anno, out.numero);
        fogliimportati::Acquisizione run{
            fogliimportati::perValore,
            fogliimportati::spacchetta({packed.constData(), size_t(packed.size())}),
            {},
            0};
        for (size_t i = 0; i < run.chiavi.size(); ++i)
            run.nellOrdine.push_back(fogliimportati::nellOrdine({bits.constData(), size_t(bits.size())}, i));
        run.identita = fogliimportati::identitaDi({identities.constData(), size_t(identities.size())});
        run.testi = fogliimportati::testiDi(row->value(3).toByteArray());
        if (run.chiavi != keys || run.testi.size() != taken.size())
            throw std::runtime_error("the run kept other keys than the file's");
        Transaction tx(archive);
        for (int k = 0; k < earlierRuns; ++k) {
            fogliimportati::Acquisizione earlier = run;
            earlier.chiavi[1 + size_t(k) * 331 % (run.chiavi.size() - 1)] ^= 0x5a5a5a5aULL;
            orders::registraAcquisizione(archive, earlier, 2024, firstEarlierOrder + k, reading,
                                         QDateTime::currentDateTime());
        }
        tx.commit();
    }

    // The question alone, as the import asks it of the file's readings (its last one unended when
    // `cut`: every run is then read further than its key of them all): its CPU.
    double questionOnce(benchmark::State &state, Database &db, bool cut = false)
    {
        const double start = benchsupport::threadCpuMicros();
        const QString question = terminals::takenAgainQuestion(db, reading, reading, taken, keys, cut).text;
        const double cpu = benchsupport::threadCpuMicros() - start;
        if (!question.isEmpty())
            state.SkipWithError("the file was asked about");
        return cpu;
    }

    // The question of a file of one reading cut inside its quantity, a Denso record (the quantity
    // zero-filled at 17 to 21) of which only the first zero is written, read as the window's layout
    // reads it, on the archive while it keeps a run an earlier version kept as that road read it:
    // the whole readings the cut one may be the short form of are made (every quantity up to the
    // most an order line carries whose field begins so: ten thousand). Its CPU.
    double cutFirstOnce(benchmark::State &state, Database &db)
    {
        const readings::Tracciato &layout = *terminals::tracciato(QStringLiteral("DENSO"));
        const std::vector<readings::Reading> one = readings::readingsOf(
            layout, QStringList{lines.front().section(u',', 0, 0).leftJustified(16) + QStringLiteral("0")});
        if (one.size() != 1) {
            state.SkipWithError("the cut reading was not read");
            return 0;
        }
        const std::vector<const readings::Reading *> cut{&one.front()};
        const std::vector<quint64> cutKeys = terminals::readingKeys(cut);
        const double start = benchsupport::threadCpuMicros();
        terminals::takenAgainQuestion(db, reading, reading, cut, cutKeys, true,
                                      terminals::QuestionRoad{{}, {{&layout, cut}}, {}, std::nullopt});
        return benchsupport::threadCpuMicros() - start;
    }

    // One import of the file into a new order, which is deleted again: the CPU of the import alone.
    // `otherButton`: as the window's "Crea nuovo Ordine" gives it, which reads the file by the
    // append's layout as well where an earlier version kept a run as that button read it.
    double importOnce(benchmark::State &state, Database &db, bool otherButton = false)
    {
        terminals::ImportJob job = benchsupport::readingJob(reading, QStringLiteral("C8000"));
        if (otherButton)
            job.otherLayout = terminals::tracciato(QStringLiteral("C8000 aggiunge"));
        bool asked = false;
        job.again = [&asked](const QString &, terminals::TakeAgainOffer) {
            asked = true;
            return terminals::TakeAgain::All;
        };
        textfile::writeLines(reading, lines);
        const double start = benchsupport::threadCpuMicros();
        const terminals::ImportOutcome out = terminals::importReadings(db, job);
        const double cpu = benchsupport::threadCpuMicros() - start;
        if (!out.done() || asked)
            state.SkipWithError(asked ? "the file was asked about" : "import failed");
        benchsupport::dropOrder(db, out.anno, out.numero);
        return cpu;
    }
};

void BM_TakenAgainArchiveBesideNone(benchmark::State &state)
{
    Fixture &f = benchsupport::fixture<Fixture>();
    const int kept = f.archive.scalar(QStringLiteral("SELECT COUNT(*) FROM fogli_importati")).toInt();
    if (kept != earlierRuns)
        state.SkipWithError("the earlier runs are not kept");
    double withNone = 0;
    double withArchive = 0;
    double askedNone = 0;
    double askedArchive = 0;
    double askedCut = 0;
    double upgradedPlain = 0;
    double upgradedOther = 0;
    double askedCutFirst = 0;
    for (auto _ : state) {
        withNone += f.importOnce(state, f.none);
        withArchive += f.importOnce(state, f.archive);
        askedNone += f.questionOnce(state, f.none);
        askedArchive += f.questionOnce(state, f.archive);
        askedCut += f.questionOnce(state, f.archive, true);
        // A shop that upgraded: one run an earlier version kept as the road read it, beside an
        // earlier order; the import by a window of two buttons, then by the plain job.
        f.archive.exec(
            QStringLiteral("INSERT INTO fogli_importati (impronta, anno, numero, primo, quante, "
                           "sinistra, intera, inizio, nellordine, chiavi) VALUES ('letture:', 2024, "
                           "?, 1, 1, 0, 1, ?, ?, ?)"),
            {firstEarlierOrder, QByteArray(8, '\1'), QByteArray(1, '\1'), QByteArray(8, '\1')});
        upgradedOther += f.importOnce(state, f.archive, true);
        upgradedPlain += f.importOnce(state, f.archive);
        askedCutFirst += f.cutFirstOnce(state, f.archive);
        f.archive.exec(QStringLiteral("DELETE FROM fogli_importati WHERE impronta = 'letture:'"));
    }
    const double n = double(state.iterations());
    state.counters["none_ms"] = withNone / n / 1000;
    state.counters["archive_ms"] = withArchive / n / 1000;
    state.counters["ratio"] = withNone > 0 ? withArchive / withNone : 0;
    // What of them the question took.
    state.counters["question_none_ms"] = askedNone / n / 1000;
    state.counters["question_archive_ms"] = askedArchive / n / 1000;
    state.counters["question_cut_archive_ms"] = askedCut / n / 1000;
    // What reading the file by the other button's layout too costs a shop that upgraded.
    state.counters["upgraded_ms"] = upgradedOther / n / 1000;
    state.counters["upgraded_ratio"] = upgradedPlain > 0 ? upgradedOther / upgradedPlain : 0;
    // A file of one reading cut inside its quantity, on that archive.
    state.counters["question_cut_first_ms"] = askedCutFirst / n / 1000;
}

BENCHMARK(BM_TakenAgainArchiveBesideNone)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv);
}
