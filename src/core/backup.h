#pragma once

#include <QString>

class Session;

// The backup copy of the main database.
namespace backup {

enum class Result
{
    Done,
    Cancelled,
    Failed
};

// The local file a target typed or chosen by the user stands for: an absolute path of this
// machine as it is (any folder the user can write), a program path mapped below the root.
QString resolveTarget(const Session &session, const QString &target);

// Copies the main database to target with the database's online backup (consistent even while the
// database is open). Refuses an empty target and the database itself, asks before overwriting
// (default No) and reports the result through the session's messages.
Result copia(Session &session, const QString &target);

} // namespace backup
