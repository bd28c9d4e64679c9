#pragma once

#include <chrono>
#include <optional>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Reads an Access database file (.mdb) through the mdbtools command-line tools (mdb-tables,
// mdb-export), started with argument vectors. The file is only ever read.
class AccessReader
{
public:
    // One table as the file holds it. Values are texts: a number as its own text form, with a '.'
    // for decimals and none it does not have (a Currency 258 is "258", not the "258.0000" mdbtools
    // writes), yes/no as 0 or 1, dates as "YYYY-MM-DD HH:MM:SS"; NULL and dates that mdbtools
    // cannot convert are null QVariants.
    struct Table
    {
        QStringList fields;
        QList<QVariantList> rows;
        // Position of a field, matched without regard to case; -1 when the table has none.
        int column(const QString &field) const;
        // A row's value by field name; a null QVariant when the table has no such field.
        QVariant value(int row, const QString &field) const;
    };

    // A tool that has not finished within the time limit is ended and the read fails.
    explicit AccessReader(QString localPath, std::chrono::seconds timeLimit = std::chrono::seconds(120));

    // True when the mdbtools programs can be found on this machine.
    static bool toolsAvailable();

    // Names of the file's own tables (no system tables), in the file's order; nothing (with
    // the reason) when the file cannot be read.
    std::optional<QStringList> tables(QString *error = nullptr) const;
    // Every row of a table; nothing (with the reason) when it cannot be read.
    std::optional<Table> readTable(const QString &table, QString *error = nullptr) const;

    // Splits mdb-export's CSV output: quoted fields are texts (quotes doubled inside, line
    // breaks kept), an empty unquoted field is NULL. The first line gives the field names.
    static Table parseExport(const QByteArray &csv);

private:
    std::optional<QByteArray> run(const QString &program, const QStringList &arguments, QString *error) const;

    QString m_path;
    std::chrono::seconds m_timeLimit;
};
