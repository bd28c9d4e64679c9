// The imports of files from outside into the database or the documents folder: the first byte
// picks the import, the rest is the file (the offers import: the offers, then after a zero byte
// the participation file). A refused file changes nothing; nothing is written outside its folder.
#include "fuzzsupport.h"

#include "download/documenti.h"
#include "download/importlistino.h"
#include "invoices/importfattura.h"
#include "platform/db/database.h"
#include "platform/files/textfile.h"
#include "promotions/importofferte.h"

#include <QDate>
#include <QDir>
#include <QFile>

namespace {

// The price list import, run on the restored catalogue. A refusal must leave the four tables and
// the file's bytes as they were; an accepted list is held to its own counts.
void listino(const QByteArray &bytes, unsigned variant)
{
    Database &db = fuzz::pristineDatabase();
    const QString folder = fuzz::emptyFolder(QStringLiteral("listino"));
    const QString path = folder + QStringLiteral("/listarvek.txt");
    fuzz::writeFile(path, bytes);
    const auto tables = {"articolo", "codean", "variazioni", "listini"};
    const QString before = fuzz::dump(db, tables);

    download::ImportListinoJob job;
    job.corsa = download::Corsa::Locale;
    job.localPath = path;
    job.shownPath = QStringLiteral("C:\\tarvek\\listarvek.txt");
    // The low bit of the variant picks the list code: first byte 0 gives 01, first byte 4 gives
    // 04.
    job.codiceListino = variant & 1 ? QStringLiteral("04") : QStringLiteral("01");
    const download::ImportListinoOutcome out = download::importaListino(db, job);
    // The file was written just above, so the import has no ground to report it missing.
    FUZZ_CHECK(out.status != download::ImportListinoOutcome::Status::FileMissing);
    if (!out.done()) {
        FUZZ_CHECK(fuzz::dump(db, tables) == before);
        FUZZ_CHECK(!out.fileDeleted && fuzz::readFile(path) == bytes);
        return;
    }
    FUZZ_CHECK(out.nuovi <= out.record);
    FUZZ_CHECK(fuzz::count(db, "articolo") >= out.nuovi);
    // An empty folder passes too, since an accepted import may delete its file; a file of any
    // other name fails.
    for (const QString &name : fuzz::entries(folder))
        FUZZ_CHECK(name == QStringLiteral("listarvek.txt"));
}

void offerte(const QByteArray &bytes, unsigned)
{
    Database &db = fuzz::pristineDatabase();
    const QString folder = fuzz::emptyFolder(QStringLiteral("offerte"));
    // Only the first zero byte splits: later ones stay in the second file. Without one, the
    // participation file is still written, but empty, so both files exist on every run.
    const qsizetype split = bytes.indexOf('\0');
    const QString offerte = folder + QStringLiteral("/voriradura.txt");
    const QString adesioni = folder + QStringLiteral("/darurazavev.txt");
    fuzz::writeFile(offerte, split < 0 ? bytes : bytes.left(split));
    fuzz::writeFile(adesioni, split < 0 ? QByteArray() : bytes.mid(split + 1));
    // Filled in by elabora(): it starts at 0 and must be 25 after an accepted run, so the import
    // has to set it.
    double ricarico = 0;
    const promozioni::EsitoImport esito =
        promozioni::elabora(db, offerte, adesioni, ricarico, QDate(2026, 6, 1));
    FUZZ_CHECK(!esito.fileMancante);
    // The count can be compared with 0 because the database was restored at the start and its seed
    // puts no rows in locmo.
    if (!esito.illeggibile.isEmpty()) {
        // A file that is no text of the distributor's code page changes nothing.
        FUZZ_CHECK(esito.importate == 0 && fuzz::count(db, "locmo") == 0);
        FUZZ_CHECK(fuzz::entries(folder).size() == 2);
        return;
    }
    FUZZ_CHECK(ricarico == 25);
    // Not an equality: a line may be neither imported nor listed as discarded.
    FUZZ_CHECK(esito.importate + int(esito.scartate.size()) <= esito.righe);
    FUZZ_CHECK(fuzz::count(db, "locmo") == esito.importate);
    for (const promozioni::Scarto &s : esito.scartate)
        FUZZ_CHECK(s.riga >= 1 && s.riga <= esito.righe && !s.motivo.isEmpty());
    FUZZ_CHECK(fuzz::entries(folder).size() == 2);
}

// Scans one invoice file, then imports the first invoice found in it. This uses database() without
// restoring it, so rows of earlier inputs may still be there; the counts on fatsorv and variatil
// therefore hold only if each scan and each successful import replaces what was there before.
void fattura(const QByteArray &bytes, unsigned variant)
{
    Database &db = fuzz::database();
    const invoices::Fornitore fornitore =
        variant & 1 ? invoices::Fornitore::Vermot : invoices::Fornitore::Dravonelli;
    const QString folder = fuzz::emptyFolder(QStringLiteral("fatture"));
    const QString nome = QStringLiteral("0000123.txt");
    const QString path = folder + u'/' + nome;
    fuzz::writeFile(path, bytes);
    const invoices::EsitoScansione scansione =
        invoices::scansiona(db, fornitore, path, nome, QDate(2026, 6, 1));
    FUZZ_CHECK(fuzz::count(db, "fatsorv") == int(scansione.fatture.size()));
    // With no invoice found there is nothing to import, and front() below needs at least one.
    if (scansione.fatture.empty())
        return;
    const auto tables = {"variatil"};
    const QString before = fuzz::dump(db, tables);
    invoices::FatturaInMano inMano;
    inMano.fornitore = fornitore;
    inMano.anno = 2024;
    inMano.numero = scansione.fatture.front().numero;
    inMano.data = scansione.fatture.front().data;
    const invoices::EsitoImport esito = invoices::importa(db, path, inMano, QDate(2026, 6, 1));
    if (!esito.ok) {
        FUZZ_CHECK(!esito.errore.isEmpty());
        FUZZ_CHECK(fuzz::dump(db, tables) == before);
    } else {
        FUZZ_CHECK(fuzz::count(db, "variatil") == esito.righe);
    }
    // Reached after a failed import as well as a successful one: neither may alter the invoice
    // file.
    FUZZ_CHECK(fuzz::readFile(path) == bytes);
}

// The low bit of the variant picks between joining the folder's documents and copying the one
// asked for by number. Either way the call must succeed, even on an empty document.
void documenti(const QByteArray &bytes, unsigned variant)
{
    const QString folder = fuzz::emptyFolder(QStringLiteral("documenti"));
    const QString nome = QStringLiteral("0000001ABCD000123.txt");
    fuzz::writeFile(folder + u'/' + nome, bytes);
    const bool unione = variant & 1;
    // The number asked for is the six digits before the extension in nome, and the copy is named
    // after its first seven, 0000001.txt.
    const download::DocumentiOutcome out = unione
                                               ? download::unisciDocumenti(folder)
                                               : download::copieDocumenti(folder, QStringLiteral("000123"));
    FUZZ_CHECK(out.done);
    const QString scritto = unione ? QStringLiteral("fatture.txt") : QStringLiteral("0000001.txt");
    FUZZ_CHECK(out.scritti == QStringList{folder + u'/' + scritto});
    // The source document must be gone: the written file is all that remains in the folder.
    FUZZ_CHECK(fuzz::tree(folder) == QStringList{scritto});
    // Every line at the document's width, whatever encodings the document was joined from.
    for (const QString &riga : textfile::readLines(folder + u'/' + scritto))
        FUZZ_CHECK(riga.size() == download::larghezzaDocumento + (unione ? 10 : 0));
}

// One signature for all the imports, so that they fit in a table; offerte() takes the variant
// without using it.
struct Import
{
    void (*run)(const QByteArray &, unsigned variant);
};

// The position is what the first byte selects, so reordering or adding entries changes which
// import a saved input reaches.
const Import imports[] = {{listino}, {offerte}, {fattura}, {documenti}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One byte is enough: it picks the import, which then gets an empty file.
    if (size < 1 || size > 64 * 1024)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const unsigned n = std::size(imports);
    // The remainder picks the import and the quotient is its variant: with four entries, 6 gives 6
    // % 4 = 2, fattura, with variant 6 / 4 = 1, so Vermot; 7 gives documenti with variant 1, the
    // joining.
    imports[data[0] % n].run(bytes, data[0] / n);
    return 0;
}
