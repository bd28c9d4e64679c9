#pragma once

#include <QString>
#include <QStringList>

class RootMap;

// Small file operations on local paths.
namespace files {

// Copies a file onto another, replacing it. The target is replaced only once the copy is complete,
// so a failed copy leaves the old target; copying a file onto itself changes nothing.
bool copyReplace(const QString &from, const QString &to);

// Deletes the files; the number deleted.
int removeFiles(const QStringList &localPaths);

// Deletes every file that matches a program pattern such as "\meteor\eacq*.*"; the number deleted.
int removeMatching(const RootMap &map, const QString &programPattern);

} // namespace files
