#pragma once

#include <memory>
#include <optional>
#include <QString>
#include <QStringList>
#include <vector>

// Reads tables of an Access database file (Jet 3 and Jet 4) through mdbtools: read only, never a
// write. Values come as text (dates "YYYY-MM-DD HH:MM:SS", a null field as the null text).
class AccessFile
{
public:
    ~AccessFile();
    AccessFile(const AccessFile &) = delete;
    AccessFile &operator=(const AccessFile &) = delete;

    // nullptr (with the reason) when the file cannot be opened as an Access database.
    static std::unique_ptr<AccessFile> open(const QString &localPath, QString *error = nullptr);

    // The names of the user tables.
    QStringList tables() const;
    // The column names of a table; empty when there is no such table.
    QStringList columns(const QString &table) const;

    // The rows of a table, each the values of the fields named (letter case ignored, names may hold
    // blanks), in that order. Nothing (with the reason) when the table or a field is missing.
    std::optional<std::vector<QStringList>> rows(const QString &table, const QStringList &fields,
                                                 QString *error = nullptr) const;

private:
    struct Handle;
    explicit AccessFile(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> m_handle;
};
