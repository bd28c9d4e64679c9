#include "platform/db/database.h"

#include "platform/db/statement.h"

#include <algorithm>
#include <QSqlError>
#include <sqlite3.h>
#include <utility>

// Transactions (nested ones are savepoints), the changes a writer notes for the listener, and the
// stamp that tells whether anything was written since.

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
    if (m_level == 0)
        m_db.m_othersInTx = -1;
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
    if (m_level == 0)
        m_db.m_othersInTx = -1;
}

void Transaction::commit()
{
    if (m_done)
        return;
    runKept(m_db, m_level == 0 ? QStringLiteral("COMMIT") : savepoint("RELEASE tx", m_level));
    m_done = true;
    m_db.m_txDepth = m_level;
    if (m_level == 0) {
        m_db.m_othersInTx = -1;
        m_db.tellChanges();
    }
}

Database::ChangeStamp Database::changeStamp()
{
    if (!m_handle)
        throw DbError(QStringLiteral("il database non è aperto").toStdString());
    ChangeStamp stamp;
    stamp.rows = sqlite3_total_changes64(m_handle);
    stamp.undone = m_undone;
    // Inside a transaction of this connection no other one commits: its count, read once, holds.
    if (m_txDepth > 0 && m_othersInTx >= 0) {
        stamp.others = m_othersInTx;
        return stamp;
    }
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
    stamp.others = sqlite3_column_int64(m_dataVersion, 0);
    sqlite3_reset(m_dataVersion);
    if (m_txDepth > 0)
        m_othersInTx = stamp.others;
    return stamp;
}
