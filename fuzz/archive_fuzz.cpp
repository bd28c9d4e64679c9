// Archive extraction: the first byte picks the name (.zip or .rar) and the road (straight into a
// folder, or staged and then put in place). A refused archive writes nothing; an accepted one
// writes only below its folder.
#include "fuzzsupport.h"

#include "download/estrazione.h"
#include "platform/archive/extract.h"

#include <QDir>
#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 256 * 1024)
        return 0;
    const bool rar = data[0] & 1;
    const bool staged = data[0] & 2;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString root = fuzz::emptyFolder(QStringLiteral("archive"));
    // Working here, what lands in the working directory is seen below as outside the folder.
    QDir::setCurrent(root);
    const QString archive = root + (rar ? QStringLiteral("/listino.rar") : QStringLiteral("/listino.zip"));
    fuzz::writeFile(archive, bytes);
    const QString folder = root + QStringLiteral("/dati");
    QDir().mkpath(folder);
    const QByteArray kept = "vecchio";
    fuzz::writeFile(folder + QStringLiteral("/listarvek.txt"), kept);
    // The library's words go to the error log, which is there before: it only grows.
    const QString log = root + QStringLiteral("/errori.log");
    fuzz::writeFile(log, QByteArray());
    const QStringList before = fuzz::tree(root);
    QString error;

    if (!staged) {
        QStringList extracted;
        const bool done = archive_extract::extract(archive, folder, &error, &extracted);
        // An entry that would land outside refuses the archive before anything is written; a
        // damaged one may leave files in the folder, which is why the download stages it.
        if (!done && error.contains(QStringLiteral(" rifiutato: "))) {
            FUZZ_CHECK(fuzz::tree(root) == before);
            FUZZ_CHECK(fuzz::readFile(folder + QStringLiteral("/listarvek.txt")) == kept);
        }
        FUZZ_CHECK(done || !error.isEmpty());
        for (const QString &path : fuzz::tree(root))
            FUZZ_CHECK(before.contains(path) || path.startsWith(QStringLiteral("dati/")));
        for (const QString &name : extracted) {
            const QString path = QDir::cleanPath(folder + u'/' + name);
            FUZZ_CHECK(path.startsWith(folder + u'/'));
        }
        return 0;
    }

    download::ArchivioEstratto estratto;
    if (!estratto.estrai(archive, root, &error, log)) {
        FUZZ_CHECK(!error.isEmpty());
        FUZZ_CHECK(estratto.nomi().isEmpty());
        FUZZ_CHECK(fuzz::readFile(folder + QStringLiteral("/listarvek.txt")) == kept);
        for (const QString &path : fuzz::tree(root))
            FUZZ_CHECK(before.contains(path) || path.startsWith(QStringLiteral(".estrai-")));
        return 0;
    }
    for (const QString &name : estratto.nomi())
        FUZZ_CHECK(!name.isEmpty() && !name.contains(u'/') && name != QStringLiteral("..") && name != u'.');
    QStringList posati;
    const bool placed = estratto.posa(folder, QString(), &posati, &error);
    for (const QString &path : posati)
        FUZZ_CHECK(QFileInfo(path).absolutePath() == QFileInfo(folder).absoluteFilePath());
    if (!placed)
        FUZZ_CHECK(fuzz::readFile(folder + QStringLiteral("/listarvek.txt")) == kept);
    for (const QString &path : fuzz::tree(root))
        FUZZ_CHECK(before.contains(path) || path.startsWith(QStringLiteral("dati/")) ||
                   path.startsWith(QStringLiteral(".estrai-")));
    return 0;
}
