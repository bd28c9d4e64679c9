#include "platform/db/database.h"

#include "platform/db/statement.h"
#include "platform/db/textmatch.h"

#include "platform/files/errorlog.h"
#include "platform/files/fileops.h"
#include "platform/files/readfile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QUrl>
#include <sqlite3.h>
#include <utility>

namespace {

std::atomic<quint64> connectionCounter{0};

QString uniqueConnectionName()
{
    return QStringLiteral("tarvek-db-%1").arg(++connectionCounter);
}

QString errorText(const QSqlError &error)
{
    const QString db = error.databaseText();
    return db.isEmpty() ? error.text() : db;
}

// Whether a failure came from a disk without room: SQLite reports a write, or a growth of its
// shared memory, that the disk refused as an I/O error or a file it cannot open; the system's own
// error says why, and a disk with next to no room left (some file systems give no such error)
// tells it too.
bool diskFull(sqlite3 *handle, const QString &path)
{
    const int code = handle ? sqlite3_system_errno(handle) : 0;
    if (code == ENOSPC || code == EDQUOT)
        return true;
    const QStorageInfo disk(QFileInfo(path).absolutePath());
    constexpr qint64 nextToNothing = 64 * 1024;
    return disk.isValid() && disk.isReady() && disk.bytesAvailable() <= nextToNothing;
}

// What a SQLite result code means to the user.
QString userReason(const QSqlError &error, bool full)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    if (!ok)
        return QStringLiteral("errore del database");
    switch (code) {
    case 13: // SQLITE_FULL
        return QStringLiteral("il disco è pieno");
    case 10: // SQLITE_IOERR
        return full ? QStringLiteral("il disco è pieno")
                    : QStringLiteral("errore di lettura o scrittura sul disco");
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return QStringLiteral("il database è occupato da un altro programma");
    case 14: // SQLITE_CANTOPEN: its journal could not be made
        if (full)
            return QStringLiteral("il disco è pieno");
        [[fallthrough]];
    case 3: // SQLITE_PERM
    case 8: // SQLITE_READONLY
        return QStringLiteral("il database non si può aprire in scrittura");
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return QStringLiteral("il file non è un database o è danneggiato");
    case 19: // SQLITE_CONSTRAINT
        return QStringLiteral("un dato è già presente o non è ammesso");
    case 7: // SQLITE_NOMEM
        return QStringLiteral("memoria insufficiente");
    default:
        return QStringLiteral("errore del database");
    }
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

// The versions of the schema and of the temporary one (whose tables hide those of the same name),
// added up: each only grows, bumped by every change of a table or index; -1 when unread.
qint64 schemaVersion(sqlite3 *handle)
{
    qint64 sum = 0;
    for (const char *sql : {"PRAGMA main.schema_version", "PRAGMA temp.schema_version"}) {
        sqlite3_stmt *s = nullptr;
        const bool read = handle && sqlite3_prepare_v2(handle, sql, -1, &s, nullptr) == SQLITE_OK &&
                          sqlite3_step(s) == SQLITE_ROW;
        if (read)
            sum += sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        if (!read)
            return -1;
    }
    return sum;
}

// CREATE, DROP and ALTER may change the indexes that seek remembers.
bool changesSchema(const QString &sql)
{
    const QString head = sql.trimmed().left(6);
    for (const QLatin1String word :
         {QLatin1String("CREATE"), QLatin1String("DROP"), QLatin1String("ALTER")}) {
        if (head.startsWith(word, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString quoteName(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Splits a script at the semicolons that end statements, skipping those inside quotes,
// brackets and comments.
QStringList splitStatements(const QString &script)
{
    QStringList statements;
    QString current;
    bool hasCode = false;
    const int n = script.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = script.at(i);
        const QChar next = i + 1 < n ? script.at(i + 1) : QChar();
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            while (i < n && script.at(i) != QLatin1Char('\n'))
                ++i;
            current += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const int end = script.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 1;
            current += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[') ||
            c == QLatin1Char('`')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            int j = i + 1;
            while (j < n && script.at(j) != close)
                ++j;
            current += script.mid(i, j - i + 1);
            hasCode = true;
            i = j;
            continue;
        }
        if (c == QLatin1Char(';')) {
            if (hasCode)
                statements << current.trimmed();
            current.clear();
            hasCode = false;
            continue;
        }
        if (!c.isSpace())
            hasCode = true;
        current += c;
    }
    if (hasCode)
        statements << current.trimmed();
    return statements;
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

QSqlQuery Database::exec(const QString &sql, const QVariantList &params)
{
    if (!isOpen())
        throw DbError(QStringLiteral("il database non è aperto").toStdString());
    const bool schema = changesSchema(sql);
    if (schema)
        m_seekColumns.clear();
    // A "CREATE ... IF NOT EXISTS" of what is there changes nothing: what callers computed holds.
    const qint64 before = schema ? schemaVersion(m_handle) : 0;
    QSqlQuery query(connection());
    const bool done = query.prepare(sql) && [&] {
        for (const QVariant &value : params)
            query.addBindValue(value);
        return query.exec();
    }();
    if (schema && (before < 0 || schemaVersion(m_handle) != before))
        ++m_undone;
    if (!done)
        throw DbError(failure(query.lastError(), sql, m_path).toStdString());
    return query;
}

QString Database::logFile() const
{
    if (!m_logFile.isEmpty())
        return m_logFile;
    return QFileInfo(m_path).absolutePath() + QStringLiteral("/errori.log");
}

QString Database::failure(const QSqlError &error, const QString &statement, const QString &path,
                          sqlite3 *handle) const
{
    const bool full = diskFull(handle ? handle : m_handle, path);
    const QString log = logFile();
    const bool logged = appendErrorLog(
        log, path, QStringLiteral("%1 (%2)").arg(errorText(error), error.nativeErrorCode()), statement);
    // A log that could not be written (the disk that is full) is not pointed to.
    if (!logged)
        return QStringLiteral("%1 (file %2)").arg(userReason(error, full), QDir::toNativeSeparators(path));
    return QStringLiteral("%1 (file %2, dettagli in %3)")
        .arg(userReason(error, full), QDir::toNativeSeparators(path), QDir::toNativeSeparators(log));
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

void Database::execScript(const QString &script)
{
    for (const QString &statement : splitStatements(script))
        exec(statement);
}

std::optional<QSqlRecord> Database::first(const QString &sql, const QVariantList &params)
{
    QSqlQuery query = exec(sql, params);
    if (!query.next())
        return std::nullopt;
    return query.record();
}

QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    QSqlQuery query = exec(sql, params);
    return query.next() ? query.value(0) : QVariant();
}

void Database::insert(const QString &table, const QVariantMap &values)
{
    QStringList names;
    QStringList marks;
    QVariantList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        names << quoteName(it.key());
        marks << QStringLiteral("?");
        params << it.value();
    }
    exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
             .arg(quoteName(table), names.join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
         params);
}

int Database::update(const QString &table, const QVariantMap &values, const QString &where,
                     const QVariantList &whereParams)
{
    if (values.isEmpty())
        return 0;
    QStringList sets;
    QVariantList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        sets << quoteName(it.key()) + QStringLiteral(" = ?");
        params << it.value();
    }
    params += whereParams;
    QString sql = QStringLiteral("UPDATE %1 SET %2").arg(quoteName(table), sets.join(QLatin1String(", ")));
    if (!where.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return exec(sql, params).numRowsAffected();
}

int Database::remove(const QString &table, const QString &where, const QVariantList &whereParams)
{
    QString sql = QStringLiteral("DELETE FROM %1").arg(quoteName(table));
    if (!where.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return exec(sql, whereParams).numRowsAffected();
}

bool Database::hasTable(const QString &table) const
{
    const QString wanted = table.trimmed().toLower();
    for (const QString &name : tables()) {
        if (name.trimmed().toLower() == wanted)
            return true;
    }
    return false;
}

QStringList Database::tables() const
{
    QStringList names;
    if (!isOpen())
        return names;
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                  "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"))) {
        while (query.next())
            names << query.value(0).toString();
    }
    return names;
}

QStringList Database::fields(const QString &table) const
{
    QStringList names;
    if (!isOpen())
        return names;
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
    query.addBindValue(table.trimmed());
    if (query.exec()) {
        while (query.next())
            names << query.value(0).toString();
    }
    return names;
}

QStringList Database::indexColumns(const QString &table, const QString &index) const
{
    QStringList columns;
    if (!isOpen())
        return columns;
    const QString indexName = table.trimmed() + QLatin1Char('_') + index.trimmed();
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' "
                                 "AND name = ? COLLATE NOCASE AND tbl_name = ? COLLATE NOCASE"));
    query.addBindValue(indexName);
    query.addBindValue(table.trimmed());
    if (!query.exec() || !query.next())
        return columns;
    const QString stored = query.value(0).toString();
    query.finish();
    query.prepare(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"));
    query.addBindValue(stored);
    if (query.exec()) {
        while (query.next())
            columns << query.value(0).toString();
    }
    return columns;
}

std::optional<QSqlRecord> Database::seek(const QString &table, const QString &index, const QVariantList &keys)
{
    // Two schema queries per seek would cost more than the look-up itself.
    const QString key = table.trimmed().toLower() + QLatin1Char('/') + index.trimmed().toLower();
    auto cached = m_seekColumns.constFind(key);
    if (cached == m_seekColumns.constEnd())
        cached = m_seekColumns.insert(key, indexColumns(table, index));
    const QStringList &columns = *cached;
    if (columns.isEmpty() || keys.isEmpty() || keys.size() > columns.size())
        throw DbError(
            QStringLiteral("no index %1 on %2 for %3 keys").arg(index, table).arg(keys.size()).toStdString());
    QStringList conditions;
    QStringList order;
    for (int i = 0; i < columns.size(); ++i) {
        if (i < keys.size())
            conditions << quoteName(columns.at(i)) + QStringLiteral(" = ?");
        order << quoteName(columns.at(i));
    }
    order << QStringLiteral("rowid");
    return first(
        QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY %3 LIMIT 1")
            .arg(quoteName(table), conditions.join(QLatin1String(" AND ")), order.join(QLatin1String(", "))),
        keys);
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

void Database::noteChange(const Change &change)
{
    const auto same = std::find_if(m_changes.begin(), m_changes.end(), [&](const Change &c) {
        return c.kind == change.kind && c.a == change.a && c.b == change.b;
    });
    if (same == m_changes.end())
        m_changes.push_back(change);
    else if (same->from != 0)
        same->from = change.from == 0 ? 0 : std::min(same->from, change.from);
    if (m_txDepth == 0)
        tellChanges();
}

void Database::tellChanges()
{
    // Taken first: a listener may write again.
    const std::vector<Change> changes = std::exchange(m_changes, {});
    if (m_listener)
        for (const Change &c : changes)
            m_listener(c);
}

namespace {
// Transactions run at every line a window writes: their statements are prepared once per
// connection. Savepoints are named after their depth.
void runKept(Database &db, const QString &sql)
{
    keptStatement(db, sql).run();
}

QString savepoint(const char *statement, int level)
{
    return QLatin1String(statement) + QString::number(level);
}
} // namespace

void Database::requireTransaction(const char *writer) const
{
    if (!inTransaction())
        throw std::logic_error(std::string(writer) + " writes only inside its caller's transaction");
}

Transaction::Transaction(Database &db) : m_db(db), m_level(db.m_txDepth), m_changesBefore(db.m_changes.size())
{
    // IMMEDIATE takes the write lock at once, so a busy database waits here instead of
    // failing half way through the writes.
    runKept(m_db, m_level == 0 ? QStringLiteral("BEGIN IMMEDIATE") : savepoint("SAVEPOINT tx", m_level));
    ++m_db.m_txDepth;
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    // What was read from the rows undone may no longer hold.
    ++m_db.m_undone;
    try {
        m_db.m_changes.resize(m_changesBefore);
        if (m_level == 0) {
            runKept(m_db, QStringLiteral("ROLLBACK"));
        } else {
            runKept(m_db, savepoint("ROLLBACK TO tx", m_level));
            runKept(m_db, savepoint("RELEASE tx", m_level));
        }
    } catch (const DbError &) {
        // Nothing more can be done while unwinding; SQLite drops the transaction on close.
    }
    m_db.m_txDepth = m_level;
}

void Transaction::commit()
{
    if (m_done)
        return;
    runKept(m_db, m_level == 0 ? QStringLiteral("COMMIT") : savepoint("RELEASE tx", m_level));
    m_done = true;
    m_db.m_txDepth = m_level;
    if (m_level == 0)
        m_db.tellChanges();
}

Database::ChangeStamp Database::changeStamp()
{
    if (!m_handle)
        throw DbError(QStringLiteral("il database non è aperto").toStdString());
    // The data version counts the commits of other connections; this one's own writes are in
    // its count of changed rows.
    const char *sql = "PRAGMA data_version";
    const bool prepared = m_dataVersion || sqlite3_prepare_v3(m_handle, sql, -1, SQLITE_PREPARE_PERSISTENT,
                                                              &m_dataVersion, nullptr) == SQLITE_OK;
    const bool read = prepared && sqlite3_step(m_dataVersion) == SQLITE_ROW;
    if (!read) {
        const QSqlError error(QStringLiteral("data_version"), QString::fromUtf8(sqlite3_errmsg(m_handle)),
                              QSqlError::StatementError, QString::number(sqlite3_extended_errcode(m_handle)));
        if (m_dataVersion)
            sqlite3_reset(m_dataVersion);
        throw DbError(failure(error, QString::fromLatin1(sql), m_path).toStdString());
    }
    ChangeStamp stamp;
    stamp.others = sqlite3_column_int64(m_dataVersion, 0);
    sqlite3_reset(m_dataVersion);
    stamp.rows = sqlite3_total_changes64(m_handle);
    stamp.undone = m_undone;
    return stamp;
}

QString escapeLike(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}
