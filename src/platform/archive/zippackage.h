#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The entries of a zip package (an .xlsx) in memory, in their order, read and written with
// libarchive. Entries nobody changes are written back as they were read.
class ZipPackage
{
public:
    // What one entry may unpack to: far more than a sheet of a shop's workbook holds.
    static constexpr qint64 maxEntrySize = qint64(128) << 20;
    // What all entries together may unpack to: each is held in memory.
    static constexpr qint64 maxTotalSize = qint64(256) << 20;

    // Refuses a package with an entry larger than maxEntrySize or entries larger than
    // maxTotalSize together. An entry without a name (nothing can refer to it) is left out.
    bool read(const QString &path, QString *error);
    // Writes the package beside the path and puts it in place only when complete.
    bool write(const QString &path, QString *error) const;

    // Whether the zip at path holds an entry of that name; only its headers are read.
    static bool holds(const QString &path, const QString &name);

    bool contains(const QString &name) const { return indexOf(name) >= 0; }
    QByteArray entry(const QString &name) const;
    // Replaces an entry, or adds it at the end.
    void setEntry(const QString &name, const QByteArray &content);
    void removeEntry(const QString &name);
    QStringList names() const;

private:
    qsizetype indexOf(const QString &name) const;

    QList<std::pair<QString, QByteArray>> m_entries;
};
