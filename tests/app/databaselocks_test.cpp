#include "app/windowcatalog.h"
#include "core/servers.h"
#include "core/session.h"
#include "core/startup.h"
#include "core/windownames.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "support/childprocess.h"
#include "support/core_testsession.h"
#include "support/testservers.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// The program holds its databases through SQLite only. On Linux closing any descriptor of a file
// drops every POSIX lock the process holds on it: a window that opened a database to look at its
// bytes would leave it to another program, which then checkpoints and deletes the live log. A child
// process starts as the program does, opens every window that lists a folder and writes an order;
// an outside connection reads the database meanwhile; the child is killed (SIGKILL) once the order
// is written, and the order is there after.

namespace {

const char *const rootVariable = "TARVEK_LOCKS_ROOT";
const char *const databaseVariable = "TARVEK_LOCKS_DATABASE"; // the file SQLite locks

// The windows that list a folder: the workbook imports list the data folder and look at the
// content of what can be a workbook.
const char *const listingWindows[] = {"lis06b", "lis06c", "lis06d", "lis06e", "lis06f",
                                      "for01",  "lis09",  "back01", "arc03",  "arc04"};

void say(const QByteArray &line)
{
    std::fputs(("@@" + line + '\n').constData(), stdout);
    std::fflush(stdout);
}

// The POSIX locks this process holds on one file ("TYPE:start-end" of each, sorted, each once;
// "none" without): SQLite's lasting lock on a database in WAL mode lies on the database file
// itself, whatever read or write is under way, while the log's index takes and drops its own.
QByteArray ownPosixLocksOn(const QString &path)
{
    struct stat file;
    QFile locks(QStringLiteral("/proc/locks"));
    if (::stat(QFile::encodeName(path).constData(), &file) != 0 || !locks.open(QIODevice::ReadOnly))
        return "unknown";
    const QByteArray pid = QByteArray::number(qint64(::getpid()));
    // "08:01:5678": the device's major and minor number in hexadecimal, then the inode.
    const QByteArray id = QByteArray::number(major(file.st_dev), 16).rightJustified(2, '0') + ':' +
                          QByteArray::number(minor(file.st_dev), 16).rightJustified(2, '0') + ':' +
                          QByteArray::number(qulonglong(file.st_ino));
    QList<QByteArray> held;
    for (const QByteArray &line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // "1: POSIX  ADVISORY  READ 1234 08:01:5678 128 128"; a waiting lock has "->" in front.
        const qsizetype at = fields.size() > 1 && fields.at(1) == "->" ? 2 : 1;
        if (fields.size() > at + 6 && fields.at(at) == "POSIX" && fields.at(at + 3) == pid &&
            fields.at(at + 4) == id)
            held.push_back(fields.at(at + 2) + ':' + fields.at(at + 5) + '-' + fields.at(at + 6));
    }
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
    return held.isEmpty() ? QByteArray("none") : held.join(',');
}

// The child's next line of the form "@@WORD ...", or empty when it ended first.
QList<QByteArray> nextLine(QProcess &child)
{
    while (true) {
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line.startsWith("@@"))
                return line.mid(2).split(' ');
        }
        if (child.state() == QProcess::NotRunning || !child.waitForReadyRead(60000))
            return {};
    }
}

} // namespace

// The child's side; run only by the test below.
TEST(DatabaseLocksChild, DISABLED_Program)
{
    const QString root = qEnvironmentVariable(rootVariable);
    ASSERT_FALSE(root.isEmpty());
    Session s(root, std::make_unique<ScriptedMessageService>());
    MainWindowState state;
    ASSERT_TRUE(startup::run(s, state));
    app::registerWindows(s);

    const QString database = qEnvironmentVariable(databaseVariable);
    const QByteArray before = ownPosixLocksOn(database);
    QByteArray closed;
    for (const char *name : listingWindows) {
        s.windows().show(QString::fromLatin1(name));
        if (!s.windows().isOpen(QString::fromLatin1(name)))
            closed += ' ' + QByteArray(name);
    }
    say("locks " + before + ' ' + ownPosixLocksOn(database) + closed);

    // Written once the outside reader has come and gone, the windows still open.
    std::getchar();
    orders::OrderDraft draft;
    draft.header.anno = 2024;
    draft.header.dataor = QDate(2024, 3, 5);
    orders::Line line;
    line.unitam = QStringLiteral("CT");
    line.quantita = 3;
    line.imballo = 1;
    line.descrizione = QStringLiteral("SCRITTA PRIMA DELLA FINE");
    draft.lines.push_back(line);
    say("written " + QByteArray::number(orders::writeOrder(s.dati, draft)));
    std::getchar();
    std::_Exit(9);
}

namespace {

// The whole run on a data folder whose dati.db is the database itself or, linked, a link to a file
// of the data folder: SQLite names the journals after the link's target.
void locksOutliveEveryWindow(bool linked)
{
    CoreTestSession t;
    ASSERT_TRUE(t.creaDatabase());
    t.inserisciNegozio({{QStringLiteral("dsccliente"), QStringLiteral("BOTTEGA DI PROVA")}});
    // The windows that fetch a workbook when they open find nobody listening.
    for (net::ServerRole role : {servers::aggiornamenti(), servers::consorzio()}) {
        role.host = QStringLiteral("127.0.0.1");
        role.port = closedPort();
        ASSERT_TRUE(servers::settings(t.session()).store(role));
    }
    // A workbook among the databases, as a shop's data folder holds them.
    t.scriviFile(QStringLiteral("C:\\tarvek\\volantino.xlsx"), "PK\x03\x04");
    t.session().dati.close();
    t.session().client.close();
    const QString dati = t.datiPath();
    QString target = dati;
    if (linked) {
        target = QFileInfo(dati).absolutePath() + QStringLiteral("/archivio-2024.db");
        ASSERT_TRUE(QFile::rename(dati, target));
        ASSERT_TRUE(QFile::link(QStringLiteral("archivio-2024.db"), dati));
        ASSERT_TRUE(QFileInfo(dati).isSymLink());
    }
    const QString wal = target + QStringLiteral("-wal");

    // Its one case whatever shard of the binary this one runs in.
    QProcess child;
    QProcessEnvironment env;
    env.insert(QString::fromLatin1(rootVariable), t.root());
    env.insert(QString::fromLatin1(databaseVariable), target);
    ASSERT_TRUE(startCaseInChild(child, QStringLiteral("DatabaseLocksChild.DISABLED_Program"), env));
    const QList<QByteArray> locks = nextLine(child);
    ASSERT_GE(locks.size(), 3) << "the child ended: " << child.readAllStandardOutput().toStdString();
    ASSERT_EQ(locks.at(0), "locks");
    // SQLite's lasting lock on a database in WAL mode: a read lock on its shared bytes (the 510
    // bytes from 2^30 + 2). A read or a write under way may hold a lock more for a while, whatever
    // the machine's load: only the lasting lock is checked, before the windows and with them open.
    const QByteArray shared = "READ:1073741826-1073742335";
    EXPECT_TRUE(locks.at(1).split(',').contains(shared))
        << "SQLite holds its lock on the database (held: " << locks.at(1).toStdString() << ')';
    EXPECT_TRUE(locks.at(2).split(',').contains(shared))
        << "the lock on the database was lost with the windows open (held: " << locks.at(2).toStdString()
        << ", before them: " << locks.at(1).toStdString() << ')';
    EXPECT_EQ(locks.size(), 3) << "windows that did not open: " << locks.mid(3).join(' ').toStdString();
    ASSERT_TRUE(QFileInfo::exists(wal));

    // Another program reads the database and closes it: finding it in use, it leaves the log.
    const int reader = exitCodeInChild([&dati] {
        Database db;
        if (!db.open(dati))
            return 2;
        const bool read = db.scalar(QStringLiteral("SELECT count(*) FROM testa")).isValid();
        db.close();
        return read ? 0 : 3;
    });
    EXPECT_EQ(reader, 0);
    EXPECT_TRUE(QFileInfo::exists(wal)) << "the live log was deleted under the program";

    child.write("\n");
    const QList<QByteArray> written = nextLine(child);
    ASSERT_EQ(written.size(), 2) << "the child ended: " << child.readAllStandardOutput().toStdString();
    ASSERT_EQ(written.at(0), "written");
    const int numero = written.at(1).toInt();
    child.kill();
    ASSERT_TRUE(child.waitForFinished(60000));

    Database db;
    ASSERT_TRUE(db.open(dati));
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT count(*) FROM testa WHERE anno = 2024 AND numero = ?"), {numero})
            .toInt(),
        1)
        << "the order told as written was lost";
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT descrizione FROM movimenti WHERE bannoc = 2024 AND bnumer = ?"),
                  {numero})
            .toString(),
        QStringLiteral("SCRITTA PRIMA DELLA FINE"));
}

} // namespace

TEST(DatabaseLocks, EveryWindowThatListsAFolderLeavesTheLocksAndTheOrderOutlivesAKill)
{
    locksOutliveEveryWindow(false);
}

// A dati.db that is a link to a file of the data folder keeps its locks beside every window too.
TEST(DatabaseLocks, ALinkedDatabaseKeepsItsLocksBesideEveryWindow)
{
    locksOutliveEveryWindow(true);
}
