// The readings converter: every line gives a record or a listed reason; the file it writes reads
// back through the import as one reading per record.
#include "fuzzsupport.h"
#include "terminals/engine/importprofile.h"

#include "platform/db/database.h"
#include "platform/files/textfile.h"
#include "readings/readings.h"
#include "readings/readingtext.h"
#include "terminals/engine/readingfiles.h"
#include "terminals/engine/readingimport.h"

#include <QFile>

using namespace terminals;
using namespace readings;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString list = fuzz::scratch() + QStringLiteral("/letture.csv");
    const QString folder = fuzz::scratch() + QStringLiteral("/PDT3100");
    const QString out = folder + QStringLiteral("/dati.txt");
    fuzz::writeFile(list, bytes);
    const ReadingText text = readReadingFile(list);
    const QStringList &lines = text.lines;

    QFile::remove(out);
    const Conversion c = convertiLetture(list, out, QDate(2024, 3, 20));
    // A list refused whole (UTF-16, a NUL, a reading after a Ctrl-Z) is refused with its reason,
    // and nothing is written.
    if (text.refusal != ReadingText::Refusal::None) {
        FUZZ_CHECK(!c.ok && !c.error.isEmpty() && !QFile::exists(out));
        return 0;
    }
    FUZZ_CHECK(c.ok);
    // A last line without its end is told exactly when it holds text, and by its number.
    const bool unended = text.lastLineUnended && !lines.isEmpty() && !lines.back().trimmed().isEmpty();
    FUZZ_CHECK((c.unendedLine != 0) == unended);
    FUZZ_CHECK(!unended || c.unendedLine == lines.size());
    // The same of the bytes themselves: a list that ends on a line end has nothing to tell, one
    // that ends on a visible ASCII character (nothing after it) has.
    const char last = bytes.isEmpty() ? '\n' : bytes.back();
    if (last == '\n' || last == '\r')
        FUZZ_CHECK(c.unendedLine == 0);
    if (last > ' ' && last < '\x7f')
        FUZZ_CHECK(c.unendedLine == lines.size());
    int blank = 0;
    for (const QString &line : lines)
        blank += line.trimmed().isEmpty() ? 1 : 0;
    FUZZ_CHECK(c.records + int(c.rejected.size()) + blank == lines.size());
    for (const RejectedLine &r : c.rejected)
        FUZZ_CHECK(!r.reason.isEmpty() && r.line >= 1 && r.line <= lines.size());

    const QStringList records = textfile::readLines(out);
    FUZZ_CHECK(records.size() == c.records);
    const Tracciato &zado = *tracciato(QStringLiteral("Tipo Zado"));
    const std::vector<Reading> readings = readingsOf(zado, records);
    FUZZ_CHECK(int(readings.size()) == c.records);
    int counted = 0;
    for (const Reading &r : readings) {
        // A code of zeros is no code: the import reports it, it never becomes a line.
        FUZZ_CHECK(r.quantity >= 0 && r.quantity <= 999999);
        counted += r.quantity != 0 ? 1 : 0;
    }

    // Read back through the import: each reading with a quantity is a line or a not-found entry.
    Database &db = fuzz::database();
    ImportJob job;
    job.layout = &zado;
    job.localPath = out;
    job.order = {2024, 1, QDate(2024, 3, 20), 1, QStringLiteral("NEGOZIO"), QStringLiteral("01")};
    const ImportOutcome imported = importReadings(db, job);
    if (imported.done()) {
        FUZZ_CHECK(imported.righe + int(imported.notFound.size()) == counted);
        // Deleted, unless put back for lines the clerk must type again.
        FUZZ_CHECK(QFile::exists(out) == imported.fileKept);
        QFile::remove(out);
    } else {
        // A file that yields no line is refused: nothing written, the file kept.
        FUZZ_CHECK(imported.righe == 0);
        FUZZ_CHECK(records.isEmpty() || QFile::exists(out));
        QFile::remove(out);
    }
    fuzz::clearOrders(db);
    return 0;
}
