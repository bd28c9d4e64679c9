#include "platform/db/database.h"

#include "platform/db/statement.h"

#include <QSqlError>
#include <sqlite3.h>

// Statements on the connection: one with bound parameters, a script, the record-set helpers over a
// table, the schema's tables, fields and indexes, and a seek on a named index.

namespace {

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

} // namespace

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
    bool done = query.prepare(sql) && [&] {
        for (const QVariant &value : params)
            query.addBindValue(value);
        return query.exec();
    }();
    if (!done && query.lastError().nativeErrorCode() == QString::number(SQLITE_BUSY_SNAPSHOT) &&
        endReads(nullptr))
        done = query.exec();
    if (schema && (before < 0 || schemaVersion(m_handle) != before))
        ++m_undone;
    if (!done)
        throw DbError(failure(query.lastError(), sql, m_path).toStdString());
    return query;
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

QStringList Database::openReads() const
{
    QStringList reads;
    for (sqlite3_stmt *s = m_handle ? sqlite3_next_stmt(m_handle, nullptr) : nullptr; s;
         s = sqlite3_next_stmt(m_handle, s))
        if (sqlite3_stmt_busy(s))
            reads << QString::fromUtf8(sqlite3_sql(s));
    return reads;
}

bool Database::endReads(sqlite3_stmt *writer)
{
    // A read ended under a loop that iterates it would start again from its first row: only a
    // prepared statement can be told so (it fails at its next step).
    std::vector<Statement *> reads;
    for (sqlite3_stmt *s = m_handle ? sqlite3_next_stmt(m_handle, nullptr) : nullptr; s;
         s = sqlite3_next_stmt(m_handle, s)) {
        if (s == writer || !sqlite3_stmt_busy(s))
            continue;
        Statement *read = m_statements.value(s);
        if (!read)
            return false;
        reads.push_back(read);
    }
    for (Statement *read : reads)
        read->interrupt();
    return true;
}

bool Database::accepts(const QString &sql) const
{
    if (!m_handle)
        return false;
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    const bool prepared =
        sqlite3_prepare_v2(m_handle, utf8.constData(), int(utf8.size()), &statement, nullptr) == SQLITE_OK;
    sqlite3_finalize(statement);
    return prepared;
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
