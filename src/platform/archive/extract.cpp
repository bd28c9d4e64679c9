#include "platform/archive/extract.h"

#include "platform/files/readfile.h"

#include <archive.h>
#include <archive_entry.h>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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

// The reading library's reason in the user's words; its own (English) words into detail.
QString failure(const QString &path, archive *a, QString *detail)
{
    const QString reason = QString::fromUtf8(archive_error_string(a));
    if (detail)
        *detail = reason;
    const auto says = [&reason](const char *words) {
        return reason.contains(QLatin1String(words), Qt::CaseInsensitive);
    };
    QString words;
    if (says("truncated") || says("premature end") || says("unexpected end"))
        words = QStringLiteral("l'archivio è incompleto (troncato)");
    else if (says("unrecognized archive format"))
        words = QStringLiteral("il file non è un archivio zip o rar");
    else if (says("encrypt") || says("passphrase") || says("password"))
        words = QStringLiteral("l'archivio è protetto da una password");
    else
        words = QStringLiteral("l'archivio è rovinato o di un tipo non previsto");
    return QStringLiteral("Archivio ") + path + QStringLiteral(" non leggibile: ") + words;
}

// Reads every entry header and lets the visitor act on it; stops at the first failure.
bool eachEntry(const QString &path, QString *error, QString *detail,
               const std::function<bool(archive *, archive_entry *)> &visit)
{
    std::unique_ptr<archive, ReadCloser> a(archive_read_new());
    archive_read_support_format_zip(a.get());
    archive_read_support_format_rar(a.get());
    archive_read_support_format_rar5(a.get());
    archive_read_support_filter_all(a.get());
    if (const QString refused = files::notToRead(path); !refused.isEmpty()) {
        *error = refused;
        return false;
    }
    if (archive_read_open_filename(a.get(), QFile::encodeName(path).constData(), 1 << 16) != ARCHIVE_OK) {
        *error = failure(path, a.get(), detail);
        return false;
    }
    archive_entry *entry = nullptr;
    int r;
    while ((r = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK || r == ARCHIVE_WARN)
        if (!visit(a.get(), entry)) {
            if (error->isEmpty())
                *error = failure(path, a.get(), detail);
            return false;
        }
    if (r != ARCHIVE_EOF) {
        *error = failure(path, a.get(), detail);
        return false;
    }
    return true;
}

// A name that stays below the folder: relative, without "..".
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
    return true;
}

// A file or a folder of its own: a link (hard or symbolic) would make a name of the folder stand
// for a file anywhere on the disk.
bool plain(archive_entry *entry)
{
    const auto type = archive_entry_filetype(entry);
    return (type == AE_IFREG || type == AE_IFDIR) && archive_entry_hardlink(entry) == nullptr &&
           archive_entry_symlink(entry) == nullptr;
}

quint32 crc32(quint32 crc, const uchar *data, size_t size)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// What a RAR file header states that the reading library does not tell.
struct RarFile
{
    // The checksum (none for a folder or an entry without one). The reading library checks it for
    // packed data only: a stored entry with a damaged byte would be written as it is.
    std::optional<quint32> crc;
    // A RAR 5 redirection: a link, a junction or a "file copy" of another entry. The reading
    // library passes a file copy off as an empty plain file.
    bool redirected = false;
    QString name;
};

// The file headers of a RAR archive, in the order of the entries. Nothing when the headers
// cannot be walked.
class RarHeaders
{
public:
    static std::optional<std::vector<RarFile>> files(const QString &path)
    {
        RarHeaders h(path);
        if (!files::openToRead(h.m_file, path))
            return std::nullopt;
        // A self-extracting archive has its program first.
        const QByteArray head = h.m_file.read(1 << 20);
        const qsizetype marker = head.indexOf(QByteArrayLiteral("Rar!\x1A\x07"));
        if (marker < 0 || head.size() < marker + 8)
            return std::nullopt;
        const bool v5 = head.at(marker + 6) == '\x01';
        h.m_pos = marker + (v5 ? 8 : 7);
        return v5 ? h.walk5() : h.walk4();
    }

private:
    explicit RarHeaders(const QString &path) : m_file(path) {}

    bool read(qint64 at, qint64 size, QByteArray &out)
    {
        if (at < 0 || size < 0 || size > (1 << 21) || !m_file.seek(at))
            return false;
        out = m_file.read(size);
        return out.size() == size;
    }
    static quint32 le(const QByteArray &b, qsizetype at, int bytes)
    {
        quint32 v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = (v << 8) | uchar(b.at(at + i));
        return v;
    }

    // Format 2.9 to 4: fixed-size fields.
    std::optional<std::vector<RarFile>> walk4()
    {
        std::vector<RarFile> out;
        QByteArray b;
        while (read(m_pos, 7, b)) {
            const int type = uchar(b.at(2));
            const quint32 flags = le(b, 3, 2);
            const qint64 headSize = le(b, 5, 2);
            if (headSize < 7 || !read(m_pos, headSize, b))
                return std::nullopt;
            qint64 data = 0;
            if (type == 0x74 || type == 0x7A) {
                if (headSize < 32)
                    return std::nullopt;
                data = le(b, 7, 4);
                if (flags & 0x100) {
                    if (headSize < 40)
                        return std::nullopt;
                    data += qint64(le(b, 32, 4)) << 32;
                }
            } else if (flags & 0x8000) {
                if (headSize < 11)
                    return std::nullopt;
                data = le(b, 7, 4);
            }
            if (type == 0x73 && (flags & 0x80))
                return std::nullopt; // encrypted headers
            if (type == 0x74)
                out.push_back({(flags & 0xE0) == 0xE0 ? std::nullopt : std::optional<quint32>(le(b, 16, 4))});
            if (type == 0x7B)
                return out;
            m_pos += headSize + data;
        }
        return out; // an archive without its end block ends here too
    }

    // Format 5: sizes as variable-length numbers.
    static bool vint(const QByteArray &b, qsizetype &at, quint64 &v)
    {
        v = 0;
        for (int shift = 0; shift < 64 && at < b.size(); shift += 7) {
            const uchar c = uchar(b.at(at++));
            v |= quint64(c & 0x7F) << shift;
            if (!(c & 0x80))
                return true;
        }
        return false;
    }
    std::optional<std::vector<RarFile>> walk5()
    {
        std::vector<RarFile> out;
        QByteArray b;
        while (read(m_pos, 4, b)) {
            // The header size follows the header's checksum, in at most 3 bytes.
            QByteArray sizeBytes;
            if (!read(m_pos + 4, 3, sizeBytes) && !read(m_pos + 4, 1, sizeBytes))
                return std::nullopt;
            qsizetype at = 0;
            quint64 headSize = 0;
            if (!vint(sizeBytes, at, headSize) || headSize == 0 || headSize > (1 << 21) ||
                !read(m_pos + 4 + at, qint64(headSize), b))
                return std::nullopt;
            const qint64 next = m_pos + 4 + at + qint64(headSize);
            qsizetype p = 0;
            quint64 type = 0, flags = 0, extra = 0, data = 0, fileFlags = 0, unpacked = 0, attributes = 0;
            if (!vint(b, p, type) || !vint(b, p, flags) || ((flags & 1) && !vint(b, p, extra)) ||
                ((flags & 2) && !vint(b, p, data)))
                return std::nullopt;
            if (type == 4)
                return std::nullopt; // encrypted headers
            if (type == 2) {
                if (!vint(b, p, fileFlags) || !vint(b, p, unpacked) || !vint(b, p, attributes))
                    return std::nullopt;
                if (fileFlags & 2)
                    p += 4;
                RarFile file;
                if ((fileFlags & 4) && !(fileFlags & 1)) {
                    if (p + 4 > b.size())
                        return std::nullopt;
                    file.crc = le(b, p, 4);
                    p += 4;
                }
                quint64 compression = 0, host = 0, nameSize = 0;
                if (!vint(b, p, compression) || !vint(b, p, host) || !vint(b, p, nameSize) ||
                    nameSize > quint64(b.size() - p) || extra > quint64(b.size()))
                    return std::nullopt;
                file.name = QString::fromUtf8(b.mid(p, qsizetype(nameSize)));
                // The extra area ends the header: records of a size and a type.
                for (qsizetype r = b.size() - qsizetype(extra); r < b.size();) {
                    quint64 size = 0, recordType = 0;
                    qsizetype at = r;
                    if (!vint(b, at, size) || size == 0 || size > quint64(b.size() - at))
                        return std::nullopt;
                    const qsizetype end = at + qsizetype(size);
                    if (!vint(b, at, recordType))
                        return std::nullopt;
                    if (recordType == 5)
                        file.redirected = true;
                    r = end;
                }
                out.push_back(file);
            }
            if (type == 5)
                return out;
            if (data > quint64(1) << 62)
                return std::nullopt;
            m_pos = next + qint64(data);
        }
        return out;
    }

    QFile m_file;
    qint64 m_pos = 0;
};

// One extraction of an archive into a folder, as the steps it goes through (extract below): every
// entry checked before anything is written, the headers of a RAR archive read for the checksums of
// its data, the folder made, then each entry written and its data checked.
class Extraction
{
public:
    Extraction(const QString &archivePath, const QString &folder, QString *error, QStringList *extracted,
               const Limits &limits, QString *detail)
        : m_archivePath(archivePath), m_folder(folder), m_error(error), m_extracted(extracted),
          m_limits(limits), m_detail(detail)
    {}

    // First every entry is checked, so a refused archive leaves nothing behind.
    bool checkEntries()
    {
        la_int64_t stated = 0;
        return eachEntry(m_archivePath, m_error, m_detail, [&](archive *a, archive_entry *entry) {
            const QString name = QString::fromUtf8(archive_entry_pathname_utf8(entry));
            m_rar = archive_format(a) == ARCHIVE_FORMAT_RAR || archive_format(a) == ARCHIVE_FORMAT_RAR_V5;
            if (!inside(entry))
                return refused(QStringLiteral("la voce \"") + name +
                               QStringLiteral("\" finirebbe fuori dalla cartella di destinazione"));
            if (!plain(entry))
                return refused(QStringLiteral("la voce \"") + name +
                               QStringLiteral("\" è un collegamento, non un file"));
            if (archive_entry_size_is_set(entry)) {
                stated += std::max<la_int64_t>(archive_entry_size(entry), 0);
                if (archive_entry_size(entry) > m_limits.entry || stated > m_limits.total)
                    return tooLarge(name);
            }
            return true;
        });
    }

    // A RAR archive's own headers: the checksum of each entry's data, and no entry that redirects.
    bool readRarHeaders()
    {
        if (m_rar && !(m_headers = RarHeaders::files(m_archivePath))) {
            *m_error = QStringLiteral("Archivio ") + m_archivePath +
                       QStringLiteral(" non leggibile: intestazioni rovinate");
            return false;
        }
        if (m_headers)
            for (const RarFile &f : *m_headers)
                if (f.redirected)
                    return refused(QStringLiteral("la voce \"") + f.name +
                                   QStringLiteral("\" è un collegamento, non un file"));
        return true;
    }

    bool makeFolder()
    {
        if (!QDir().mkpath(m_folder)) {
            *m_error = QStringLiteral("Impossibile creare la cartella ") + m_folder;
            return false;
        }
        return true;
    }

    bool writeEntries()
    {
        m_disk.reset(archive_write_disk_new());
        // Names were checked above and are joined to the folder here (an absolute path by design);
        // libarchive still refuses ".." and paths through links.
        archive_write_disk_set_options(m_disk.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                         ARCHIVE_EXTRACT_SECURE_SYMLINKS);
        return eachEntry(m_archivePath, m_error, m_detail,
                         [&](archive *a, archive_entry *entry) { return writeEntry(a, entry); });
    }

private:
    bool refused(const QString &why)
    {
        *m_error = QStringLiteral("Archivio ") + m_archivePath + QStringLiteral(" rifiutato: ") + why;
        return false;
    }

    bool tooLarge(const QString &name)
    {
        return refused(QStringLiteral("la voce \"") + name +
                       QStringLiteral("\" è più grande di quanto un archivio del distributore contenga"));
    }

    // Messages name the entry and the archive: the folder may be a staging one, gone by the time
    // the message is read.
    QString notWritten(const QString &name) const
    {
        return QStringLiteral("Impossibile estrarre \"") + name + QStringLiteral("\" dall'archivio ") +
               m_archivePath + QStringLiteral(": ") + QString::fromUtf8(archive_error_string(m_disk.get()));
    }

    bool damaged(const QString &name, const QString &why)
    {
        *m_error = QStringLiteral("Archivio ") + m_archivePath +
                   QStringLiteral(" non leggibile: la voce \"") + name + QStringLiteral("\" ") + why;
        return false;
    }

    // One entry written under the folder, its data bounded as it comes and checked against what
    // the archive states of it.
    bool writeEntry(archive *a, archive_entry *entry)
    {
        const QString name = QString::fromUtf8(archive_entry_pathname_utf8(entry))
                                 .replace(QLatin1Char('\\'), QLatin1Char('/'));
        const bool file = archive_entry_filetype(entry) == AE_IFREG;
        std::optional<quint32> expected;
        if (m_headers) {
            if (m_index >= m_headers->size())
                return damaged(name, QStringLiteral("non ha intestazione"));
            expected = (*m_headers)[m_index++].crc;
        }
        // Joined as text: QDir::filePath would take a name such as ":x/y" for a resource path and
        // drop the folder, writing into the working directory.
        archive_entry_set_pathname_utf8(entry, QFile::encodeName(m_folder + u'/' + name).constData());
        archive_entry_set_perm(entry, archive_entry_filetype(entry) == AE_IFDIR ? 0755 : 0644);
        // The disk writer would stretch the file to the size the entry states, whatever its data
        // holds: a few bytes stating 4 GB would make a 4 GB file.
        const la_int64_t stated = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
        archive_entry_unset_size(entry);
        if (archive_write_header(m_disk.get(), entry) != ARCHIVE_OK) {
            *m_error = notWritten(name);
            return false;
        }
        const void *block;
        size_t size;
        la_int64_t offset;
        la_int64_t end = 0;
        quint32 crc = 0;
        // A folder has no data to read (the RAR 5 reader refuses to read one's).
        int r = ARCHIVE_EOF;
        while (file && (r = archive_read_data_block(a, &block, &size, &offset)) == ARCHIVE_OK) {
            // What an entry unpacks to is bounded as it comes: a small archive may state nothing
            // and unpack to gigabytes.
            const la_int64_t grown = std::max<la_int64_t>(offset + la_int64_t(size) - end, 0);
            if (offset + la_int64_t(size) > m_limits.entry || m_written + grown > m_limits.total)
                return tooLarge(name);
            if (archive_write_data_block(m_disk.get(), block, size, offset) != ARCHIVE_OK) {
                *m_error = notWritten(name);
                return false;
            }
            if (expected) {
                static const std::array<uchar, 4096> zeros{};
                for (la_int64_t gap = offset - end; gap > 0; gap -= la_int64_t(zeros.size()))
                    crc = crc32(crc, zeros.data(), size_t(std::min<la_int64_t>(gap, zeros.size())));
                crc = crc32(crc, static_cast<const uchar *>(block), size);
            }
            m_written += grown;
            end = std::max(end, offset + la_int64_t(size));
        }
        if (r != ARCHIVE_EOF || archive_write_finish_entry(m_disk.get()) != ARCHIVE_OK)
            return false;
        if (file && stated >= 0 && end != stated)
            return damaged(name, QStringLiteral("dichiara %1 byte e ne contiene %2").arg(stated).arg(end));
        if (file && expected && crc != *expected)
            return damaged(name, QStringLiteral("è rovinata (il controllo dei dati non torna)"));
        if (m_extracted && file)
            m_extracted->append(name);
        return true;
    }

    const QString &m_archivePath;
    const QString &m_folder;
    QString *m_error;
    QStringList *m_extracted;
    const Limits &m_limits;
    QString *m_detail;
    bool m_rar = false;
    std::optional<std::vector<RarFile>> m_headers;
    std::unique_ptr<archive, WriteCloser> m_disk;
    size_t m_index = 0;
    la_int64_t m_written = 0;
};

} // namespace

bool extract(const QString &archivePath, const QString &folder, QString *error, QStringList *extracted,
             const Limits &limits, QString *detail)
{
    error->clear();
    Extraction extraction(archivePath, folder, error, extracted, limits, detail);
    return extraction.checkEntries() && extraction.readRarHeaders() && extraction.makeFolder() &&
           extraction.writeEntries();
}

} // namespace archive_extract
