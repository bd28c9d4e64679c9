#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>
#include <stdexcept>

// A failed statement or a database that cannot be opened.
class DbError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One SQLite database file on its own connection. Statements take bound parameters only.
class Database
{
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens an existing file; false (with the reason) when it is missing or is no database.
    bool open(const QString &localPath, QString *error = nullptr);
    void close();
    bool isOpen() const;
    const QString &path() const { return m_path; }
    QSqlDatabase connection() const;

    // Runs a statement with positional ('?') parameters; throws DbError on failure.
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

    bool hasTable(const QString &table) const;
    QStringList tables() const;
    QStringList fields(const QString &table) const;

    // Online copy of the whole database into another file (SQLite backup), even while open.
    bool backupTo(const QString &localPath, QString *error = nullptr);

private:
    QString m_name;
    QString m_path;
};

// A transaction that rolls back unless committed.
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
    bool m_done = false;
};

// Escapes '%', '_' and '\' so that a typed text is matched literally by LIKE ... ESCAPE '\'.
QString escapeLike(const QString &text);
