#include "platform/archive/zippackage.h"

#include <gtest/gtest.h>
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
