// Names from a folder listing: a file of any name is either left out or returned as the very file
// listed (never another one), and any program path maps below the root.
#include "fuzzsupport.h"

#include "platform/files/rootmap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 300)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString root = fuzz::scratch() + QStringLiteral("/listing");
    const QString folder = root + QStringLiteral("/tarvek");
    QDir().mkpath(folder);
    const RootMap map(root);

    // Any program path stays below the root.
    const QString local = map.local(QString::fromUtf8(bytes));
    FUZZ_CHECK(local == map.root() || local.startsWith(map.root() + u'/'));

    // A file named by the input (when the file system takes the name).
    const QString name = QString::fromUtf8(bytes);
    if (name.isEmpty() || name.toUtf8() != bytes || name.contains(u'/') || name.contains(QChar(0)) ||
        name == u'.' || name == QLatin1String("..") || bytes.size() > 255)
        return 0;
    const QString made = folder + u'/' + name;
    QFile file(made);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    file.write("x");
    file.close();

    const QStringList found = map.matches(QStringLiteral("C:\\tarvek\\*"));
    const bool candidate = RootMap::isPlainName(name) && !name.startsWith(u'.');
    FUZZ_CHECK(found.size() == (candidate ? 1 : 0));
    for (const QString &path : found) {
        const QFileInfo info(path);
        FUZZ_CHECK(info.isFile());
        FUZZ_CHECK(info.absolutePath() == QFileInfo(folder).absoluteFilePath());
        FUZZ_CHECK(info.fileName() == name);
        FUZZ_CHECK(info.canonicalFilePath() == QFileInfo(made).canonicalFilePath());
    }
    QFile::remove(made);
    return 0;
}
