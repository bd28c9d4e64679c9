// The reading import through every terminal layout, and through the order targets of the
// terminals that have their own: the first byte picks the case, the rest is the reading file. A run
// writes the whole order and deletes the file; or writes it, tells the lines it could not read (or a
// last reading without its line end) and leaves the file as it was; or writes nothing and leaves
// the file as it was.
#include "fuzzsupport.h"
#include "terminals/engine/importprofile.h"

#include "platform/db/database.h"
#include "readings/readings.h"
#include "terminals/engine/readingimport.h"
#include "terminals/engine/sources.h"
#include "terminals/meteor/rules.h"
#include "terminals/telxon/ordine.h"
#include "terminals/telxon/record.h"

#include <QFile>

using namespace terminals;
using namespace readings;

namespace {

// A layout of its own terminal with that terminal's target: an article not found still makes a line.
struct OwnTarget
{
    QString layout;
    const TargetRule &(*target)();
};

const OwnTarget ownTargets[] = {
    {telxon::tracciatoTelxon, telxon::ordineTelxon},
    {QStringLiteral("METEOR"), meteor::nuovoOrdine},
    {QStringLiteral("METEOR 463"), meteor::nuovoOrdine},
};

const Tracciato &layoutNamed(const QString &name)
{
    for (const Tracciato &t : tracciato_lettura())
        if (t.name == name)
            return t;
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 64 * 1024)
        return 0;
    const auto &layouts = tracciato_lettura();
    // The last values of the first byte pick the own targets.
    const std::size_t firstOwn = 256 - std::size(ownTargets);
    const OwnTarget *own = data[0] >= firstOwn ? &ownTargets[data[0] - firstOwn] : nullptr;
    const Tracciato &layout = own ? layoutNamed(own->layout) : layouts.at(data[0] % layouts.size());
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    Database &db = fuzz::database();
    const QString folder = fuzz::scratch() + QStringLiteral("/PDT3100");
    const QString path = folder + QStringLiteral("/dati.txt");
    fuzz::writeFile(path, bytes);

    ImportJob job;
    job.layout = &layout;
    job.target = own ? &own->target() : nullptr;
    job.localPath = path;
    job.order = {2024, 1, QDate(2024, 3, 20), 1, QStringLiteral("NEGOZIO"), QStringLiteral("01")};
    // The readings of the rows the import reads (a line of both encodings is none).
    const std::size_t readings = readingsOf(layout, sources::textFile().read(path, layout, {}).rows).size();
    const ImportOutcome out = importReadings(db, job);

    FUZZ_CHECK(out.status != ImportOutcome::Status::FileMissing);
    const bool kept =
        fuzz::entries(folder) == QStringList{QStringLiteral("dati.txt")} && fuzz::readFile(path) == bytes;
    if (out.done()) {
        FUZZ_CHECK(fuzz::count(db, "testa") == 1);
        FUZZ_CHECK(fuzz::count(db, "movimenti") == out.righe);
        // Lines to type again, or a last reading that may be cut, are told, and the file stays
        // with them; otherwise it is gone.
        const bool told = !out.skippedMessage().isEmpty();
        FUZZ_CHECK(out.fileKept == (out.toRetype || out.unendedLine > 0));
        FUZZ_CHECK(!out.fileKept || (told && kept && !out.fileDeleted));
        FUZZ_CHECK(out.fileKept || (out.fileDeleted && fuzz::entries(folder).isEmpty()));
        // Every line cut is named with its line in the message.
        for (const NotFound &entry : out.cut)
            FUZZ_CHECK(out.skippedMessage().contains(QStringLiteral("Riga %1: ").arg(entry.line)));
        // A reading becomes at most one line or one not-found entry.
        // An own target also makes a line of a reading not found.
        FUZZ_CHECK(own ? std::size_t(out.righe) <= readings && out.notFound.size() <= readings
                       : std::size_t(out.righe) + out.notFound.size() <= readings);
        // Every order line names an article of the catalogue, on the engine's own target.
        FUZZ_CHECK(own || db.scalar(QStringLiteral("SELECT COUNT(*) FROM movimenti WHERE articoli NOT IN "
                                                   "(SELECT codart FROM articolo)"))
                                  .toInt() == 0);
    } else {
        FUZZ_CHECK(fuzz::count(db, "testa") == 0);
        FUZZ_CHECK(fuzz::count(db, "movimenti") == 0);
        FUZZ_CHECK(kept);
        FUZZ_CHECK(!out.reason.contains(QStringLiteral("SELECT")) &&
                   !out.reason.contains(QStringLiteral("INSERT")));
    }
    fuzz::clearOrders(db);
    QFile::remove(path);
    return 0;
}
