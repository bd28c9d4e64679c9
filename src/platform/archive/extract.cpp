#include "platform/archive/extract.h"

#include <archive.h>
#include <archive_entry.h>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <functional>
#include <memory>

namespace archive_extract {
namespace {

struct ReadCloser
{
    void operator()(archive *a) const { archive_read_free(a); }
};
struct WriteCloser
{
    void operator()(archive *a) const { archive_write_free(a); }
};

QString failure(const QString &path, archive *a)
{
    return QStringLiteral("Archivio ") + path + QStringLiteral(" non leggibile: ") +
           QString::fromUtf8(archive_error_string(a));
}

// Reads every entry header and lets the visitor act on it; stops at the first failure.
bool eachEntry(const QString &path, QString *error,
               const std::function<bool(archive *, archive_entry *)> &visit)
{
    std::unique_ptr<archive, ReadCloser> a(archive_read_new());
    archive_read_support_format_zip(a.get());
    archive_read_support_format_rar(a.get());
    archive_read_support_format_rar5(a.get());
    archive_read_support_filter_all(a.get());
    if (archive_read_open_filename(a.get(), QFile::encodeName(path).constData(), 1 << 16) != ARCHIVE_OK) {
        *error = failure(path, a.get());
        return false;
    }
    archive_entry *entry = nullptr;
    int r;
    while ((r = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK || r == ARCHIVE_WARN)
        if (!visit(a.get(), entry)) {
            if (error->isEmpty())
                *error = failure(path, a.get());
            return false;
        }
    if (r != ARCHIVE_EOF) {
        *error = failure(path, a.get());
        return false;
    }
    return true;
}

// A name that stays below the folder: relative, without "..", not a link.
bool inside(archive_entry *entry)
{
    const QString name =
        QString::fromUtf8(archive_entry_pathname_utf8(entry)).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) ||
        (name.size() > 1 && name.at(1) == QLatin1Char(':')))
        return false;
    for (const QString &part : name.split(QLatin1Char('/')))
        if (part == QStringLiteral(".."))
            return false;
    const auto type = archive_entry_filetype(entry);
    return type == AE_IFREG || type == AE_IFDIR;
}

} // namespace

bool extract(const QString &archivePath, const QString &folder, QString *error, QStringList *extracted)
{
    error->clear();
    // First every name is checked, so a refused archive leaves nothing behind.
    const bool safe = eachEntry(archivePath, error, [&](archive *, archive_entry *entry) {
        if (inside(entry))
            return true;
        *error = QStringLiteral("Archivio ") + archivePath + QStringLiteral(" rifiutato: la voce \"") +
                 QString::fromUtf8(archive_entry_pathname_utf8(entry)) +
                 QStringLiteral("\" finirebbe fuori dalla cartella di destinazione");
        return false;
    });
    if (!safe)
        return false;
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("Impossibile creare la cartella ") + folder;
        return false;
    }

    std::unique_ptr<archive, WriteCloser> disk(archive_write_disk_new());
    // Names were checked above and are joined to the folder here (an absolute path by design);
    // libarchive still refuses ".." and paths through links.
    archive_write_disk_set_options(disk.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                   ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    // Messages name the entry and the archive: the folder may be a staging one, gone by the time
    // the message is read.
    const auto notWritten = [&](const QString &name) {
        return QStringLiteral("Impossibile estrarre \"") + name + QStringLiteral("\" dall'archivio ") +
               archivePath + QStringLiteral(": ") + QString::fromUtf8(archive_error_string(disk.get()));
    };
    return eachEntry(archivePath, error, [&](archive *a, archive_entry *entry) {
        const QString name = QString::fromUtf8(archive_entry_pathname_utf8(entry))
                                 .replace(QLatin1Char('\\'), QLatin1Char('/'));
        // Joined as text: QDir::filePath would take a name such as ":x/y" for a resource path and
        // drop the folder, writing into the working directory.
        archive_entry_set_pathname_utf8(entry, QFile::encodeName(folder + u'/' + name).constData());
        archive_entry_set_perm(entry, archive_entry_filetype(entry) == AE_IFDIR ? 0755 : 0644);
        // The disk writer would stretch the file to the size the entry states, whatever its data
        // holds: a few bytes stating 4 GB would make a 4 GB file.
        const la_int64_t stated = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
        archive_entry_unset_size(entry);
        if (archive_write_header(disk.get(), entry) != ARCHIVE_OK) {
            *error = notWritten(name);
            return false;
        }
        const void *block;
        size_t size;
        la_int64_t offset;
        la_int64_t end = 0;
        int r;
        while ((r = archive_read_data_block(a, &block, &size, &offset)) == ARCHIVE_OK) {
            if (archive_write_data_block(disk.get(), block, size, offset) != ARCHIVE_OK) {
                *error = notWritten(name);
                return false;
            }
            end = std::max(end, offset + la_int64_t(size));
        }
        if (r != ARCHIVE_EOF || archive_write_finish_entry(disk.get()) != ARCHIVE_OK)
            return false;
        if (archive_entry_filetype(entry) == AE_IFREG && stated >= 0 && end != stated) {
            *error = QStringLiteral("Archivio ") + archivePath +
                     QStringLiteral(" non leggibile: la voce \"") + name +
                     QStringLiteral("\" dichiara %1 byte e ne contiene %2").arg(stated).arg(end);
            return false;
        }
        if (extracted && archive_entry_filetype(entry) == AE_IFREG)
            extracted->append(name);
        return true;
    });
}

} // namespace archive_extract
