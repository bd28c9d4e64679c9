#include "platform/archive/zippackage.h"
#include "support/filebytes.h"
#include "support/fulldisk.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// A package written by Python's zipfile: the script gets the path as its first argument.
void pythonZip(const QString &path, const QString &script)
{
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

} // namespace

// An entry that unpacks, or says it unpacks, past the bound refuses the package without reading
// it whole; a package cut short leaves no entry behind.
TEST(ZipPackage, OversizedAndTruncatedPackagesAreRefused)
{
    QTemporaryDir dir;
    const QString sheet = QStringLiteral("xl/worksheets/sheet1.xml");
    QString error;
    ZipPackage package;

    // A compression bomb: a megabyte of zeros packs into about a kilobyte.
    const QString bomb = dir.filePath(QStringLiteral("bomba.xlsx"));
    pythonZip(bomb,
              QStringLiteral("import sys, zipfile\n"
                             "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED, compresslevel=1)\n"
                             "z.writestr('[Content_Types].xml', '<Types/>')\n"
                             "with z.open('%1', 'w', force_zip64=True) as f:\n"
                             "    for i in range(%2):\n"
                             "        f.write(bytes(1 << 20))\n"
                             "z.close()\n")
                  .arg(sheet)
                  .arg((ZipPackage::maxEntrySize >> 20) + 1));
    ASSERT_LT(QFile(bomb).size(), 1 << 20);
    EXPECT_FALSE(package.read(bomb, &error));
    EXPECT_EQ(error, bomb + QStringLiteral(": ") + sheet + QStringLiteral(" è troppo grande"));
    EXPECT_TRUE(package.names().isEmpty());

    // A small entry whose header declares 4 GB.
    const QString declared = dir.filePath(QStringLiteral("dichiarato.xlsx"));
    pythonZip(declared, QStringLiteral("import sys, zipfile\n"
                                       "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
                                       "z.writestr('%1', '<worksheet/>')\n"
                                       "z.close()\n"
                                       "b = bytearray(open(sys.argv[1], 'rb').read())\n"
                                       "b[22:26] = (0xFFFFFFF0).to_bytes(4, 'little')\n"
                                       "c = b.find(b'PK\\x01\\x02')\n"
                                       "b[c + 24:c + 28] = (0xFFFFFFF0).to_bytes(4, 'little')\n"
                                       "open(sys.argv[1], 'wb').write(b)\n")
                            .arg(sheet));
    EXPECT_FALSE(package.read(declared, &error));
    EXPECT_EQ(error, declared + QStringLiteral(": ") + sheet + QStringLiteral(" è troppo grande"));

    // Cut inside the second entry: the first one, read whole, is not kept.
    const QString cut = dir.filePath(QStringLiteral("troncato.xlsx"));
    pythonZip(cut, QStringLiteral("import sys, zipfile\n"
                                  "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED)\n"
                                  "z.writestr('[Content_Types].xml', '<Types/>')\n"
                                  "z.writestr('%1', 'x' * 5000)\n"
                                  "z.close()\n"
                                  "b = open(sys.argv[1], 'rb').read()\n"
                                  "open(sys.argv[1], 'wb').write(b[:b.find(b'xxxx') + 100])\n")
                       .arg(sheet));
    EXPECT_FALSE(package.read(cut, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(package.names().isEmpty());
}

namespace {

// The most memory this process has held so far, in bytes.
qint64 peakMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVEK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TARVEK_ASAN 1
#endif

// What the process may grow by beyond what a package holds: under the address sanitizer freed
// blocks stay in its quarantine (256 MB by default) and every byte touched has its shadow (1/8).
constexpr qint64 memoryBeyond(qint64 held)
{
#ifdef TARVEK_ASAN
    const qint64 quarantine = qint64(256) << 20;
    return (qint64(64) << 20) + quarantine + (held + quarantine) / 8;
#else
    (void)held;
    return qint64(64) << 20;
#endif
}

} // namespace

// Entries each within their bound but too large together are refused before memory fills.
TEST(ZipPackage, EntriesTooLargeTogetherAreRefused)
{
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("otto.xlsx"));
    pythonZip(big,
              QStringLiteral("import sys, zipfile\n"
                             "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED, compresslevel=1)\n"
                             "block = bytes(1 << 20)\n"
                             "for n in range(8):\n"
                             "    with z.open('xl/media/image%d.bin' % n, 'w', force_zip64=True) as f:\n"
                             "        for i in range(120):\n"
                             "            f.write(block)\n"
                             "z.close()\n"));
    const qint64 before = peakMemory();
    ZipPackage package;
    QString error;
    EXPECT_FALSE(package.read(big, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("supera"))) << error.toStdString();
    EXPECT_TRUE(package.names().isEmpty());
    // Eight entries of 120 MB: read whole they would exceed this bound, sanitizer or not.
    EXPECT_LT(peakMemory() - before, ZipPackage::maxTotalSize + memoryBeyond(ZipPackage::maxTotalSize));
}

// An entry without a name cannot be written back: it is left out, and the package saves.
TEST(ZipPackage, EntryWithoutANameIsLeftOut)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("senzanome.xlsx"));
    pythonZip(path, QStringLiteral("import sys, zipfile\n"
                                   "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                                   "z.writestr('[Content_Types].xml', '<Types/>')\n"
                                   "z.writestr(zipfile.ZipInfo(''), 'niente')\n"
                                   "z.writestr('xl/workbook.xml', '<workbook/>')\n"
                                   "z.close()\n"));
    ZipPackage package;
    QString error;
    ASSERT_TRUE(package.read(path, &error)) << error.toStdString();
    EXPECT_EQ(package.names(), QStringList({"[Content_Types].xml", "xl/workbook.xml"}));
    EXPECT_TRUE(package.write(path, &error)) << error.toStdString();
    ZipPackage again;
    ASSERT_TRUE(again.read(path, &error)) << error.toStdString();
    EXPECT_EQ(again.entry(QStringLiteral("xl/workbook.xml")), "<workbook/>");
}

// A package that does not fit on the disk fails with the file and the cause, and the old one stays.
TEST(ZipPackage, AFullDiskKeepsTheOldPackage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ordine.xlsx"));
    ZipPackage package;
    package.setEntry(QStringLiteral("xl/workbook.xml"), "<workbook/>");
    QString error;
    ASSERT_TRUE(package.write(path, &error)) << error.toStdString();
    const QByteArray old = readBytes(path);

    // Random bytes do not pack: the new package is about their size.
    QByteArray noise(60000, Qt::Uninitialized);
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + (i >> 3) * 104729) % 251);
    package.setEntry(QStringLiteral("xl/media/image1.png"), noise);
    const QString whole = dir.filePath(QStringLiteral("intero.xlsx"));
    ASSERT_TRUE(package.write(whole, &error));
    {
        const FileSizeLimit fullDisk(QFile(whole).size() - 2000);
        EXPECT_FALSE(package.write(path, &error));
    }
    EXPECT_TRUE(error.contains(QStringLiteral("disco pieno")) && error.contains(path)) << error.toStdString();
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}
