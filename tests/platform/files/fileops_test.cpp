/*
 * Runs the calls that replace, delete or write files against real files in a temporary folder made
 * fresh for each test. Known bytes go in, the call is made, and the bytes are read back, so a call
 * that returns the right value but leaves the wrong content still fails. Failing calls are checked
 * for what they leave on disk as well as for their result. The reason for a failure comes out
 * through an optional last argument, which several calls leave off.
 */
#include "platform/files/fileops.h"
#include "platform/files/rootmap.h"
#include "platform/files/textfile.h"
#include "support/filebytes.h"
#include "support/files_print.h"
#include "support/fulldisk.h"

#include <functional>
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
    // Longer than the new content, so a copy that wrote over the start without truncating would
    // leave a tail and fail the comparison.
    writeBytes(to, "vecchio contenuto");

    EXPECT_TRUE(files::copyReplace(from, to));
    EXPECT_EQ(readBytes(to), "nuovo");
    EXPECT_EQ(readBytes(from), "nuovo");

    // Onto itself: the file stays whole.
    EXPECT_TRUE(files::copyReplace(from, from));
    // Source and target are one file here: emptying or removing the target before reading the
    // source would lose the content.
    EXPECT_EQ(readBytes(from), "nuovo");

    // A missing source leaves the target alone.
    EXPECT_FALSE(files::copyReplace(dir.filePath("manca.csv"), to));
    EXPECT_EQ(readBytes(to), "nuovo");
    EXPECT_FALSE(files::copyReplace(from, dir.filePath("manca/letture.csv")));
}

// Every road by which the program puts a file in place of an older one (written whole, copied
// over, cleared before it is written anew, renamed over), with a folder where the file should be:
// the folder stays, with what it holds, and the reason names it as a folder; with a file there the
// road goes. What the roads say is what the windows show.
TEST(FileOps, EveryRoadThatReplacesAFileNamesAFolderInItsPlace)
{
    QTemporaryDir dir;
    const QString sorgente = dir.filePath("nuovo.pdf");
    writeBytes(sorgente, "%PDF nuovo");
    const QString target = dir.filePath("ORDINE.PDF");
    const struct
    {
        const char *via;
        // Wraps calls with different arguments in one signature, so that the loop can run the same
        // checks on each.
        std::function<bool(QString *)> sostituisci;
        bool scrive; // the road leaves the new bytes in place
    } vie[] = {
        {"written whole", [&](QString *e) { return files::writeWhole(target, "%PDF nuovo", e); }, true},
        {"copied over", [&](QString *e) { return files::copyReplace(sorgente, target, e); }, true},
        {"cleared to be written anew", [&](QString *e) { return files::removeToReplace(target, e); }, false},
        {"renamed over",
         [&](QString *e) {
             // A successful replaceWith uses up its source, and the loop calls each road twice, so
             // the source is written again on every call.
             writeBytes(dir.filePath("pronto.pdf"), "%PDF nuovo");
             return files::replaceWith(dir.filePath("pronto.pdf"), target, e);
         },
         true},
    };
    for (const auto &v : vie) {
        SCOPED_TRACE(v.via);
        // Makes the target itself a folder, with another inside it to show that the contents
        // survive too.
        ASSERT_TRUE(QDir().mkpath(target + QStringLiteral("/dentro")));
        QString perche;
        EXPECT_FALSE(v.sostituisci(&perche));
        EXPECT_EQ(perche, QStringLiteral("c'è una cartella con quel nome"));
        EXPECT_TRUE(QFileInfo(target + QStringLiteral("/dentro")).isDir());
        ASSERT_TRUE(QDir(target).removeRecursively());

        writeBytes(target, "vecchio");
        perche.clear();
        EXPECT_TRUE(v.sostituisci(&perche)) << perche.toStdString();
        // The road that only clears leaves no file, and readBytes is then expected to give its
        // "<unreadable>" marker.
        EXPECT_EQ(readBytes(target), v.scrive ? QByteArray("%PDF nuovo") : QByteArray("<unreadable>"));
        // Frees the name for the next pass, where mkpath would fail on a file standing there.
        QFile::remove(target);
    }
}

TEST(FileOps, RemoveMatchingCountsTheFilesDeleted)
{
    QTemporaryDir dir;
    const RootMap map(dir.path());
    writeBytes(dir.filePath("meteor/EACQ.DAT"), "1");
    writeBytes(dir.filePath("meteor/eacq1.txt"), "2");
    writeBytes(dir.filePath("meteor/dati.dat"), "3");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("meteor/eacq.dir")));

    // EACQ.DAT and eacq1.txt match whatever their case, dati.dat does not, and the folder eacq.dir
    // matches by name but is not a file: hence 2.
    EXPECT_EQ(files::removeMatching(map, "C:\\meteor\\eacq*.*"), 2);
    EXPECT_FALSE(QFile::exists(dir.filePath("meteor/EACQ.DAT")));
    EXPECT_TRUE(QFile::exists(dir.filePath("meteor/dati.dat")));
    EXPECT_TRUE(QFileInfo(dir.filePath("meteor/eacq.dir")).isDir());
    EXPECT_EQ(files::removeMatching(map, "C:\\meteor\\eacq*.*"), 0);
    EXPECT_EQ(files::removeMatching(map, "C:\\manca\\*.*"), 0);
}

} // namespace

TEST(FileOps, WholeFileWritesLeaveTheOldFileOnAFullDisk)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("dati.txt");
    const QByteArray old(300, 'v');
    writeBytes(target, old);
    // Each line is 38 characters plus a two-byte line end, so the whole text takes 20 * 40 = 800
    // bytes, well past the limit of 200 set below.
    const QStringList lines(20, QString(38, u'n'));
    {
        // The limit holds for this block only; the same lines must be written in full once it is
        // lifted.
        const FileSizeLimit fullDisk(200);
        QString error;
        EXPECT_FALSE(textfile::writeLines(target, lines, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(files::writeWhole(target, QByteArray(400, 'n'), &error));
    }
    EXPECT_EQ(readBytes(target), old);
    // Hidden entries are listed too, so a temporary file left behind by a failed write would show
    // up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"dati.txt"});

    EXPECT_TRUE(textfile::writeLines(target, lines));
    EXPECT_EQ(readBytes(target).size(), 20 * 40);
}

TEST(FileOps, ReplaceWithRenamesOverTheTargetInOneStep)
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("nuovo.part"), "nuovo");
    writeBytes(dir.filePath("letture.csv"), "vecchio");
    EXPECT_TRUE(files::replaceWith(dir.filePath("nuovo.part"), dir.filePath("letture.csv")));
    EXPECT_EQ(readBytes(dir.filePath("letture.csv")), "nuovo");
    EXPECT_FALSE(QFile::exists(dir.filePath("nuovo.part")));
    QString error;
    EXPECT_FALSE(files::replaceWith(dir.filePath("manca"), dir.filePath("letture.csv"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readBytes(dir.filePath("letture.csv")), "nuovo");
}
