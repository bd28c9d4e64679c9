#include "platform/files/readfile.h"

#include "platform/files/rootmap.h"

#include <algorithm>
#include <mutex>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace files {

namespace {

// A file as the disk knows it, whatever path leads to it.
struct Identity
{
    dev_t device = 0;
    ino_t inode = 0;
    bool known = false;
    bool operator==(const Identity &o) const
    {
        return known && o.known && device == o.device && inode == o.inode;
    }
};

Identity identityOf(const QString &path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_dev, st.st_ino, true};
}

struct Entry
{
    QString path; // the link's target when it was given a link
    HeldFile::Kind kind;
    Identity identity; // taken when it was registered: SQLite's locks lie on that file
};

// POSIX locks belong to the process, not to a session or a window: so does the list of what
// holds them.
struct Held
{
    std::mutex mutex;
    std::vector<Entry> files;
};

Held &held()
{
    static Held list;
    return list;
}

const QString journalSuffixes[] = {QStringLiteral("-journal"), QStringLiteral("-wal"),
                                   QStringLiteral("-shm")};

// The path SQLite works on: it follows a link to its target and names the journals after it.
QString resolvedPath(const QString &localPath)
{
    const QString target = QFileInfo(localPath).canonicalFilePath();
    return target.isEmpty() ? localPath : target;
}

} // namespace

HeldFile::HeldFile(const QString &localPath, Kind kind) : m_path(resolvedPath(localPath))
{
    Held &list = held();
    const std::lock_guard guard(list.mutex);
    list.files.push_back({m_path, kind, identityOf(m_path)});
}

HeldFile::~HeldFile()
{
    Held &list = held();
    const std::lock_guard guard(list.mutex);
    const auto it = std::find_if(list.files.begin(), list.files.end(),
                                 [this](const Entry &entry) { return entry.path == m_path; });
    if (it != list.files.end())
        list.files.erase(it);
}

bool isHeld(const QString &localPath)
{
    const Identity candidate = identityOf(localPath);
    if (!candidate.known)
        return false;
    // A database's journals come and go under SQLite: they are known by the name the path leads
    // to, and looked up only for such a name (one look at the disk for any other file).
    const QFileInfo info(localPath);
    const QString name = info.isSymLink() ? QFileInfo(info.canonicalFilePath()).fileName() : info.fileName();
    const QString *suffix = std::find_if(std::begin(journalSuffixes), std::end(journalSuffixes),
                                         [&name](const QString &s) { return name.endsWith(s); });
    Held &list = held();
    const std::lock_guard guard(list.mutex);
    for (const Entry &entry : list.files) {
        if (entry.identity == candidate)
            return true;
        if (entry.kind == HeldFile::Kind::Database && suffix != std::end(journalSuffixes) &&
            identityOf(entry.path + *suffix) == candidate)
            return true;
    }
    return false;
}

QString twinsOf(const QString &localPath)
{
    const QStringList twins = RootMap::sameName(localPath);
    return twins.size() > 1 ? RootMap::ambiguousText(twins) : QString();
}

QString notToRead(const QString &localPath)
{
    if (isHeld(localPath))
        return QStringLiteral("Il file %1 è un archivio in uso del programma: non si legge come un file.")
            .arg(QDir::toNativeSeparators(localPath));
    return twinsOf(localPath);
}

bool openToRead(QFile &file, const QString &localPath, QString *reason)
{
    QString why = notToRead(localPath);
    file.setFileName(localPath);
    if (why.isEmpty() && !file.open(QIODevice::ReadOnly))
        why = file.errorString();
    if (reason)
        *reason = why;
    return why.isEmpty();
}

bool openToPeek(QFile &file, const QString &localPath)
{
    file.setFileName(localPath);
    return !isHeld(localPath) && file.open(QIODevice::ReadOnly);
}

QByteArray digest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

std::optional<QByteArray> digestOf(const QString &localPath)
{
    QFile file;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!openToRead(file, localPath) || !hash.addData(&file))
        return std::nullopt;
    return hash.result().toHex();
}

} // namespace files
