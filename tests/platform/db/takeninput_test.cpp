#include "platform/db/database.h"
#include "platform/db/takeninput.h"
#include "support/childprocess.h"
#include "support/files_print.h"
#include "support/smalldisk.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <unistd.h>

using Kind = TakenInput::Kind;

namespace {

class TakenInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.create(dir.filePath(QStringLiteral("dati.db"))));
        ASSERT_TRUE(QDir().mkpath(folder()));
    }

    QString folder() const { return dir.filePath(QStringLiteral("in")); }
    QString input() const { return folder() + QStringLiteral("/dati.txt"); }

    void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Every entry of the input folder, hidden ones included.
    QStringList entries() const
    {
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // An import: the file is noted inside the transaction that commits.
    void commit(TakenInput &in)
    {
        Transaction tx(db);
        in.record();
        tx.commit();
    }

    // A child process takes the file and ends without any clean-up, after or before its commit.
    void crashedRun(const QString &path, bool committed, Kind kind = Kind::Adds)
    {
        const int code = exitCodeInChild([&] {
            Database own;
            if (!own.open(dir.filePath(QStringLiteral("dati.db"))))
                return 2;
            TakenInput in = TakenInput::take(own, path, kind);
            if (!in.taken())
                return 3;
            if (committed) {
                Transaction tx(own);
                in.record();
                tx.commit();
            }
            _exit(0); // without giving the file back
        });
        ASSERT_EQ(code, 0);
    }

    QTemporaryDir dir;
    Database db;
};

} // namespace

TEST_F(TakenInputTest, TakenAsideReadThenDeletedAndNewReadingsWait)
{
    write(input(), "prime letture");
    TakenInput in = TakenInput::take(db, input(), Kind::Adds);
    ASSERT_TRUE(in.taken()) << in.reason().toStdString();
    EXPECT_FALSE(QFile::exists(input()));
    EXPECT_EQ(QFileInfo(in.path()).path(), folder()); // same folder, hidden name
    EXPECT_TRUE(QFileInfo(in.path()).fileName().startsWith(u'.'));
    EXPECT_EQ(read(in.path()), "prime letture");
    EXPECT_TRUE(db.durableCommits());

    // A terminal writes new readings under the name while the import runs.
    write(input(), "nuove letture");
    commit(in);
    EXPECT_TRUE(in.finish());
    EXPECT_FALSE(db.durableCommits());
    EXPECT_EQ(entries(), QStringList{QStringLiteral("dati.txt")});
    EXPECT_EQ(read(input()), "nuove letture");
}

TEST_F(TakenInputTest, FailedRunPutsTheFileBack)
{
    write(input(), "letture");
    {
        TakenInput in = TakenInput::take(db, input(), Kind::Adds);
        ASSERT_TRUE(in.taken());
        // Nothing committed: leaving the scope gives the file back.
    }
    EXPECT_EQ(entries(), QStringList{QStringLiteral("dati.txt")});
    EXPECT_EQ(read(input()), "letture");
    EXPECT_FALSE(db.durableCommits());

    // When a new file came under the name meanwhile, the old one waits aside and comes first.
    TakenInput first = TakenInput::take(db, input(), Kind::Adds);
    ASSERT_TRUE(first.taken());
    write(input(), "dopo");
    const TakenInput::Left waits = first.giveBack();
    EXPECT_EQ(waits.where, TakenInput::Left::Where::Aside);
    EXPECT_EQ(read(waits.path), "letture");
    EXPECT_EQ(read(input()), "dopo");
    TakenInput again = TakenInput::take(db, input(), Kind::Adds);
    ASSERT_TRUE(again.taken());
    EXPECT_EQ(read(again.path()), "letture");
    commit(again);
    EXPECT_TRUE(again.finish());
    TakenInput last = TakenInput::take(db, input(), Kind::Adds);
    ASSERT_TRUE(last.taken());
    EXPECT_EQ(read(last.path()), "dopo");
}

// A file left to the clerk (declined, or kept for lines to type again) goes back under its name; one
// left aside that a newer file of its name followed is set apart under a name the clerk sees, never
// over the newer one, and the next run reads the newer one.
TEST_F(TakenInputTest, AFileLeftToTheClerkNeverComesBeforeTheNewerOne)
{
    using Where = TakenInput::Left::Where;
    write(input(), "letture");
    {
        TakenInput in = TakenInput::take(db, input(), Kind::Adds);
        ASSERT_TRUE(in.taken());
        const TakenInput::Left left = in.leave();
        EXPECT_EQ(left.where, Where::InPlace);
        EXPECT_EQ(left.path, input());
    }
    EXPECT_EQ(entries(), QStringList{QStringLiteral("dati.txt")});

    TakenInput first = TakenInput::take(db, input(), Kind::Adds);
    ASSERT_TRUE(first.taken());
    write(input(), "dopo");
    first.giveBack(); // a failed run: the old file waits aside
    TakenInput older = TakenInput::take(db, input(), Kind::Adds);
    ASSERT_TRUE(older.taken());
    ASSERT_TRUE(older.fromEarlierRun());
    const TakenInput::Left apart = older.leave();
    ASSERT_EQ(apart.where, Where::SetApart);
    EXPECT_TRUE(QFileInfo(apart.path).fileName().startsWith(QStringLiteral("dati.txt.vecchio-")));
    EXPECT_EQ(read(apart.path), "letture");
    EXPECT_EQ(read(input()), "dopo");
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("dati.txt"), QFileInfo(apart.path).fileName()}));
    TakenInput next = TakenInput::take(db, input(), Kind::Adds);
    ASSERT_TRUE(next.taken());
    EXPECT_FALSE(next.fromEarlierRun());
    EXPECT_EQ(read(next.path()), "dopo");
}

TEST_F(TakenInputTest, RunsThatEndedEarlyAreSettledByTheNextOne)
{
    const QString other = folder() + QStringLiteral("/dati2.txt");
    write(input(), "importato");
    write(other, "in attesa");
    // A run ends abruptly (no clean-up) after its commit: its file stays aside.
    crashedRun(input(), true);
    EXPECT_EQ(entries().size(), 2);
    EXPECT_FALSE(entries().contains(QStringLiteral("dati.txt")));
    // The next run settles it (deleted, not imported again), then ends abruptly before its commit.
    crashedRun(other, false);
    EXPECT_EQ(entries().size(), 1);
    EXPECT_FALSE(entries().contains(QStringLiteral("dati2.txt")));

    TakenInput::settle(db, folder());
    // The imported file is never imported again; the other waits under its name.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("dati2.txt")});
    EXPECT_EQ(read(other), "in attesa");
    EXPECT_EQ(TakenInput::take(db, input(), Kind::Adds).status(), TakenInput::Status::Missing);
}

// The folder turns read-only during the run: the file cannot go back under its name. The run
// learns where it waits, the clerk's words say so and the system's go to the error log; once the
// folder can be written again, the next settling puts it back.
TEST_F(TakenInputTest, AFileThatCannotGoBackIsTold)
{
    SmallDisk disk(folder(), 64);
    if (!disk.mounted())
        GTEST_SKIP() << disk.error().toStdString();
    write(input(), "letture");
    TakenInput in = TakenInput::take(db, input(), Kind::Adds);
    ASSERT_TRUE(in.taken());
    ASSERT_TRUE(disk.setReadOnly(true)) << disk.error().toStdString();
    const TakenInput::Left left = in.giveBack();
    EXPECT_EQ(left.where, TakenInput::Left::Where::Aside);
    EXPECT_EQ(left.path, in.path());
    EXPECT_EQ(read(left.path), "letture");
    EXPECT_EQ(left.text(QStringLiteral("C:\\in\\dati.txt")),
              QStringLiteral("Il file C:\\in\\dati.txt non si può rimettere al suo posto: resta nella stessa "
                             "cartella come ") +
                  QFileInfo(left.path).fileName() +
                  QStringLiteral(", e la prossima importazione lo riprende."));
    EXPECT_TRUE(read(db.logFile()).contains("Read-only file system")) << read(db.logFile()).toStdString();
    EXPECT_FALSE(db.durableCommits());
    // Given back once: the end of the run does not try again.
    EXPECT_EQ(in.giveBack().where, TakenInput::Left::Where::InPlace);
    EXPECT_TRUE(TakenInput::Left{}.text(QStringLiteral("x")).isEmpty());

    ASSERT_TRUE(disk.setReadOnly(false)) << disk.error().toStdString();
    EXPECT_TRUE(TakenInput::settle(db, folder()).empty());
    EXPECT_EQ(entries(), QStringList{QStringLiteral("dati.txt")});
    EXPECT_EQ(read(input()), "letture");
}

TEST_F(TakenInputTest, MissingFileAndFailedRenameAreToldApart)
{
    EXPECT_EQ(TakenInput::take(db, input(), Kind::Adds).status(), TakenInput::Status::Missing);

    // The aside name of a name this long is over the file system's limit: the rename fails.
    const QString longName = folder() + u'/' + QString(240, u'x');
    write(longName, "letture");
    TakenInput in = TakenInput::take(db, longName, Kind::Adds);
    EXPECT_EQ(in.status(), TakenInput::Status::CannotRename);
    EXPECT_FALSE(in.reason().isEmpty());
    EXPECT_EQ(read(longName), "letture");
    EXPECT_FALSE(db.durableCommits());
}

// Another program holds the database's write when a file is taken: nothing is moved, the file stays
// under its name, and the reason is the database's, told apart from a file that cannot be moved.
TEST_F(TakenInputTest, ADatabaseAnotherProgramHoldsLeavesTheFileUntouched)
{
    write(input(), "letture");
    // The taking's own tables made, the file given back.
    ASSERT_TRUE(TakenInput::take(db, input(), Kind::Adds).taken());
    Database altro;
    ASSERT_TRUE(altro.open(dir.filePath(QStringLiteral("dati.db"))));
    Transaction tenuta(altro);
    altro.exec(QStringLiteral("INSERT INTO taken_folders (folder) VALUES ('altrove')"));
    const TakenInput in = TakenInput::take(db, input(), Kind::Adds);
    EXPECT_EQ(in.status(), TakenInput::Status::DatabaseRefused);
    EXPECT_TRUE(in.reason().startsWith(QStringLiteral("il database è occupato da un altro programma")))
        << in.reason().toStdString();
    EXPECT_EQ(entries(), QStringList{QStringLiteral("dati.txt")});
    EXPECT_EQ(read(input()), "letture");
}

// A run stopped before its commit leaves its file aside; a newer file comes under the name. The
// start settles every folder a run took from, by the door's kind: input that adds keeps the older
// file first and names it; input that replaces reads the newer one and sets the older apart,
// visible and named. Without a newer file either kind is put back silently; a committed file goes.
TEST_F(TakenInputTest, TheStartSettlesAStoppedRunByItsDoorsKind)
{
    const struct
    {
        const char *name;
        Kind kind;
        bool committed;
        bool newer;
        QStringList first; // what the next two takings read
        bool told;
    } cases[] = {
        {"adds, newer file", Kind::Adds, false, true, {"vecchio", "nuovo"}, true},
        {"replaces, newer file", Kind::Replaces, false, true, {"nuovo", "<none>"}, true},
        {"adds, alone", Kind::Adds, false, false, {"vecchio", "<none>"}, false},
        {"replaces, alone", Kind::Replaces, false, false, {"vecchio", "<none>"}, false},
        {"replaces, committed", Kind::Replaces, true, true, {"nuovo", "<none>"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &e : entries())
            QFile::remove(folder() + u'/' + e);
        write(input(), "vecchio");
        db.close();
        crashedRun(input(), c.committed, c.kind);
        ASSERT_TRUE(db.open(dir.filePath(QStringLiteral("dati.db"))));
        if (c.newer)
            write(input(), "nuovo");

        // A folder of another root is left as it is.
        EXPECT_TRUE(TakenInput::settleAll(db, dir.filePath(QStringLiteral("altro"))).empty());
        const std::vector<TakenInput::Settled> told = TakenInput::settleAll(db, dir.path());
        ASSERT_EQ(told.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(told[0].kind, c.kind);
            EXPECT_TRUE(told[0].text().contains(QDir::toNativeSeparators(input())))
                << qPrintable(told[0].text());
        }
        if (c.told && c.kind == Kind::Replaces) {
            EXPECT_TRUE(
                QFileInfo(told[0].waiting).fileName().startsWith(QStringLiteral("dati.txt.vecchio-")));
            EXPECT_EQ(read(told[0].waiting), "vecchio");
            EXPECT_TRUE(told[0].text().contains(QDir::toNativeSeparators(told[0].waiting)));
        }
        QStringList read2;
        for (int i = 0; i < 2; ++i) {
            TakenInput in = TakenInput::take(db, input(), c.kind);
            read2 << (in.taken() ? QString::fromLatin1(read(in.path())) : QStringLiteral("<none>"));
            EXPECT_EQ(in.fromEarlierRun(), in.taken() && c.kind == Kind::Adds && c.newer && i == 0);
            if (in.taken()) {
                commit(in);
                in.finish();
            }
        }
        EXPECT_EQ(read2, c.first);
    }
}

// A name held by a link that leads nowhere is held all the same: settling neither puts a file
// back through it nor sets an older list apart through it, and nothing is written where it
// leads. The file waits, or is set apart under the next name.
TEST_F(TakenInputTest, ALinkThatLeadsNowhereIsNeverWrittenThrough)
{
    const QString altrove = dir.filePath(QStringLiteral("altrove"));
    ASSERT_TRUE(QDir().mkpath(altrove));
    // The name the older list of a stopped run is set apart under, from the time of its taking.
    const auto nomeDaParte = [this] {
        for (const QString &e : entries()) {
            if (!e.endsWith(QStringLiteral(".taken")))
                continue;
            const QString token = e.section(u'.', -2, -2);
            const qint64 quando = token.section(u'-', 0, 0).toLongLong(nullptr, 36);
            return input() + QStringLiteral(".vecchio-") +
                   QDateTime::fromMSecsSinceEpoch(quando).toString(QStringLiteral("yyyyMMdd-HHmmss"));
        }
        return QString();
    };
    const struct
    {
        const char *name;
        Kind kind;
        bool newer;              // a newer file under the name; else the link stands there
        bool linkAtApart;        // the link stands at the name chosen for the older list
        const char *apartSuffix; // where the older file is set apart ("" for none)
    } cases[] = {
        {"adds, a link at the name", Kind::Adds, false, false, ""},
        {"replaces, a link at the name", Kind::Replaces, false, false, ""},
        {"replaces, a newer file and a link at the name set apart", Kind::Replaces, true, true, "-2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Links that lead nowhere are no files to a listing: the folder goes whole.
        ASSERT_TRUE(QDir(folder()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(folder()));
        const QString bersaglio = altrove + QStringLiteral("/bersaglio");
        QFile::remove(bersaglio);
        write(input(), "vecchio");
        db.close();
        crashedRun(input(), false, c.kind);
        ASSERT_TRUE(db.open(dir.filePath(QStringLiteral("dati.db"))));
        if (c.newer)
            write(input(), "nuovo");
        const QString link = c.linkAtApart ? nomeDaParte() : input();
        ASSERT_FALSE(link.isEmpty());
        ASSERT_TRUE(QFile::link(bersaglio, link));

        const std::vector<TakenInput::Settled> told = TakenInput::settleAll(db, dir.path());
        EXPECT_FALSE(QFileInfo::exists(bersaglio));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        ASSERT_EQ(told.size(), 1u);
        if (*c.apartSuffix) {
            EXPECT_EQ(told[0].waiting, link + QLatin1String(c.apartSuffix));
            EXPECT_EQ(read(told[0].waiting), "vecchio");
            EXPECT_EQ(read(input()), "nuovo");
        } else if (c.kind == Kind::Adds) {
            EXPECT_EQ(read(told[0].waiting), "vecchio");
        } else {
            EXPECT_TRUE(
                QFileInfo(told[0].waiting).fileName().startsWith(QStringLiteral("dati.txt.vecchio-")));
            EXPECT_EQ(read(told[0].waiting), "vecchio");
        }
    }
}
