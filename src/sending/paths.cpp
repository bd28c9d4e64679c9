/*
 * Splits a path in steps that feed each other: first folder and file name, then the name at its
 * last dot, and last the drive, read from the folder just found.
 */
#include "sending/paths.h"

#include "platform/vb/vb.h"

namespace sending {

void splitPath(const QString &fullPath, SplitPathParts &r)
{
    const qsizetype p = fullPath.lastIndexOf(u'\\') + 1; // 1-based, 0 when none
    // The last backslash is the second character, as in "\\server": there is no folder or file, so
    // the whole text is the drive.
    if (p > 0 && fullPath.startsWith(QStringLiteral("\\\\")) && p == 2) {
        r.drive = fullPath;
        r.path.clear();
        r.filename.clear();
        r.file.clear();
        r.extension.clear();
        return;
    }
    if (p > 0) {
        r.path = fullPath.left(p - 1);
        r.filename = fullPath.mid(p);
    } else if (const qsizetype c = fullPath.lastIndexOf(u':') + 1; c > 0) {
        r.path = fullPath.left(c - 1);
        r.filename = fullPath.mid(c);
    } else {
        r.path.clear();
        r.filename = fullPath;
    }
    if (const qsizetype d = r.filename.lastIndexOf(u'.'); d >= 0) {
        r.file = r.filename.left(d);
        r.extension = r.filename.mid(d + 1);
    } else {
        r.file = r.filename;
        r.extension.clear();
    }
    if (r.path.startsWith(QStringLiteral("\\\\"))) {
        // The search starts after the two leading backslashes: "\\srv\share" has the next at index
        // 5, so q is 6 and the drive "\\srv".
        const qsizetype q = r.path.indexOf(u'\\', 2) + 1;
        r.drive = q > 0 ? r.path.left(q - 1) : r.path;
        return;
    }
    if (r.path.size() == 2 && r.path.endsWith(u':'))
        r.path += u'\\';
    if (vb::mid(r.path, 2, 2) == QStringLiteral(":\\"))
        r.drive = r.path.left(2);
}

} // namespace sending
