/*
 * Loads a zip into an ordered list of name and content pairs, changes that list in memory and
 * writes it out as a new zip. Reading and writing meet only in m_entries: read fills it once the
 * end of the archive is reached, and write walks it in order without changing it. Lookups by name
 * go through indexOf, so names compare exactly, letter case included, and the first of two equal
 * names wins. The libarchive handles are held by unique_ptr, so an early return frees them too.
 */
#include "platform/archive/zippackage.h"

#include "platform/files/fileops.h"

#include <archive.h>
#include <archive_entry.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace {

struct ReadCloser
{
    void operator()(archive *a) const { archive_read_free(a); }
};
struct WriteCloser
{
    void operator()(archive *a) const { archive_write_free(a); }
};

// Write callback for libarchive: passes each block on to the WholeFile given as client data. It
// reports either the full length or -1, never a partial count, and -1 makes the libarchive call in
// progress fail.
la_ssize_t toWholeFile(archive *, void *file, const void *buffer, size_t length)
{
    return static_cast<files::WholeFile *>(file)->write(static_cast<const char *>(buffer),
                                                        static_cast<qint64>(length))
               ? static_cast<la_ssize_t>(length)
               : -1;
}

} // namespace

bool ZipPackage::read(const QString &path, QString *error)
{
    // Cleared first, so after a failed read the object is empty instead of still holding the
    // previous package.
    m_entries.clear();
    // Kept apart until the whole package is read: a refused one leaves nothing behind.
    QList<std::pair<QString, QByteArray>> entries;
    std::unique_ptr<archive, ReadCloser> a(archive_read_new());
    archive_read_support_format_zip(a.get());
    if (archive_read_open_filename(a.get(), QFile::encodeName(path).constData(), 1 << 16) != ARCHIVE_OK) {
        *error = path + QStringLiteral(": ") + QString::fromUtf8(archive_error_string(a.get()));
        return false;
    }
    archive_entry *entry = nullptr;
    qint64 total = 0;
    int r;
    while ((r = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK) {
        // Directories and links are passed over, so they are also absent from what write produces
        // later.
        if (archive_entry_filetype(entry) != AE_IFREG)
            continue;
        const char *utf8 = archive_entry_pathname_utf8(entry);
        const QString name = utf8 ? QString::fromUtf8(utf8) : QString();
        if (name.isEmpty())
            continue;
        const QString tooLarge = path + QStringLiteral(": ") + name + QStringLiteral(" è troppo grande");
        // The declared size only sizes the buffer; what counts is what actually unpacks, so a
        // bomb stops at the bound however small it says it is.
        const la_int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
        if (size > maxEntrySize) {
            *error = tooLarge;
            return false;
        }
        QByteArray content;
        // Reserves at most 1 MiB on the word of the header: an entry declaring 100 MB starts with
        // 1 MiB and grows as data really arrives.
        if (size > 0)
            content.reserve(static_cast<qsizetype>(std::min<la_int64_t>(size, 1 << 20)));
        char buffer[1 << 16];
        la_ssize_t n;
        while ((n = archive_read_data(a.get(), buffer, sizeof buffer)) > 0) {
            // Tested before the append, so content never grows past the limit; an entry of exactly
            // maxEntrySize still passes.
            if (content.size() + n > maxEntrySize) {
                *error = tooLarge;
                return false;
            }
            // Runs across all entries: with three of 100 MB each, the third is refused once about
            // 56 MB of it have unpacked.
            total += n;
            if (total > maxTotalSize) {
                *error = path + QStringLiteral(": il contenuto supera %1 MB").arg(maxTotalSize >> 20);
                return false;
            }
            content.append(buffer, static_cast<qsizetype>(n));
        }
        // Zero is the normal end of an entry's data, while a negative count is an error, so a
        // damaged entry refuses the whole package.
        if (n < 0) {
            *error = path + QStringLiteral(": ") + QString::fromUtf8(archive_error_string(a.get()));
            return false;
        }
        entries.append({name, content});
    }
    // The loop stops on any result other than ARCHIVE_OK, warnings included; only ARCHIVE_EOF
    // shows that the last entry was reached.
    if (r != ARCHIVE_EOF) {
        *error = path + QStringLiteral(": ") + QString::fromUtf8(archive_error_string(a.get()));
        return false;
    }
    m_entries = std::move(entries);
    return true;
}

// Stops at the first matching header. A file that cannot be opened or read on gives false, just
// like a missing name. Unlike read, it does not look at the entry type.
bool ZipPackage::holds(const QString &path, const QString &name)
{
    std::unique_ptr<archive, ReadCloser> a(archive_read_new());
    archive_read_support_format_zip(a.get());
    if (archive_read_open_filename(a.get(), QFile::encodeName(path).constData(), 1 << 16) != ARCHIVE_OK)
        return false;
    archive_entry *entry = nullptr;
    while (archive_read_next_header(a.get(), &entry) == ARCHIVE_OK) {
        const char *utf8 = archive_entry_pathname_utf8(entry);
        if (utf8 && QString::fromUtf8(utf8) == name)
            return true;
        if (archive_read_data_skip(a.get()) != ARCHIVE_OK)
            return false;
    }
    return false;
}

bool ZipPackage::write(const QString &path, QString *error) const
{
    // Declared before the archive so that it is destroyed after it: freeing an archive that was
    // not closed may still call toWholeFile with this object.
    files::WholeFile file;
    if (!file.open(path)) {
        *error = file.failure();
        return false;
    }
    std::unique_ptr<archive, WriteCloser> a(archive_write_new());
    archive_write_set_format_zip(a.get());
    archive_write_zip_set_compression_deflate(a.get());
    // Keeps libarchive from padding the last block with zeros, which would leave extra bytes after
    // the end of the zip.
    archive_write_set_bytes_in_last_block(a.get(), 1);
    // A failed write is told by the file's own cause (a full disk), else by libarchive's.
    auto failed = [&] {
        *error = !file.error().isEmpty()
                     ? file.failure()
                     : path + QStringLiteral(": ") + QString::fromUtf8(archive_error_string(a.get()));
        return false;
    };
    if (archive_write_open(a.get(), &file, nullptr, &toWholeFile, nullptr) != ARCHIVE_OK)
        return failed();
    const time_t now = QDateTime::currentSecsSinceEpoch();
    for (const auto &[name, content] : m_entries) {
        std::unique_ptr<archive_entry, void (*)(archive_entry *)> entry(archive_entry_new(),
                                                                        archive_entry_free);
        archive_entry_set_pathname_utf8(entry.get(), name.toUtf8().constData());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_size(entry.get(), content.size());
        archive_entry_set_mtime(entry.get(), now, 0);
        // The size set above must match the data that follows, so a short count is a failure as
        // well. An empty entry passes, since 0 bytes written equals its size.
        if (archive_write_header(a.get(), entry.get()) != ARCHIVE_OK ||
            archive_write_data(a.get(), content.constData(), static_cast<size_t>(content.size())) !=
                content.size())
            return failed();
    }
    // Closing writes the zip's central directory through toWholeFile, so it has to succeed before
    // the commit; the file would otherwise lack its index.
    if (archive_write_close(a.get()) != ARCHIVE_OK)
        return failed();
    if (!file.commit()) {
        *error = file.failure();
        return false;
    }
    return true;
}

// Linear search giving the first match or -1. A position holds only until the next removal, which
// shifts the entries behind it.
qsizetype ZipPackage::indexOf(const QString &name) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].first == name)
            return i;
    return -1;
}

// A missing entry and an empty one both give an empty array; contains tells them apart.
QByteArray ZipPackage::entry(const QString &name) const
{
    const qsizetype i = indexOf(name);
    return i < 0 ? QByteArray() : m_entries[i].second;
}

// A replaced entry keeps its place in the order, so write puts it out where it was read.
void ZipPackage::setEntry(const QString &name, const QByteArray &content)
{
    const qsizetype i = indexOf(name);
    if (i < 0)
        m_entries.append({name, content});
    else
        m_entries[i].second = content;
}

void ZipPackage::removeEntry(const QString &name)
{
    const qsizetype i = indexOf(name);
    if (i >= 0)
        m_entries.removeAt(i);
}

QStringList ZipPackage::names() const
{
    QStringList result;
    for (const auto &e : m_entries)
        result << e.first;
    return result;
}
