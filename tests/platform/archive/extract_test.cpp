#include "download/estrazione.h"
#include "platform/archive/extract.h"
#include "platform/archive/zippackage.h"
#include "support/archivefiles.h"
#include "support/filebytes.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace {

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

// A RAR archive of stored files, as WinRAR writes one with "-m0".
QByteArray rarOf(const QList<std::pair<QByteArray, QByteArray>> &files)
{
    QList<archivefiles::Entry> entries;
    for (const auto &[name, content] : files)
        entries.append({name, content});
    return archivefiles::rar4(entries);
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
    EXPECT_EQ(readBytes(out + QStringLiteral("/listarvek.txt")), "riga 1\r\n"); // replaced whole
    EXPECT_EQ(readBytes(out + QStringLiteral("/sub/voriradura.txt")), QByteArray(70000, 'v'));
    EXPECT_EQ(readBytes(out + QStringLiteral("/agelistarvek.txt")), "listino agenti");
    EXPECT_EQ(readBytes(out + QStringLiteral("/darurazavev.txt")), "partecipazioni");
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

// The reading library's reasons reach the clerk in Italian; its own words go to the error log.
TEST(Extract, ReasonsInTheUsersWordsLibraryWordsInTheLog)
{
    QTemporaryDir dir;
    const QByteArray rar = archivefiles::rar5({{"listarvek.txt", QByteArray(4000, 'l')}});
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *words;
    } cases[] = {{"listarvek.rar", rar.left(rar.size() / 2), "troncato"},
                 {"listarvek.zip", "Questo non è un archivio, ma un messaggio di errore del server.\r\n",
                  "non è un archivio zip o rar"}};
    const QString log = dir.filePath(QStringLiteral("errori.log"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        writeBytes(path, c.bytes);
        QString error, detail;
        EXPECT_FALSE(archive_extract::extract(path, dir.filePath(QStringLiteral("out")), &error, nullptr, {},
                                              &detail));
        EXPECT_TRUE(
            error.startsWith(QStringLiteral("Archivio ") + path + QStringLiteral(" non leggibile: ")) &&
            error.contains(QString::fromUtf8(c.words)))
            << error.toStdString();
        for (const char *english : {"Truncated", "Unrecognized", "file data", "format"})
            EXPECT_FALSE(error.contains(QLatin1String(english))) << error.toStdString();
        EXPECT_FALSE(detail.isEmpty());

        // Through the unpacking of a download: the log keeps the library's words.
        download::ArchivioEstratto estratto;
        EXPECT_FALSE(estratto.estrai(path, dir.filePath(QStringLiteral("appoggio")), &error, log));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.words))) << error.toStdString();
        EXPECT_TRUE(readBytes(log).contains(detail.toUtf8())) << readBytes(log).toStdString();
    }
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
    // Refused as too large before anything is written, or as damaged once the data ran out.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Archivio ") + path + QStringLiteral(" rifiutato")) ||
                error.startsWith(QStringLiteral("Archivio ") + path + QStringLiteral(" non leggibile")))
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
    EXPECT_EQ(readBytes(out + QStringLiteral("/:x/y.txt")), "uno");
    EXPECT_EQ(readBytes(out + QStringLiteral("/:z.txt")), "due");
    EXPECT_TRUE(QDir(work).isEmpty());
}

// A link entry, hard or symbolic, would make a name of the folder stand for any file of the disk,
// and a RAR 5 "file copy" of another entry would land as an empty file (the reading library takes
// it for a plain one): refused whole, naming the archive, nothing written, the file it names
// untouched.
TEST(Extract, LinkEntriesAreRefused)
{
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("segreto.txt"));
    writeBytes(secret, "riservato");
    const QString path = dir.filePath(QStringLiteral("listarvek.rar"));
    const QString out = dir.filePath(QStringLiteral("tarvek"));
    for (const QByteArray &archive :
         {archivefiles::rar5({{"leggimi.txt", "ok"}, {"listarvek.txt", {}, QFile::encodeName(secret)}}),
          archivefiles::rar5(
              {{"leggimi.txt", "ok"}, {"listarvek.txt", {}, {}, false, false, "leggimi.txt"}})}) {
        writeBytes(path, archive);
        QString error;
        EXPECT_FALSE(archive_extract::extract(path, out, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("\"listarvek.txt\" è un collegamento")) &&
                    error.contains(path))
            << error.toStdString();
        EXPECT_FALSE(QDir(out).exists());
        EXPECT_EQ(readBytes(secret), "riservato");
    }
    QString error;

    // The same archive without the link is taken.
    writeBytes(path, archivefiles::rar5({{"leggimi.txt", "ok"}, {"listarvek.txt", "listino"}}));
    QStringList extracted;
    ASSERT_TRUE(archive_extract::extract(path, out, &error, &extracted)) << error.toStdString();
    EXPECT_EQ(extracted, (QStringList{"leggimi.txt", "listarvek.txt"}));
    EXPECT_EQ(readBytes(out + QStringLiteral("/listarvek.txt")), "listino");
}

// A stored entry keeps its data unpacked, with a checksum the reading library does not test: a
// flipped byte fails the extraction, in either RAR format, and the intact neighbour passes.
TEST(Extract, StoredRarEntryWithADamagedByteIsRefused)
{
    const QByteArray listino = "000000001PASTA DI SEMOLA\r\n000000002CAFF\xC8\r\n";
    for (const bool v5 : {false, true}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("listarvek.rar"));
        const auto archive = [&](bool damaged) {
            const QList<archivefiles::Entry> entries = {{"listarvek.txt", listino, {}, damaged}};
            return v5 ? archivefiles::rar5(entries) : archivefiles::rar4(entries);
        };
        writeBytes(path, archive(true));
        QString error;
        QStringList extracted;
        EXPECT_FALSE(archive_extract::extract(path, dir.filePath(QStringLiteral("a")), &error, &extracted))
            << v5;
        EXPECT_TRUE(error.contains(QStringLiteral("\"listarvek.txt\" è rovinata")))
            << v5 << error.toStdString();
        EXPECT_TRUE(extracted.isEmpty()) << v5;

        writeBytes(path, archive(false));
        ASSERT_TRUE(archive_extract::extract(path, dir.filePath(QStringLiteral("b")), &error))
            << error.toStdString();
        EXPECT_EQ(readBytes(dir.filePath(QStringLiteral("b/listarvek.txt"))), listino) << v5;
    }
}

// Folders among the files have no checksum of their own: each file is still held to its own, in
// either RAR format.
TEST(Extract, RarFoldersLeaveEachFileItsOwnChecksum)
{
    const QByteArray listino = "000000001PASTA DI SEMOLA\r\n000000002CAFF\xC8\r\n";
    for (const bool v5 : {false, true}) {
        for (const bool damaged : {false, true}) {
            SCOPED_TRACE(std::string(v5 ? "RAR 5" : "RAR 4") + (damaged ? ", damaged" : ", intact"));
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("listarvek.rar"));
            const QList<archivefiles::Entry> entries = {
                {"dati", {}, {}, false, true},
                {"dati/leggimi.txt", "leggimi"},
                {"dati/vecchi", {}, {}, false, true},
                {"dati/vecchi/listarvek.txt", listino, {}, damaged},
            };
            writeBytes(path, v5 ? archivefiles::rar5(entries) : archivefiles::rar4(entries));
            const QString out = dir.filePath(QStringLiteral("out"));
            QString error;
            QStringList extracted;
            EXPECT_EQ(archive_extract::extract(path, out, &error, &extracted), !damaged)
                << error.toStdString();
            if (damaged) {
                EXPECT_TRUE(error.contains(QStringLiteral("\"dati/vecchi/listarvek.txt\" è rovinata")))
                    << error.toStdString();
                continue;
            }
            EXPECT_EQ(extracted, (QStringList{"dati/leggimi.txt", "dati/vecchi/listarvek.txt"}));
            EXPECT_EQ(readBytes(out + QStringLiteral("/dati/vecchi/listarvek.txt")), listino);
        }
    }
}

// What an archive unpacks to is bounded: an entry that states too much is refused before anything
// is written; one that states less than it holds is stopped as it grows; the entries together are
// bounded too.
TEST(Extract, WhatAnArchiveUnpacksIsBounded)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString bomb = dir.filePath(QStringLiteral("listarvek.zip"));
    writeBytes(bomb, archivefiles::zipOfZeros("listarvek.txt", 1 + 258 * qint64(1200000), true)); // 310 MB
    ASSERT_LT(QFileInfo(bomb).size(), 2 << 20);
    QString error;
    EXPECT_FALSE(archive_extract::extract(bomb, out, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("\"listarvek.txt\" è più grande"))) << error.toStdString();
    EXPECT_FALSE(QDir(out).exists());

    const archive_extract::Limits small{1 << 20, 3 << 19};
    writeBytes(bomb, archivefiles::zipOfZeros("listarvek.txt", 1 + 258 * 8000, false)); // 2 MB, stated small
    EXPECT_FALSE(archive_extract::extract(bomb, out, &error, nullptr, small));
    EXPECT_TRUE(error.contains(QStringLiteral("\"listarvek.txt\" è più grande"))) << error.toStdString();
    EXPECT_LE(QFileInfo(out + QStringLiteral("/listarvek.txt")).size(), 1 << 20);

    const QString rar = dir.filePath(QStringLiteral("due.rar"));
    writeBytes(rar,
               archivefiles::rar4({{"a.txt", QByteArray(900000, 'a')}, {"b.txt", QByteArray(900000, 'b')}}));
    EXPECT_FALSE(archive_extract::extract(rar, dir.filePath(QStringLiteral("due")), &error, nullptr, small));
    EXPECT_TRUE(error.contains(QStringLiteral("\"b.txt\" è più grande"))) << error.toStdString();
    // Each alone is within the bounds.
    writeBytes(rar, archivefiles::rar4({{"a.txt", QByteArray(900000, 'a')}}));
    EXPECT_TRUE(archive_extract::extract(rar, dir.filePath(QStringLiteral("uno")), &error, nullptr, small))
        << error.toStdString();
}
