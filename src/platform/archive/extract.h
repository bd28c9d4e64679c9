#pragma once

#include <QString>
#include <QStringList>

// Unpacks a zip or rar archive into a folder, replacing files of the same name. An archive
// with an entry that would land outside the folder (an absolute path, "..", a link, hard or
// symbolic) or that states more than the limits is refused whole: nothing of it is written. An
// entry that unpacks to more than the limits, or whose data fails its checksum, fails the
// extraction.
namespace archive_extract {

// What an archive may unpack to: the largest real list is tens of megabytes.
struct Limits
{
    qint64 entry = qint64(256) << 20;
    qint64 total = qint64(512) << 20;
};

// error is in the user's words; detail gets the reading library's own words, for the error log,
// when they were the cause.
bool extract(const QString &archivePath, const QString &folder, QString *error,
             QStringList *extracted = nullptr, const Limits &limits = {}, QString *detail = nullptr);

} // namespace archive_extract
