#pragma once

#include <optional>
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <QVariant>
#include <string>
#include <string_view>

class Database;
struct sqlite3_stmt;

// A statement prepared once on a database's own SQLite connection and run many times: the road
// for hot loops (imports, catalogue look-ups), free of the per-row cost of the generic query layer.
// Values are always bound, never pasted. The statement must not outlive its database.
class Statement
{
public:
    // Prepares sql; throws DbError when the database is not open or the statement is wrong.
    Statement(Database &db, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Parameters are numbered from 0, as the '?' marks stand.
    void bind(int index, qint64 value);
    void bind(int index, int value) { bind(index, qint64(value)); }
    void bind(int index, double value);
    // A null text binds NULL.
    void bind(int index, const QString &text);
    void bindNull(int index);
    // A value as the generic query layer binds it: NULL, a whole number, a number or a text.
    void bind(int index, const QVariant &value);

    // The next row: true when there is one; throws DbError on failure, and when a write had to end
    // the read between its rows (the rows would start again) until the statement is reset.
    bool step();
    // Runs a statement that returns no row (insert, update); throws DbError on failure.
    void run();
    // Makes the statement ready to run again; its bound values stay.
    void reset();

    // The result's columns and the name each has (its field or its AS name).
    int columnCount() const;
    QString columnName(int column) const;

    // The place of the result column the statement names `name` (its field or its AS name), so a
    // reader keeps its meaning when a column is added; throws DbError when there is none.
    int column(std::string_view name) const;

    bool isNull(int column) const;
    qint64 integer(int column) const; // 0 when null
    QString text(int column) const;   // a null text when null
    // The column's text as stored (UTF-8), without a copy: valid until the next step or reset.
    std::string_view bytes(int column) const;
    // A BLOB column's bytes, without a copy: valid until the next step or reset.
    std::string_view blob(int column) const;
    // The column as the generic query layer gives it: a null QVariant for NULL, else qint64,
    // double, QString or QByteArray after the stored value's type.
    QVariant value(int column) const;
    // The same, for a column read row after row whose texts repeat (grouped, sorted, a unit): a
    // text equal to the one `ultimo` holds is that one again, shared, neither decoded nor allocated.
    struct Ultimo
    {
        std::string bytes;
        QVariant value;
    };
    QVariant value(int column, Ultimo &ultimo) const;
    // The column as a number: nothing when null or a text that is no number.
    std::optional<double> number(int column) const;
    // Rows changed by the last run.
    int changes() const;

private:
    friend class Database;
    [[noreturn]] void fail(const char *what) const;
    // Ended between its rows by a write that had to end the connection's reads.
    void interrupt();

    Database &m_db;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_sql;
    bool m_interrupted = false; // until its owner resets it
};

// Resets a statement however the look-up that reads it ends: a statement kept between look-ups
// holds no read of the database while it waits for the next one.
class ResetAtEnd
{
public:
    explicit ResetAtEnd(Statement &statement) : m_statement(statement) {}
    ~ResetAtEnd() { m_statement.reset(); }
    ResetAtEnd(const ResetAtEnd &) = delete;
    ResetAtEnd &operator=(const ResetAtEnd &) = delete;

private:
    Statement &m_statement;
};

// The statement of a text prepared once per connection and kept until it closes, reset and ready
// to run: for the statements a window runs at every key. A caller steps it to its end or resets
// it before another takes the same text.
Statement &keptStatement(Database &db, const QString &sql);
