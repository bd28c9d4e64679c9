#include "platform/db/database.h"
#include "platform/db/takeninput.h"
#include "support/childprocess.h"
#include "support/terminals_support.h"
#include "support/testdata.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/readingimport.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <random>

// A child process imports 10,000 readings and is killed (SIGKILL) at points it signals or after a
// random amount of progress read from it. After every kill the database is sound, holds the whole
// order or none of it, and the readings are imported or waiting under their name for the next run.

using namespace terminals;
using namespace terminalstest;

namespace {

constexpr int readingCount = 10000;
const char *const rootVariable = "TARVEK_KILL_ROOT";
const char *const stopVariable = "TARVEK_KILL_AT";

QString readingsPath(const QString &root)
{
    return root + QStringLiteral("/PDT3100/dati.txt");
}

void say(const QByteArray &line)
{
    std::fputs(("@@" + line + '\n').constData(), stdout);
    std::fflush(stdout);
}

// At the chosen point the child says so and waits for its end.
void stopIfAt(const QByteArray &point, const QByteArray &here)
{
    if (point != here)
        return;
    say("stop " + here);
    std::getchar();
    std::_Exit(9);
}

} // namespace

// The child's side; run only by the kill test below.
TEST(KillImportChild, DISABLED_Import)
{
    const QString root = qEnvironmentVariable(rootVariable);
    ASSERT_FALSE(root.isEmpty());
    const QByteArray stopAt = qgetenv(stopVariable);
    Database db;
    ASSERT_TRUE(db.open(root + QStringLiteral("/tarvek/dati.db")));
    ImportJob job;
    job.layout = tracciato(QStringLiteral("Tipo Zado"));
    job.localPath = readingsPath(root);
    job.order = {2024, 1, QDate(2024, 3, 20), 1, QStringLiteral("NEGOZIO"), QStringLiteral("01")};
    int read = 0;
    job.progress = [&](int) {
        ++read;
        if (read % 250 == 0)
            say("read " + QByteArray::number(read));
        stopIfAt(stopAt, "read" + QByteArray::number(read));
    };
    job.stage = [&](ImportStage stage) {
        stopIfAt(stopAt, stage == ImportStage::Taken ? "taken" : "committed");
    };
    const ImportOutcome out = importReadings(db, job);
    say(out.done() ? "done" : "failed " + out.reason.toUtf8());
}

TEST(KillImport, EveryKillLeavesTheWholeOrderOrNoneAndTheReadingsWaiting)
{
    CoreTestSession t;
    ASSERT_TRUE(preparaNegozio(t));
    Session &s = t.session();
    {
        Transaction tx(s.dati);
        for (int i = 0; i < 50; ++i) {
            testdata::articolo(s.dati, testdata::Articolo{2000 + i, QStringLiteral("ART %1").arg(i),
                                                          QStringLiteral("PZ"), 1, 1.5, 10});
            testdata::ean(s.dati, QStringLiteral("80000000%1").arg(2000 + i, 5, 10, QLatin1Char('0')),
                          2000 + i);
        }
        tx.commit();
    }
    QStringList lines;
    for (int i = 0; i < readingCount; ++i)
        lines << zadoRecord(QStringLiteral("80000000%1").arg(2000 + i % 50, 5, 10, QLatin1Char('0')),
                            QStringLiteral("%1").arg(i % 7 + 1, 6, 10, QLatin1Char('0')));
    const QByteArray readings = crlf(lines);
    t.scriviFile(QStringLiteral("C:\\PDT3100\\dati.txt"), readings);
    s.dati.close();
    const QString root = t.root();
    const QString dati = t.datiPath();

    // TARVEK_KILL_SEED=N replays the points of a failed run (its seed is in the failure's trace).
    bool seedGiven = false;
    const unsigned given = qEnvironmentVariable("TARVEK_KILL_SEED").toUInt(&seedGiven);
    const unsigned seed = seedGiven ? given : std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed << " (TARVEK_KILL_SEED=" << seed << " replays it)");
    std::mt19937 random(seed);
    // The signalled points first, then random ones: some stop the child, some kill it running.
    std::vector<QByteArray> points = {"taken", "read1", "read" + QByteArray::number(readingCount),
                                      "committed"};
    for (int i = 0; i < 6; ++i)
        points.push_back("read" +
                         QByteArray::number(std::uniform_int_distribution<int>(1, readingCount)(random)));
    for (int i = 0; i < 6; ++i)
        points.push_back("run" +
                         QByteArray::number(std::uniform_int_distribution<int>(0, readingCount)(random)));
    points.push_back("none");

    const QString childTemp = root + QStringLiteral("/tmp");
    ASSERT_TRUE(QDir().mkpath(childTemp));
    int imported = 0;
    for (const QByteArray &point : points) {
        SCOPED_TRACE(point.toStdString());
        QProcess child;
        QProcessEnvironment env = environmentForOneCase();
        env.insert(QString::fromLatin1(rootVariable), root);
        // A killed child leaves its temporary folders: they go with the test's root.
        env.insert(QStringLiteral("TMPDIR"), childTemp);
        env.insert(QString::fromLatin1(stopVariable),
                   QString::fromLatin1(point.startsWith("run") ? "" : point));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=KillImportChild.DISABLED_Import"),
                     QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(child.waitForStarted());
        // Killed when it stops at its point, or once it has read the random amount while running.
        const int killAfter = point.startsWith("run") ? point.mid(3).toInt() : -1;
        bool ended = false;
        bool killed = false;
        while (!ended && !killed) {
            if (!child.canReadLine() && !child.waitForReadyRead(60000)) {
                ended = child.state() == QProcess::NotRunning;
                ASSERT_TRUE(ended) << "the child said nothing for a minute";
                break;
            }
            while (child.canReadLine()) {
                const QByteArray line = child.readLine().trimmed();
                if (!line.startsWith("@@"))
                    continue;
                const QByteArray said = line.mid(2);
                if (said.startsWith("stop") ||
                    (killAfter >= 0 && said.startsWith("read ") && said.mid(5).toInt() >= killAfter)) {
                    child.kill();
                    killed = true;
                    break;
                }
                ASSERT_FALSE(said.startsWith("failed")) << said.toStdString();
                if (said == "done")
                    ended = true;
            }
        }
        child.waitForFinished(60000);

        Database db;
        ASSERT_TRUE(db.open(dati));
        EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        const int orders = db.scalar(QStringLiteral("SELECT COUNT(*) FROM testa")).toInt();
        const int orderLines = db.scalar(QStringLiteral("SELECT COUNT(*) FROM movimenti")).toInt();
        ASSERT_LE(orders, 1);
        EXPECT_EQ(orderLines, orders * readingCount);
        // What the next run finds: the readings imported, or waiting whole under their name.
        TakenInput::settle(db, root + QStringLiteral("/PDT3100"));
        const QStringList left = QDir(root + QStringLiteral("/PDT3100"))
                                     .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        if (orders == 1) {
            EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
            ++imported;
            // Back to the start for the next kill.
            db.exec(QStringLiteral("DELETE FROM movimenti"));
            db.exec(QStringLiteral("DELETE FROM testa"));
            t.scriviFile(QStringLiteral("C:\\PDT3100\\dati.txt"), readings);
            continue;
        }
        EXPECT_NE(point, "none");
        ASSERT_EQ(left, QStringList{QStringLiteral("dati.txt")});
        QFile file(readingsPath(root));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), readings);
    }
    // At least the kill after the commit and the run left alone imported the order.
    EXPECT_GE(imported, 2);
}
