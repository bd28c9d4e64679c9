#include "platform/files/fileops.h"

#include "platform/files/rootmap.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace files {

bool copyReplace(const QString &from, const QString &to)
{
    const QFileInfo source(from);
    if (!source.isFile())
        return false;
    const QFileInfo target(to);
    if (target.exists() && source.canonicalFilePath() == target.canonicalFilePath())
        return true;

    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    constexpr qint64 chunk = 1 << 16;
    while (!in.atEnd()) {
        const QByteArray block = in.read(chunk);
        if (in.error() != QFileDevice::NoError || out.write(block) != block.size()) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

int removeFiles(const QStringList &localPaths)
{
    int removed = 0;
    for (const QString &path : localPaths) {
        if (QFile::remove(path))
            ++removed;
    }
    return removed;
}

int removeMatching(const RootMap &map, const QString &programPattern)
{
    return removeFiles(map.matches(programPattern));
}

} // namespace files
