#include "platform/files/readfile.h"

#include "platform/files/rootmap.h"

#include <algorithm>
#include <mutex>
#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace files {

namespace {

// POSIX locks belong to the process, not to a session or a window: so does the list of what
// holds them.
struct Held
{
    std::mutex mutex;
    std::vector<std::pair<QString, HeldFile::Kind>> files;
};

Held &held()
{
    static Held list;
    return list;
}

bool identity(const QString &path, dev_t &device, ino_t &inode)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    device = st.st_dev;
    inode = st.st_ino;
    return true;
}

} // namespace

HeldFile::HeldFile(const QString &localPath, Kind kind) : m_path(localPath)
{
    Held &list = held();
    const std::lock_guard guard(list.mutex);
    list.files.emplace_back(localPath, kind);
}

HeldFile::~HeldFile()
{
    Held &list = held();
    const std::lock_guard guard(list.mutex);
    const auto it = std::find_if(list.files.begin(), list.files.end(),
                                 [this](const auto &entry) { return entry.first == m_path; });
    if (it != list.files.end())
        list.files.erase(it);
}

bool isHeld(const QString &localPath)
{
    dev_t device = 0;
    ino_t inode = 0;
    if (!identity(localPath, device, inode))
        return false;
    Held &list = held();
    const std::lock_guard guard(list.mutex);
    for (const auto &[path, kind] : list.files) {
        static const QStringList databaseFiles{QString(), QStringLiteral("-journal"), QStringLiteral("-wal"),
                                               QStringLiteral("-shm")};
        for (const QString &suffix :
             kind == HeldFile::Kind::Database ? databaseFiles : QStringList{QString()}) {
            dev_t d = 0;
            ino_t i = 0;
            if (identity(path + suffix, d, i) && d == device && i == inode)
                return true;
        }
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

} // namespace files
