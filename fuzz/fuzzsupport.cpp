/*
 * Keeps one Qt application, one temporary folder and one database for the whole process, each made
 * on first use. scratch() starts the application before it makes the folder, and the database file
 * and the work folders sit below that folder. State passes from one input to the next unless a
 * target resets it with pristineDatabase(), clearOrders() or emptyFolder(). dump() and tree()
 * return sorted snapshots, so a target can compare the state before and after a run.
 */
#include "fuzzsupport.h"

#include "database/schema.h"
#include "platform/db/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

namespace fuzz {

namespace {

// Never destroyed: the fuzzer ends the process with exit(), and Qt's objects must not be torn
// down in an arbitrary order then.
QCoreApplication &application()
{
    // QCoreApplication keeps referring to argc and argv, so both must live as long as it does.
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static auto *app = new QCoreApplication(argc, argv);
    return *app;
}

} // namespace

QString scratch()
{
    application();
    // In memory where possible: the imports sync their files and commits to the disk.
    static const QString shm = QStringLiteral("/dev/shm");
    // Each process gets its own random ending in place of XXXXXX, so fuzzers running side by side
    // do not share files.
    static QTemporaryDir dir(QFileInfo(shm).isWritable()
                                 ? shm + QStringLiteral("/tarvek-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/tarvek-fuzz-XXXXXX"));
    return dir.path();
}

Database &database()
{
    static auto *instance = new Database;
    Database &db = *instance;
    // pristineDatabase() reopens the file before it returns, so a call after it skips this block
    // and the rows are not inserted twice.
    if (!db.isOpen()) {
        const QString path = scratch() + QStringLiteral("/tarvek/dati.db");
        QString error;
        if (!schema::openOrCreate(db, path, schema::Kind::Main, &error)) {
            std::fprintf(stderr, "no database: %s\n", qPrintable(error));
            std::abort();
        }
        Transaction tx(db);
        for (int i = 0; i < 5; ++i) {
            // With i = 4 this is article 1005 with imbart 5 and przart 2.5, and its barcode below
            // is 8001234567894.
            db.insert(QStringLiteral("articolo"),
                      {{QStringLiteral("codart"), 1001 + i},
                       {QStringLiteral("desart"), QStringLiteral("ARTICOLO %1").arg(i)},
                       {QStringLiteral("umart"), QStringLiteral("PZ")},
                       {QStringLiteral("imbart"), 1 + i},
                       {QStringLiteral("przart"), 0.5 * (i + 1)},
                       {QStringLiteral("ivart"), 22}});
            db.insert(QStringLiteral("codean"),
                      {{QStringLiteral("eanare"), QStringLiteral("800123456789%1").arg(i)},
                       {QStringLiteral("codare"), 1001 + i}});
        }
        // A second barcode for article 1001: its own code padded with zeros to thirteen digits.
        db.insert(QStringLiteral("codean"), {{QStringLiteral("eanare"), QStringLiteral("0000000001001")},
                                             {QStringLiteral("codare"), 1001}});
        tx.commit();
    }
    return db;
}

// The first call copies the file as it stands then; each call puts that copy back. The Database
// object stays the same, but it is closed and reopened, so no query may stay in use across the
// call.
Database &pristineDatabase()
{
    Database &db = database();
    const QString path = db.path();
    const QString copy = path + QStringLiteral(".pristine");
    db.close();
    if (!QFile::exists(copy) && !QFile::copy(path, copy))
        std::abort();
    // QFile::copy() does not overwrite, so the old file goes first. A leftover -wal could be
    // replayed by SQLite onto the restored file.
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    QString error;
    if (!QFile::copy(copy, path) || !db.open(path, &error)) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(error));
        std::abort();
    }
    return db;
}

void clearOrders(Database &db)
{
    db.exec(QStringLiteral("DELETE FROM movimenti"));
    db.exec(QStringLiteral("DELETE FROM testa"));
    // The journal table may not exist yet, while the two order tables must.
    if (db.hasTable(QStringLiteral("taken_inputs")))
        db.exec(QStringLiteral("DELETE FROM taken_inputs"));
}

int count(Database &db, const char *table)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt();
}

QString dump(Database &db, std::initializer_list<const char *> tables)
{
    QString text;
    for (const char *table : tables) {
        QStringList rows;
        QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM ") + QLatin1String(table));
        while (q.next()) {
            QString row;
            for (int i = 0; i < q.record().count(); ++i)
                row += q.value(i).toString() + u'|';
            rows << row;
        }
        // A SELECT without ORDER BY promises no row order; sorting keeps a mere reordering from
        // looking like a change.
        rows.sort();
        text += QLatin1String(table) + u'\n' + rows.join(u'\n') + u'\n';
    }
    return text;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing file and an empty one both give empty bytes, so a caller that must tell them apart
    // checks existence itself.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::abort();
}

QStringList entries(const QString &folder)
{
    // Lists files only: a subfolder shows up in tree(), not here.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList tree(const QString &folder)
{
    QStringList result;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        result << QDir(folder).relativeFilePath(it.next());
    result.sort();
    return result;
}

QString emptyFolder(const QString &name)
{
    QDir dir(scratch() + u'/' + name);
    dir.removeRecursively();
    if (!dir.mkpath(QStringLiteral(".")))
        std::abort();
    return dir.path();
}

} // namespace fuzz
