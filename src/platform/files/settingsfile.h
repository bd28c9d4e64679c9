#pragma once

#include <map>
#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

namespace files {

// Values for a settings file, by "group/key".
using SettingValues = QList<std::pair<QString, QVariant>>;

// An INI settings file as QSettings writes and reads it (groups, escaped keys, quoted values,
// lists), read from the disk each time one is made. QSettings keeps the files it read in the
// process and reads one again only when its size or time changed: a file put back with its old
// time was read as it had been.
class SettingsFile
{
public:
    explicit SettingsFile(const QString &localPath);

    // False when the file is there but could not be read, or is no settings file; then no value
    // of it is read, and whoever uses it says so.
    bool readable() const { return m_readable; }
    // Why it was not read, naming the file and the cause (its encoding, a second file whose
    // name differs only in case); empty when readable.
    const QString &refusal() const { return m_refusal; }
    // By "group/key" ("key" for a key of no group).
    QVariant value(const QString &key, const QVariant &fallback = {}) const;
    const std::map<QString, QVariant> &values() const { return m_values; }

private:
    std::map<QString, QVariant> m_values;
    bool m_readable = true;
    QString m_refusal;
};

// Stores the values into an INI settings file, keeping every other value it holds; a value that
// is not valid (QVariant()) removes its key. The file is written whole or not at all (QSettings
// left an empty file on a full disk and reported no error). False with a sentence naming the
// file and the cause.
bool storeSettings(const QString &localPath, const SettingValues &values, QString *error);

} // namespace files
