#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace files {
class HeldFile;
}

// A failed statement or a database that cannot be opened. The text says what failed in the
// user's words; the statement and the driver's text go to the database's log file.
class DbError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One SQLite database file on its own connection. Statements take bound parameters only.
struct sqlite3;
class Statement;

class Database
{
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens an existing file; false (with the reason) when it is missing or is no database.
    bool open(const QString &localPath, QString *error = nullptr);
    // Makes a new, empty database file and opens it; false when the file already exists.
    bool create(const QString &localPath, QString *error = nullptr);
    void close();
    bool isOpen() const;
    const QString &path() const { return m_path; }
    QSqlDatabase connection() const;
    // The SQLite connection under it, for prepared statements (platform/db/statement.h); null when closed.
    sqlite3 *handle() const { return m_handle; }

    // The file that receives the statement and the driver's text of every failure: by default
    // "errori.log" beside the database file.
    void setLogFile(const QString &localPath) { m_logFile = localPath; }
    QString logFile() const;

    // While on, a commit returns only once it is on the disk (an order committed before its input
    // file is deleted survives a power cut); otherwise the last commits may be undone by a power
    // cut, never half done. Changed only outside a transaction.
    void setDurableCommits(bool on);
    bool durableCommits() const;
    // True inside a Transaction. A writer that joins its caller's transaction requires one: outside
    // one its writes would stand apart (std::logic_error naming the writer).
    bool inTransaction() const { return m_txDepth > 0; }
    void requireTransaction(const char *writer) const;

    // The statements of the connection that hold a read open (stepped to a row, neither read to
    // their end nor reset), by their text. While one does, the connection stays on the database as
    // it was when that read began: a write of its own after another program's is refused.
    QStringList openReads() const;

    // Runs a statement with positional ('?') parameters; throws DbError on failure. A write refused
    // because a read of this connection kept it on the database as it was before another
    // connection's write (SQLite's BUSY_SNAPSHOT) ends those reads and is tried once more; a write
    // another connection holds waits up to 5 seconds, then fails as busy.
    QSqlQuery exec(const QString &sql, const QVariantList &params = {});
    // Runs a script of several statements separated by ';' (no parameters).
    void execScript(const QString &script);
    // First row of a query, if any.
    std::optional<QSqlRecord> first(const QString &sql, const QVariantList &params = {});
    // First column of the first row, or an invalid QVariant.
    QVariant scalar(const QString &sql, const QVariantList &params = {});

    // Record-set style helpers over a table. Names of tables and fields are the program's own,
    // never outside input; values are always bound.
    void insert(const QString &table, const QVariantMap &values);
    int update(const QString &table, const QVariantMap &values, const QString &where,
               const QVariantList &whereParams = {});
    int remove(const QString &table, const QString &where, const QVariantList &whereParams = {});

    // Logs a failure of a statement run on the connection outside this class (a table model's
    // write) and gives its text for the user, as a failed exec() does.
    QString reportFailure(const QSqlError &error, const QString &statement) const
    {
        return failure(error, statement, m_path);
    }

    // Whether the statement suits this database as it stands (its tables and columns there): it is
    // prepared, not run, and a statement that does not suit is no failure (nothing is logged).
    bool accepts(const QString &sql) const;

    // Table and field names are matched without regard to case.
    bool hasTable(const QString &table) const;
    QStringList tables() const;
    QStringList fields(const QString &table) const;
    // Columns of a named index ("primary", "keyean"), stored as <table>_<index>; empty if none.
    QStringList indexColumns(const QString &table, const QString &index) const;
    // Seek "=" on a named index: the first row whose index columns equal keys, in index order
    // (rows with equal keys in the order they were added). The index is read from the schema once
    // and remembered until a statement changes the schema.
    std::optional<QSqlRecord> seek(const QString &table, const QString &index, const QVariantList &keys);

    // What a writer changed (a kind of its own and a key), told to the listener once the
    // outermost transaction commits, at once outside a transaction; forgotten when it rolls back.
    // Nothing is told of a change that did not happen. `from` narrows it (a line from which on
    // things changed); changes of one kind and key told together keep the least, 0 meaning all.
    struct Change
    {
        int kind = 0;
        qint64 a = 0;
        qint64 b = 0;
        qint64 from = 0;
        bool operator==(const Change &) const = default;
    };
    void noteChange(const Change &change);
    void setChangeListener(std::function<void(const Change &)> listener) { m_listener = std::move(listener); }

    // Consistent copy of the committed database into another file, even while open; an existing
    // target is replaced only once the copy is complete.
    bool backupTo(const QString &localPath, QString *error = nullptr);

    // The stamps of two moments are equal only when nothing was written in between: no row
    // through this connection or through any other, no rollback, no schema statement. A caller
    // keeps what it computed from the data while the stamp stays.
    struct ChangeStamp
    {
        qint64 rows = -1;
        qint64 others = -1;
        qint64 undone = -1;
        bool operator==(const ChangeStamp &) const = default;
    };
    // Throws DbError when the database is not open.
    ChangeStamp changeStamp();

    // An object of the caller's kept with the open connection, one per type, made on first use
    // and dropped when the connection closes: what the caller remembers between calls (prepared
    // statements, sums with their stamp).
    template <typename T> T &kept()
    {
        std::shared_ptr<void> &slot = m_kept[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T *>(slot.get());
    }

private:
    friend class Transaction;
    friend class Statement;
    bool openConnection(const QString &localPath, QString *error);
    // Ends every read of the connection but `writer`'s: after a write refused because a read kept
    // the connection on the database as it was before another connection's write. A prepared
    // statement ended between its rows fails at its next step instead of starting again; a read
    // of the generic query layer cannot be told so: while one is open nothing is ended and the
    // answer is false (the write fails as busy).
    bool endReads(struct sqlite3_stmt *writer);
    // Logs a failure and gives its text for the user.
    // `handle`: the connection that failed, when it is not yet this one's.
    QString failure(const QSqlError &error, const QString &statement, const QString &path,
                    sqlite3 *handle = nullptr) const;

    QString m_name;
    QString m_logFile;
    QString m_path;
    sqlite3 *m_handle = nullptr;
    QHash<QString, QStringList> m_seekColumns; // "table/index" -> index columns, for seek
    int m_txDepth = 0;                         // nested transactions become savepoints
    qint64 m_undone = 0;                       // rollbacks and schema statements, for changeStamp
    struct sqlite3_stmt *m_dataVersion = nullptr;
    // The other connections' commits as read in the open transaction: it holds the write lock
    // (BEGIN IMMEDIATE), so none commits until it ends. -1: not read yet.
    qint64 m_othersInTx = -1;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_kept;
    QHash<struct sqlite3_stmt *, Statement *> m_statements; // the prepared statements alive
    std::vector<Change> m_changes;                          // noted in the open transaction
    std::function<void(const Change &)> m_listener;
    std::unique_ptr<files::HeldFile> m_held; // the file and its journals, opened through SQLite only
    void tellChanges();
};

// A transaction that rolls back unless committed. Nested transactions are savepoints of the outer one.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    void commit();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Database &m_db;
    int m_level = 0;
    size_t m_changesBefore = 0; // a savepoint rolled back forgets only what it noted
    bool m_done = false;
};

// Escapes '%', '_' and '\' so that a typed text is matched literally by LIKE ... ESCAPE '\'.
QString escapeLike(const QString &text);
