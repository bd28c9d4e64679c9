#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

namespace files {

// Values for a settings file, by "group/key".
using SettingValues = QList<std::pair<QString, QVariant>>;

// Stores the values into an INI settings file, keeping every other value it holds. The file is
// written whole or not at all (QSettings is only used to read: on a full disk it left an empty
// file and reported no error). False with a sentence naming the file and the cause.
bool storeSettings(const QString &localPath, const SettingValues &values, QString *error);

} // namespace files
