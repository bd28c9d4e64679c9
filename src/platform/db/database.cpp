#include "platform/db/database.h"

#include "platform/db/textmatch.h"
#include "platform/files/fileops.h"
#include "platform/files/readfile.h"

#include <atomic>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QTemporaryFile>
#include <QUrl>
#include <sqlite3.h>

// The connection: opening a file (or making one), its settings, closing it, and a copy of it.
// Statements are in dbqueries.cpp, transactions and what they changed in transaction.cpp, the
// words of a failure in dbfailure.cpp.

namespace {

std::atomic<quint64> connectionCounter{0};

QString uniqueConnectionName()
{
    return QStringLiteral("tarvek-db-%1").arg(++connectionCounter);
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// A file URI for SQLite: "mode=rw" refuses to create a missing file, percent-encoding keeps
// '?' and '#' in folder names from being read as URI parts.
QString fileUri(const QString &localPath, const char *mode)
{
    const QString absolute = QFileInfo(localPath).absoluteFilePath();
    return QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=") +
           QLatin1String(mode);
}

// The SQLite connection under an open Qt one.
sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    return handle.isValid() ? *static_cast<sqlite3 *const *>(handle.constData()) : nullptr;
}

} // namespace

Database::Database() = default;

Database::~Database()
{
    close();
}

bool Database::open(const QString &localPath, QString *error)
{
    return openConnection(localPath, error);
}

bool Database::create(const QString &localPath, QString *error)
{
    // An empty file is a valid empty database; NewOnly refuses to touch an existing one.
    QFile file(localPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        setError(error,
                 QStringLiteral("il file %1 non si può creare: %2").arg(localPath, file.errorString()));
        return false;
    }
    file.close();
    if (!openConnection(localPath, error)) {
        QFile::remove(localPath);
        return false;
    }
    return true;
}

bool Database::openConnection(const QString &localPath, QString *error)
{
    close();
    const QFileInfo info(localPath);
    if (!info.exists() || !info.isFile()) {
        setError(error, QStringLiteral("il file %1 non esiste").arg(localPath));
        return false;
    }
    // Of two databases whose names differ only in case neither is opened.
    if (const QString twins = files::twinsOf(localPath); !twins.isEmpty()) {
        setError(error, twins);
        return false;
    }
    const QString name = uniqueConnectionName();
    QString reason;
    m_path = localPath;
    m_held = std::make_unique<files::HeldFile>(localPath, files::HeldFile::Kind::Database);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
        db.setDatabaseName(fileUri(localPath, "rw"));
        if (!db.open()) {
            reason = failure(db.lastError(), QStringLiteral("open"), localPath, handleOf(db));
        } else {
            // SQLite reads the file lazily: a first read tells a database from any other file.
            // WAL with NORMAL sync makes a single-row write cheap (the program writes row by row
            // in many places); a copy of an open database must go through backupTo.
            QSqlQuery probe(db);
            for (const char *statement : {"SELECT count(*) FROM sqlite_master", "PRAGMA foreign_keys = OFF",
                                          "PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL"}) {
                if (!probe.exec(QString::fromLatin1(statement))) {
                    reason =
                        failure(probe.lastError(), QString::fromLatin1(statement), localPath, handleOf(db));
                    break;
                }
            }
        }
        // Every search of the program compares text as the clerk reads it: its LIKE ignores
        // the case of accented letters too.
        QString notInstalled;
        if (reason.isEmpty() && !textmatch::install(handleOf(db), &notInstalled))
            reason = failure(QSqlError(QStringLiteral("like"), notInstalled, QSqlError::UnknownError),
                             QStringLiteral("like"), localPath);
        if (!reason.isEmpty())
            db.close();
    }
    if (!reason.isEmpty()) {
        QSqlDatabase::removeDatabase(name);
        m_held.reset();
        m_path.clear();
        setError(error, reason);
        return false;
    }
    m_name = name;
    m_path = localPath;
    m_txDepth = 0;
    m_seekColumns.clear();
    m_handle = handleOf(QSqlDatabase::database(name, false));
    return true;
}

void Database::close()
{
    // What callers kept may hold statements of the connection: they go before it.
    m_kept.clear();
    sqlite3_finalize(m_dataVersion);
    m_dataVersion = nullptr;
    if (m_name.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_held.reset();
    m_name.clear();
    m_path.clear();
    m_txDepth = 0;
    m_handle = nullptr;
    m_seekColumns.clear();
}

bool Database::isOpen() const
{
    return !m_name.isEmpty() && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Database::connection() const
{
    if (m_name.isEmpty())
        return QSqlDatabase();
    return QSqlDatabase::database(m_name, false);
}

void Database::setDurableCommits(bool on)
{
    if (!isOpen() || m_txDepth > 0)
        return;
    QSqlQuery query(connection());
    query.exec(on ? QStringLiteral("PRAGMA synchronous = FULL")
                  : QStringLiteral("PRAGMA synchronous = NORMAL"));
}

bool Database::durableCommits() const
{
    if (!isOpen())
        return false;
    QSqlQuery query(connection());
    return query.exec(QStringLiteral("PRAGMA synchronous")) && query.next() && query.value(0).toInt() >= 2;
}

bool Database::backupTo(const QString &localPath, QString *error)
{
    if (!isOpen()) {
        setError(error, QStringLiteral("database not open"));
        return false;
    }
    const QFileInfo target(localPath);
    // Replacing the open file under its own connection would tear it from its journal.
    if (target.exists() && target.canonicalFilePath() == QFileInfo(m_path).canonicalFilePath()) {
        setError(error, QStringLiteral("il file di backup coincide con il database"));
        return false;
    }
    // Nor any other database the program has open, or its log.
    if (files::isHeld(localPath)) {
        setError(error, QStringLiteral("il file di backup %1 è un archivio in uso del programma")
                            .arg(QDir::toNativeSeparators(localPath)));
        return false;
    }
    // VACUUM INTO accepts an empty file: the temporary name is reserved beside the target, so the
    // rename below stays on one file system and replaces the target in one step.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!temp.open()) {
        setError(error, QStringLiteral("non si può scrivere nella cartella %1: %2")
                            .arg(QDir::toNativeSeparators(target.absolutePath()), temp.errorString()));
        return false;
    }
    const QString tempPath = temp.fileName();
    temp.close();

    // A connection of its own reads a committed snapshot and is free of this connection's
    // open statements and transaction.
    QString reason;
    const QString name = m_name + QStringLiteral("-backup");
    {
        QSqlDatabase source = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        source.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
        source.setDatabaseName(fileUri(m_path, "ro"));
        if (!source.open()) {
            reason = failure(source.lastError(), QStringLiteral("open"), m_path);
        } else {
            QSqlQuery query(source);
            if (!query.prepare(QStringLiteral("VACUUM INTO ?")))
                reason = failure(query.lastError(), QStringLiteral("VACUUM INTO ?"), m_path);
            query.addBindValue(tempPath);
            if (reason.isEmpty() && !query.exec())
                reason = failure(query.lastError(), QStringLiteral("VACUUM INTO ?"), m_path);
        }
        source.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (reason.isEmpty()) {
        if (files::replaceWith(tempPath, target.absoluteFilePath(), &reason))
            temp.setAutoRemove(false);
    }
    if (!reason.isEmpty()) {
        setError(
            error,
            QStringLiteral("copia in %1 non riuscita: %2").arg(QDir::toNativeSeparators(localPath), reason));
        return false;
    }
    return true;
}
