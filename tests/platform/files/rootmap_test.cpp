/*
 * Checks how Windows-style program paths are turned into real paths below one root folder, on a
 * file system that tells upper from lower case. Most tests build a small tree, make a RootMap over
 * it and compare what it returns with the spelling on disk. Single paths go through local, or
 * through find where several entries may answer; patterns go through matches and exists, whose
 * wildcard rules are also tested alone, without files.
 */
#include "platform/files/rootmap.h"
#include "support/files_print.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Gives each test its own empty root. The helpers take paths relative to it with forward slashes,
// and GoogleTest builds a new fixture object for every test, so no file carries over from one to
// the next.
class RootMapTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Cleaned because results are compared as strings, and a different spelling of the same folder
    // would not be equal.
    QString root() const { return QDir::cleanPath(m_dir.path()); }

    // Creates a file below the root (folders as needed).
    void touch(const QString &relative, const QByteArray &content = "x")
    {
        const QString path = root() + u'/' + relative;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        // The file is closed, and its content flushed, when this object goes out of scope, so it
        // is complete once touch returns.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    void mkdir(const QString &relative) { ASSERT_TRUE(QDir().mkpath(root() + u'/' + relative)); }

    QString under(const QString &relative) const
    {
        // An empty path stands for the root itself, without a trailing slash, which is what local
        // must give for "C:\".
        return relative.isEmpty() ? root() : root() + u'/' + relative;
    }

    // Takes the root off again, so that expected lists do not depend on the name of the temporary
    // folder.
    QStringList names(const QStringList &paths) const
    {
        QStringList result;
        for (const QString &path : paths)
            result << QDir(root()).relativeFilePath(path);
        return result;
    }

    QTemporaryDir m_dir;
};

TEST_F(RootMapTest, EveryProgramPathMapsBelowTheRoot)
{
    touch("Tarvek/ORDINE.XLS");
    touch("pc/04/a.txt");
    const RootMap map(root());

    const struct
    {
        // The drive letter is dropped, whichever it is. In "C:\tarvek\..\..\..\etc\passwd" the
        // first ".." undoes tarvek and the other two have nothing left to undo, so the result is
        // etc/passwd below the root.
        const char *program;
        const char *local;
    } cases[] = {
        {"C:\\tarvek\\ordine.xls", "Tarvek/ORDINE.XLS"},
        {"c:\\TARVEK\\Ordine.Xls", "Tarvek/ORDINE.XLS"},
        {"\\tarvek\\ordine.xls", "Tarvek/ORDINE.XLS"},
        {"D:/tarvek/ordine.xls", "Tarvek/ORDINE.XLS"},
        {"/tarvek/ordine.xls", "Tarvek/ORDINE.XLS"},
        {"C:tarvek\\ordine.xls", "Tarvek/ORDINE.XLS"},
        {"tarvek\\ordine.xls", "Tarvek/ORDINE.XLS"},
        {"C:\\\\tarvek\\\\.\\ordine.xls", "Tarvek/ORDINE.XLS"},
        // Blanks left by fixed-width fields, as Windows ignores them.
        {"C:\\tarvek  \\ordine.xls   ", "Tarvek/ORDINE.XLS"},
        // Missing components keep the spelling given.
        {"C:\\tarvek\\Nuova\\File.TXT", "Tarvek/Nuova/File.TXT"},
        {"C:\\Meteor\\EACQ.DAT", "Meteor/EACQ.DAT"},
        // ".." stops at the root.
        {"C:\\tarvek\\..\\tarvek\\ordine.xls", "Tarvek/ORDINE.XLS"},
        {"C:\\tarvek\\..\\..\\..\\etc\\passwd", "etc/passwd"},
        {"..\\..\\x", "x"},
        {"C:\\..", ""},
        {"C:\\", ""},
        {"C:", ""},
        // A network share maps below the root by machine name.
        {"\\\\PC\\04\\a.txt", "pc/04/a.txt"},
        {"//PC/05/b.txt", "pc/05/b.txt"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(map.local(QString::fromUtf8(c.program)), under(QString::fromUtf8(c.local))) << c.program;
}

TEST_F(RootMapTest, SpellingsThatDifferOnlyByCaseGiveTheFirstInNameOrder)
{
    touch("dup/dati.txt");
    touch("dup/Dati.txt");
    touch("dup/DATI.TXT");
    mkdir("Dup2/SUB");
    mkdir("dup2/sub");
    const RootMap map(root());
    // Capitals sort before small letters here, so DATI.TXT wins even though dati.txt is spelled
    // exactly as asked.
    EXPECT_EQ(map.local("\\DUP\\dati.txt"), under("dup/DATI.TXT"));
    // The choice is made at each folder on the way: Dup2 before dup2, then SUB inside it. The
    // missing x keeps its spelling.
    EXPECT_EQ(map.local("\\dup2\\sub\\x"), under("Dup2/SUB/x"));
}

// find names every entry that answers a name when more than one does, at the file or at a folder
// on the way; a name that answers one entry, or none yet, is found as local maps it.
TEST_F(RootMapTest, FindNamesEveryEntryThatAnswersOneName)
{
    touch("dup/dati.txt");
    touch("dup/Dati.txt");
    touch("dup/DATI.TXT");
    touch("dup/altro.txt");
    touch("Dup2/SUB/x");
    touch("dup2/sub/x");
    const RootMap map(root());
    const struct
    {
        const char *program;
        // Holds the entries at the level where the name first splits: for "\dup2\sub\x" these are
        // the two folders, not the files inside them.
        QStringList ambiguous; // relative to the root
        const char *path;      // when not ambiguous
    } cases[] = {
        {"C:\\dup\\dati.txt", {"dup/DATI.TXT", "dup/Dati.txt", "dup/dati.txt"}, nullptr},
        {"\\DUP\\ALTRO.TXT", {}, "dup/altro.txt"},
        {"\\dup\\nuovo.txt", {}, "dup/nuovo.txt"},
        {"\\dup2\\sub\\x", {"Dup2", "dup2"}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program);
        const RootMap::Found found = map.find(QString::fromUtf8(c.program));
        EXPECT_EQ(names(found.ambiguous), c.ambiguous);
        if (c.path) {
            EXPECT_EQ(found.path, under(QString::fromUtf8(c.path)));
        }
    }
    // A local path inside the root, as a listing gave it.
    EXPECT_EQ(names(map.find(under("dup/Dati.txt")).ambiguous),
              (QStringList{"dup/DATI.TXT", "dup/Dati.txt", "dup/dati.txt"}));
    EXPECT_FALSE(map.find(under("dup/altro.txt")).isAmbiguous());
}

TEST_F(RootMapTest, LocalPathsInsideTheRootStayAsTheyAre)
{
    touch("Tarvek/dati.db");
    const RootMap map(root());
    EXPECT_EQ(map.local(under("Tarvek/dati.db")), under("Tarvek/dati.db"));
    // Mapping a path that is already mapped changes nothing, so a result of local can be passed in
    // again.
    EXPECT_EQ(map.local(map.local("\\TARVEK\\DATI.DB")), under("Tarvek/dati.db"));
    EXPECT_EQ(map.local(root()), root());
    // Not inside the root: a program path like any other.
    EXPECT_EQ(map.local("/etc/passwd"), under("etc/passwd"));
    // Not inside: a program path whose ".." steps back below the root.
    EXPECT_EQ(map.local(root() + "/../outside"), under(QFileInfo(root()).path().mid(1) + "/outside"));
    // Begins with the same characters as the root, but no separator follows them, so it is a
    // different folder and is mapped like a program path. mid(1) drops the leading slash because
    // under adds one.
    EXPECT_EQ(map.local(root() + "x/y"), under(root().mid(1) + "x/y"));
}

TEST_F(RootMapTest, AnEmptyRootIsTheHomeFolder)
{
    EXPECT_EQ(RootMap().root(), QDir::cleanPath(QDir::homePath()));
    EXPECT_EQ(RootMap(root() + "/").root(), root());
}

TEST(RootMapWildcard, WindowsSemanticsWithoutCase)
{
    const struct
    {
        // "*.*" also takes names without a dot, while "*." takes only those. A "?" may stand for
        // no character at the end or before a dot: "dati?.txt" matches dati.txt and dati1.txt, but
        // not dati12.txt. The last row needs case folding beyond ASCII.
        const char *pattern;
        const char *name;
        bool matches;
    } cases[] = {
        {"*.*", "DATI1", true},
        {"*.*", "dati.txt", true},
        {"*.*", "a.b.c", true},
        {"*", "a.b", true},
        {"dati*", "dati.txt", true},
        {"dati*", "DATI1", true},
        {"dati*", "dati", true},
        {"dati*", "dat", false},
        {"dati*", "xdati", false},
        {"PDTI.DAT*", "pdti.dat", true},
        {"PDTI.DAT*", "PDTI.DAT001", true},
        {"PDTI.DAT*", "PDTI.DA", false},
        {"ORDINE*.txt", "ordine_12.TXT", true},
        {"ORDINE*.txt", "Ordine.txt", true},
        {"ORDINE*.txt", "ordine.txt.bak", false},
        {"ORDINE*.txt", "ordine", false},
        {"*.txt", "a.b.txt", true},
        {"*.txt", "txt", false},
        {"*.DAT", "x.dat", true},
        {"eacq*.*", "EACQ", true},
        {"eacq*.*", "eacq.dat", true},
        {"*.", "dati", true},
        {"*.", "dati.txt", false},
        {"dati.*", "dati", true},
        {"dati?.txt", "dati1.txt", true},
        {"dati?.txt", "dati.txt", true},
        {"dati?.txt", "dati12.txt", false},
        {"a?", "a", true},
        {"a?", "ab", true},
        {"a?", "abc", false},
        {"2024*.txt", "2024001.txt", true},
        {"2024*.txt", "2023001.txt", false},
        {"ordine_del*.*", "ORDINE_DEL_3.xls", true},
        {"\xc3\xa8*", "\xc3\x88.txt", true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(RootMap::wildcardMatch(QString::fromUtf8(c.pattern), QString::fromUtf8(c.name)), c.matches)
            << c.pattern << " / " << c.name;
    }
}

TEST_F(RootMapTest, MatchesGivesRegularFilesInNameOrder)
{
    touch("Tarvek/ordine2.txt");
    touch("Tarvek/ORDINE1.TXT");
    touch("Tarvek/Ordine10.txt");
    touch("Tarvek/ordine.txt.bak");
    // Hidden by its leading dot, so it is missing even from the "*.*" list below.
    touch("Tarvek/.ordine0.txt");
    touch("Tarvek/note.doc");
    // A folder whose name fits the pattern, to show that only files are listed.
    mkdir("Tarvek/ordine3.txt");
    const RootMap map(root());

    EXPECT_EQ(names(map.matches("C:\\tarvek\\ORDINE*.txt")),
              (QStringList{"Tarvek/ORDINE1.TXT", "Tarvek/Ordine10.txt", "Tarvek/ordine2.txt"}));
    // The order ignores case and compares digits as characters, not as numbers: Ordine10.txt comes
    // before ordine2.txt because "1" sorts before "2".
    EXPECT_EQ(names(map.matches("\\tarvek\\*.*")),
              (QStringList{"Tarvek/note.doc", "Tarvek/ordine.txt.bak", "Tarvek/ORDINE1.TXT",
                           "Tarvek/Ordine10.txt", "Tarvek/ordine2.txt"}));
    // The same pattern given as a local path.
    EXPECT_EQ(names(map.matches(under("Tarvek/ordine*.txt"))),
              (QStringList{"Tarvek/ORDINE1.TXT", "Tarvek/Ordine10.txt", "Tarvek/ordine2.txt"}));
}

TEST_F(RootMapTest, ExistenceAndEmptyResults)
{
    touch("BHT/ORDERS/B.DAT");
    touch("BHT/ORDERS/a.dat");
    touch("pc/04/lettura.txt");
    mkdir("tarvek/cartella");
    const RootMap map(root());

    // Ignoring case puts a.dat before B.DAT; a plain comparison of character codes would turn them
    // round.
    EXPECT_EQ(names(map.matches("\\bht\\orders\\*.DAT")),
              (QStringList{"BHT/ORDERS/a.dat", "BHT/ORDERS/B.DAT"}));
    EXPECT_EQ(names(map.matches("\\\\PC\\04\\*.txt")), QStringList{"pc/04/lettura.txt"});
    EXPECT_TRUE(map.exists("\\BHT\\orders\\b.dat"));
    // A pattern exists when at least one file matches it. Folders do not count, which is why
    // cartella and the root itself give false below.
    EXPECT_TRUE(map.exists("\\bht\\ORDERS\\*.dat"));
    EXPECT_FALSE(map.exists("\\bht\\orders\\*.txt"));
    EXPECT_FALSE(map.exists("\\bht\\orders\\c.dat"));
    EXPECT_FALSE(map.exists("\\tarvek\\cartella"));
    EXPECT_FALSE(map.exists("\\missing\\*.*"));
    EXPECT_FALSE(map.exists("C:\\"));
}

} // namespace

TEST_F(RootMapTest, ListingNamesWithSeparatorsOrDotDotAreNoCandidates)
{
    // On this file system a name may hold what a program path reads as folders.
    touch("tarvek/dati.db", "database");
    // The backslashes are part of one file name here. Read as a program path, the same text enters
    // dati2024, steps back out and ends at dati.db, a different file. The name fits the pattern
    // used below, yet must not be listed.
    touch("tarvek/dati2024\\..\\dati.db", "trap");
    // Two dots in a row are enough to leave a name out, even with no separator beside them.
    touch("tarvek/dati2024..txt", "trap");
    touch("tarvek/dati2024b.txt", "letture");
    const RootMap map(root());

    const QStringList found = map.matches("C:\\tarvek\\dati2024*.*");
    EXPECT_EQ(names(found), QStringList{"tarvek/dati2024b.txt"});
    // Every path returned is the very file listed.
    for (const QString &path : found) {
        EXPECT_EQ(QFileInfo(path).path(), under("tarvek"));
        EXPECT_TRUE(QFileInfo(path).isFile());
    }
    EXPECT_FALSE(RootMap::isPlainName("a\\b"));
    EXPECT_FALSE(RootMap::isPlainName(".."));
    // Single dots inside a name are allowed, however many there are.
    EXPECT_TRUE(RootMap::isPlainName("ord.001.txt"));
}
