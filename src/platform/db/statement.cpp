/*
 * Wraps one prepared SQLite statement: bind the values, step through the rows, read the current
 * row's columns, reset before the next run. Each statement enters itself in its database's
 * m_statements, so that the database can find it when a write has to end open reads; an
 * interrupted one refuses to step until it is reset. Failed prepares, binds and steps go through
 * fail(), which throws DbError. keptStatement() shares statements by their text.
 */
#include "platform/db/statement.h"

#include "platform/db/database.h"

#include <array>
#include <memory>
#include <QDir>
#include <QHash>
#include <QSqlError>
#include <sqlite3.h>

Statement::Statement(Database &db, const QString &sql) : m_db(db), m_sql(sql)
{
    sqlite3 *handle = db.handle();
    if (!handle)
        throw DbError(QStringLiteral("il database non è aperto").toStdString());
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v3(handle, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &m_stmt,
                           nullptr) != SQLITE_OK)
        fail("prepare");
    // Entered only once prepared: if the constructor throws, the destructor does not run and could
    // not take the entry out again.
    db.m_statements.insert(m_stmt, this);
}

Statement::~Statement()
{
    // Taken out before it is finalized, so the database holds no entry for a dead handle.
    m_db.m_statements.remove(m_stmt);
    sqlite3_finalize(m_stmt);
}

void Statement::interrupt()
{
    // The reset ends the read at once. The flag then stops the owner's next step, which would
    // otherwise start again at the first row and deliver rows twice.
    sqlite3_reset(m_stmt);
    m_interrupted = true;
}

void Statement::fail(const char *what) const
{
    // The same wording and log as every other failure of the database layer.
    sqlite3 *handle = m_db.handle();
    const QSqlError error(QString::fromLatin1(what),
                          handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("no database"),
                          QSqlError::StatementError,
                          handle ? QString::number(sqlite3_extended_errcode(handle)) : QString());
    throw DbError(m_db.failure(error, m_sql, m_db.path()).toStdString());
}

void Statement::bind(int index, qint64 value)
{
    // SQLite counts parameters from 1. It refuses to bind while a statement is between rows, so
    // reset comes first.
    if (sqlite3_bind_int64(m_stmt, index + 1, value) != SQLITE_OK)
        fail("bind");
}

void Statement::bind(int index, double value)
{
    if (sqlite3_bind_double(m_stmt, index + 1, value) != SQLITE_OK)
        fail("bind");
}

void Statement::bind(int index, const QString &text)
{
    if (text.isNull()) {
        bindNull(index);
        return;
    }
    // A short ASCII text (a barcode, a description) is its own UTF-8: copied as bytes, without a
    // buffer of its own.
    constexpr qsizetype shortText = 128;
    // An empty text passes here as well: the loop does not run, and a valid pointer with length 0
    // binds '' and not NULL.
    if (text.size() <= shortText) {
        std::array<char, shortText> bytes;
        const QChar *from = text.constData();
        const qsizetype size = text.size();
        qsizetype i = 0;
        // Stops at the first character outside ASCII: "caffè" ends with i = 4 of 5 and goes to the
        // encoder below.
        for (; i < size && from[i].unicode() < 0x80; ++i)
            bytes[size_t(i)] = char(from[i].unicode());
        if (i == size) {
            if (sqlite3_bind_text(m_stmt, index + 1, bytes.data(), int(size), SQLITE_TRANSIENT) != SQLITE_OK)
                fail("bind");
            return;
        }
    }
    // Qt's encoder to the stored UTF-8, as text() decodes: SQLite's own conversion costs more.
    const QByteArray utf8 = text.toUtf8();
    if (sqlite3_bind_text(m_stmt, index + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        fail("bind");
}

void Statement::bindNull(int index)
{
    if (sqlite3_bind_null(m_stmt, index + 1) != SQLITE_OK)
        fail("bind");
}

void Statement::bind(int index, const QVariant &value)
{
    if (value.isNull()) {
        bindNull(index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        bind(index, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        bind(index, value.toDouble());
        return;
    // Types not listed, byte arrays among them, are bound as the text toString() gives.
    default:
        bind(index, value.toString());
    }
}

bool Statement::step()
{
    if (m_interrupted)
        throw DbError(QStringLiteral("la lettura è stata interrotta dalla scrittura di un altro programma: "
                                     "ripetere l'operazione (file %1)")
                          .arg(QDir::toNativeSeparators(m_db.path()))
                          .toStdString());
    int rc = sqlite3_step(m_stmt);
    // A write behind another connection's: once more after this connection's reads are ended.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE &&
        sqlite3_extended_errcode(m_db.handle()) == SQLITE_BUSY_SNAPSHOT && m_db.endReads(m_stmt)) {
        // The connection read from a snapshot older than another's commit, and SQLite lets no
        // write start from that. With the reads ended, the reset statement, its bound values
        // intact, can start from the current state. There is one retry: a second failure is thrown
        // below.
        sqlite3_reset(m_stmt);
        rc = sqlite3_step(m_stmt);
    }
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Reset first, so the failed statement holds no lock while the exception travels; SQLite keeps
    // the step's error for fail() to read.
    sqlite3_reset(m_stmt);
    fail("step");
}

void Statement::run()
{
    // A row, if one comes, is dropped. The reset leaves the count that changes() reads.
    step();
    reset();
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    m_interrupted = false;
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

int Statement::column(std::string_view name) const
{
    const int count = sqlite3_column_count(m_stmt);
    for (int i = 0; i < count; ++i) {
        const char *named = sqlite3_column_name(m_stmt, i);
        // When two columns share the name, the leftmost wins.
        if (named && QLatin1StringView(named).compare(QLatin1StringView(name.data(), qsizetype(name.size())),
                                                      Qt::CaseInsensitive) == 0)
            return i;
    }
    throw DbError(QStringLiteral("la colonna %1 non è nel risultato di %2")
                      .arg(QString::fromUtf8(name.data(), qsizetype(name.size())), m_sql)
                      .toStdString());
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

QString Statement::text(int column) const
{
    // The stored UTF-8 through Qt's decoder: SQLite's own conversion to UTF-16 costs several
    // times more on the long reads (order files, imports).
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    if (!data)
        return QString();
    const int size = sqlite3_column_bytes(m_stmt, column);
    // An empty text must not turn null: bind() would write it back as NULL.
    return size == 0 ? QString(QLatin1String("")) : QString::fromUtf8(data, size);
}

std::string_view Statement::bytes(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return data ? std::string_view(data, size_t(sqlite3_column_bytes(m_stmt, column))) : std::string_view();
}

std::string_view Statement::blob(int column) const
{
    // SQLite gives no pointer for an empty BLOB either, so only isNull() tells it from NULL.
    const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
    return data ? std::string_view(data, size_t(sqlite3_column_bytes(m_stmt, column))) : std::string_view();
}

QVariant Statement::value(int column) const
{
    // The type is read before any conversion, since SQLite leaves it undefined afterwards.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, column)),
                          sqlite3_column_bytes(m_stmt, column));
    default:
        return text(column);
    }
}

QVariant Statement::value(int column, Ultimo &ultimo) const
{
    if (sqlite3_column_type(m_stmt, column) != SQLITE_TEXT)
        return value(column);
    const std::string_view b = bytes(column);
    // The type check covers a fresh Ultimo: its empty bytes equal an empty text, but its value is
    // not a string yet. For "kg", "kg", "pz" the first and third rows decode, and the second
    // shares the first's value.
    if (ultimo.value.typeId() != QMetaType::QString || b != ultimo.bytes) {
        ultimo.bytes.assign(b);
        ultimo.value = text(column);
    }
    return ultimo.value;
}

std::optional<double> Statement::number(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    default: {
        bool ok = false;
        // Read with a decimal point whatever the locale: " 12.5 " gives 12.5, while "12,5" and
        // "abc" give nothing.
        const double value = text(column).trimmed().toDouble(&ok);
        return ok ? std::optional<double>(value) : std::nullopt;
    }
    }
}

int Statement::changes() const
{
    // SQLite keeps this count per connection, not per statement: read it before another insert,
    // update or delete runs.
    return sqlite3_changes(m_db.handle());
}

namespace {
struct KeptStatements
{
    // Held by pointer, so a reference handed out stays good when the hash grows and moves its
    // entries.
    QHash<QString, std::shared_ptr<Statement>> bySql;
};
} // namespace

Statement &keptStatement(Database &db, const QString &sql)
{
    std::shared_ptr<Statement> &kept = db.kept<KeptStatements>().bySql[sql];
    if (!kept)
        kept = std::make_shared<Statement>(db, sql);
    // Also clears an interruption. Values bound by the previous caller remain, so bind every
    // parameter again.
    kept->reset();
    return *kept;
}
