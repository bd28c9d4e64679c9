#include "platform/files/fileops.h"
#include "platform/files/rootmap.h"
#include "support/filebytes.h"
#include "support/files_print.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(FileOps, CopyReplaceOverwritesAndNeverLosesTheTarget)
{
    QTemporaryDir dir;
    const QString from = dir.filePath("ricevi.csv");
    const QString to = dir.filePath("letture.csv");
    writeBytes(from, "nuovo");
    writeBytes(to, "vecchio contenuto");

    EXPECT_TRUE(files::copyReplace(from, to));
    EXPECT_EQ(readBytes(to), "nuovo");
    EXPECT_EQ(readBytes(from), "nuovo");

    // Onto itself: the file stays whole.
    EXPECT_TRUE(files::copyReplace(from, from));
    EXPECT_EQ(readBytes(from), "nuovo");

    // A missing source leaves the target alone.
    EXPECT_FALSE(files::copyReplace(dir.filePath("manca.csv"), to));
    EXPECT_EQ(readBytes(to), "nuovo");
    EXPECT_FALSE(files::copyReplace(from, dir.filePath("manca/letture.csv")));
}

TEST(FileOps, RemoveMatchingCountsTheFilesDeleted)
{
    QTemporaryDir dir;
    const RootMap map(dir.path());
    writeBytes(dir.filePath("meteor/EACQ.DAT"), "1");
    writeBytes(dir.filePath("meteor/eacq1.txt"), "2");
    writeBytes(dir.filePath("meteor/dati.dat"), "3");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("meteor/eacq.dir")));

    EXPECT_EQ(files::removeMatching(map, "C:\\meteor\\eacq*.*"), 2);
    EXPECT_FALSE(QFile::exists(dir.filePath("meteor/EACQ.DAT")));
    EXPECT_TRUE(QFile::exists(dir.filePath("meteor/dati.dat")));
    EXPECT_TRUE(QFileInfo(dir.filePath("meteor/eacq.dir")).isDir());
    EXPECT_EQ(files::removeMatching(map, "C:\\meteor\\eacq*.*"), 0);
    EXPECT_EQ(files::removeMatching(map, "C:\\manca\\*.*"), 0);
}

} // namespace
