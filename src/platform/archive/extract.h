#pragma once

#include <QString>
#include <QStringList>

// Unpacks a zip or rar archive into a folder, replacing files of the same name. An archive
// with an entry that would land outside the folder (an absolute path, "..", a link) is refused
// whole: nothing of it is written.
namespace archive_extract {

bool extract(const QString &archivePath, const QString &folder, QString *error,
             QStringList *extracted = nullptr);

} // namespace archive_extract
