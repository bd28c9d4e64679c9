#include "platform/archive/extract.h"
#include "platform/archive/zippackage.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QString zipOf(const QTemporaryDir &dir, const QString &name,
              const QList<std::pair<QString, QByteArray>> &entries)
{
    ZipPackage p;
    for (const auto &[entry, content] : entries)
        p.setEntry(entry, content);
    QString error;
    EXPECT_TRUE(p.write(dir.filePath(name), &error)) << error.toStdString();
    return dir.filePath(name);
}

quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : data) {
        crc ^= static_cast<quint8>(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xFF)).append(char(v >> 8));
}
void put32(QByteArray &b, quint32 v)
{
    put16(b, quint16(v & 0xFFFF));
    put16(b, quint16(v >> 16));
}

// A RAR (format 2.9/4) block: header CRC over the rest of the header.
QByteArray block(const QByteArray &afterCrc)
{
    QByteArray b;
    put16(b, quint16(crc32(afterCrc) & 0xFFFF));
    return b + afterCrc;
}

// A RAR archive of stored files, as WinRAR writes one with "-m0".
QByteArray rarOf(const QList<std::pair<QByteArray, QByteArray>> &files)
{
    QByteArray rar("Rar!\x1A\x07\x00", 7);
    QByteArray main;
    main.append(char(0x73));
    put16(main, 0);
    put16(main, 13);
    put16(main, 0);
    put32(main, 0);
    rar += block(main);
    for (const auto &[name, content] : files) {
        QByteArray h;
        h.append(char(0x74));
        put16(h, 0x8000);
        put16(h, quint16(32 + name.size()));
        put32(h, quint32(content.size()));
        put32(h, quint32(content.size()));
        h.append(char(2)); // Unix
        put32(h, crc32(content));
        put32(h, 0x58650000); // 2024-03-05 as a DOS date
        h.append(char(20));
        h.append(char(0x30)); // stored
        put16(h, quint16(name.size()));
        put32(h, 0100644);
        h += name;
        rar += block(h) + content;
    }
    QByteArray end;
    end.append(char(0x7B));
    put16(end, 0x4000);
    put16(end, 7);
    return rar + block(end);
}

QStringList filesBelow(const QString &folder)
{
    QStringList result;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        result << QDir(folder).relativeFilePath(it.next());
    result.sort();
    return result;
}

} // namespace

TEST(Extract, ZipAndRarIntoTheFolder)
{
    QTemporaryDir dir;
    const QString zip = zipOf(dir, QStringLiteral("listino.zip"),
                              {{QStringLiteral("listarvek.txt"), "riga 1\r\n"},
                               {QStringLiteral("sub/voriradura.txt"), QByteArray(70000, 'v')}});
    QFile rarFile(dir.filePath(QStringLiteral("listarvek.rar")));
    ASSERT_TRUE(rarFile.open(QIODevice::WriteOnly));
    rarFile.write(rarOf({{"agelistarvek.txt", "listino agenti"}, {"darurazavev.txt", "partecipazioni"}}));
    rarFile.close();

    const QString out = dir.filePath(QStringLiteral("tarvek"));
    QDir().mkpath(out);
    QFile old(out + QStringLiteral("/listarvek.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("vecchio listino, più lungo del nuovo");
    old.close();

    QString error;
    QStringList extracted;
    ASSERT_TRUE(archive_extract::extract(zip, out, &error, &extracted)) << error.toStdString();
    ASSERT_TRUE(archive_extract::extract(rarFile.fileName(), out, &error, &extracted)) << error.toStdString();
    EXPECT_EQ(extracted,
              (QStringList{"listarvek.txt", "sub/voriradura.txt", "agelistarvek.txt", "darurazavev.txt"}));
    EXPECT_EQ(readAll(out + QStringLiteral("/listarvek.txt")), "riga 1\r\n"); // replaced whole
    EXPECT_EQ(readAll(out + QStringLiteral("/sub/voriradura.txt")), QByteArray(70000, 'v'));
    EXPECT_EQ(readAll(out + QStringLiteral("/agelistarvek.txt")), "listino agenti");
    EXPECT_EQ(readAll(out + QStringLiteral("/darurazavev.txt")), "partecipazioni");
}

// An archive with any entry that would land outside the folder is refused whole.
TEST(Extract, EntriesOutsideTheFolderAreRefused)
{
    struct Case
    {
        const char *name;
        QString entry;
        bool rar;
    } cases[] = {
        {"parent in zip", QStringLiteral("../fuori.txt"), false},
        {"deeper parent in zip", QStringLiteral("a/../../fuori.txt"), false},
        {"absolute in zip", QStringLiteral("/tmp/fuori.txt"), false},
        {"backslash parent in zip", QStringLiteral("..\\fuori.txt"), false},
        {"parent in rar", QStringLiteral("../fuori.txt"), true},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        QString path;
        if (c.rar) {
            path = dir.filePath(QStringLiteral("x.rar"));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(rarOf({{"buono.txt", "ok"}, {c.entry.toUtf8(), "male"}}));
        } else {
            path =
                zipOf(dir, QStringLiteral("x.zip"), {{QStringLiteral("buono.txt"), "ok"}, {c.entry, "male"}});
        }
        const QString out = dir.filePath(QStringLiteral("dentro/cartella"));
        QString error;
        EXPECT_FALSE(archive_extract::extract(path, out, &error)) << c.name;
        EXPECT_TRUE(error.contains(QStringLiteral("fuori dalla cartella")))
            << c.name << ": " << error.toStdString();
        EXPECT_EQ(filesBelow(dir.path()), QStringList{QFileInfo(path).fileName()})
            << c.name; // nothing written
    }
}

TEST(Extract, DamagedArchiveIsAnError)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("rotto.rar")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(rarOf({{"a.txt", "contenuto"}}).left(40));
    f.close();
    QString error;
    EXPECT_FALSE(archive_extract::extract(f.fileName(), dir.filePath(QStringLiteral("out")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(archive_extract::extract(dir.filePath(QStringLiteral("manca.zip")), dir.path(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("manca.zip")));
}

// An entry of a few bytes that states 3.9 GB: the file is not stretched to the stated size (the
// disk writer would make it 3.9 GB, copied whole when the files are put in place); the
// archive is damaged and said so.
TEST(Extract, StatedSizeBeyondTheDataIsAnError)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("listino.zip"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromHex("504b0304140000000800412b8e5dd90763b600000000000000e90d0000006c6973746172"
                                "76656b2e74787433008030c300c7e02dca3e36000253033f5e2e00504b01021403140000"
                                "000000006c000069041400"));
    f.close();
    QString error;
    QStringList extracted;
    const QString out = dir.filePath(QStringLiteral("out"));
    EXPECT_FALSE(archive_extract::extract(path, out, &error, &extracted));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Archivio ") + path + QStringLiteral(" non leggibile")))
        << error.toStdString();
    EXPECT_TRUE(extracted.isEmpty());
    EXPECT_LT(QFileInfo(out + QStringLiteral("/listarvek.txt")).size(), 1024);
}

// A name that starts with ":" (a resource path to Qt) lands in the folder like any other, not in
// the working directory.
TEST(Extract, ColonNamesStayInTheFolder)
{
    QTemporaryDir dir;
    const QString zip = zipOf(dir, QStringLiteral("listino.zip"),
                              {{QStringLiteral(":x/y.txt"), "uno"}, {QStringLiteral(":z.txt"), "due"}});
    const QString work = dir.filePath(QStringLiteral("lavoro"));
    QDir().mkpath(work);
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work);
    QString error;
    QStringList extracted;
    const QString out = dir.filePath(QStringLiteral("out"));
    const bool done = archive_extract::extract(zip, out, &error, &extracted);
    QDir::setCurrent(previous);
    ASSERT_TRUE(done) << error.toStdString();
    EXPECT_EQ(readAll(out + QStringLiteral("/:x/y.txt")), "uno");
    EXPECT_EQ(readAll(out + QStringLiteral("/:z.txt")), "due");
    EXPECT_TRUE(QDir(work).isEmpty());
}
