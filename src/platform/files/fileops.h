#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class RootMap;

// Small file operations on local paths.
namespace files {

// Writes a whole file: into a temporary file of the same folder, flushed to the disk, then renamed
// over the target in one step. A failure (a full disk) leaves the previous file as it was and
// no half-written file. False with the reason.
bool writeWhole(const QString &localPath, const QByteArray &content, QString *error = nullptr);

// Copies a file onto another, replacing it. The target is replaced only once the copy is complete,
// so a failed copy leaves the old target; copying a file onto itself changes nothing.
bool copyReplace(const QString &from, const QString &to);

// Renames a finished file over the target in one step: there is no moment without a target.
bool replaceWith(const QString &from, const QString &target, QString *error = nullptr);

// Why a file cannot be written at that local path, in the user's words (Italian): a folder in
// its place, a missing folder, no right to write, else a failed write.
QString cannotWriteReason(const QString &localPath);

// Deletes the files; the number deleted.
int removeFiles(const QStringList &localPaths);

// Deletes every file that matches a program pattern such as "\meteor\eacq*.*"; the number deleted.
int removeMatching(const RootMap &map, const QString &programPattern);

} // namespace files
