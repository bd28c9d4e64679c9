#include "platform/db/database.h"

#include "platform/files/errorlog.h"

#include <cerrno>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QStorageInfo>
#include <sqlite3.h>

// A failure of the database in the user's words; the statement and the driver's text go to the log.

namespace {

QString errorText(const QSqlError &error)
{
    const QString db = error.databaseText();
    return db.isEmpty() ? error.text() : db;
}

// Whether a failure came from a disk without room: SQLite reports a write, or a growth of its
// shared memory, that the disk refused as an I/O error or a file it cannot open; the system's own
// error says why, and a disk with next to no room left (some file systems give no such error)
// tells it too.
bool diskFull(sqlite3 *handle, const QString &path)
{
    const int code = handle ? sqlite3_system_errno(handle) : 0;
    if (code == ENOSPC || code == EDQUOT)
        return true;
    const QStorageInfo disk(QFileInfo(path).absolutePath());
    constexpr qint64 nextToNothing = 64 * 1024;
    return disk.isValid() && disk.isReady() && disk.bytesAvailable() <= nextToNothing;
}

// What a SQLite result code means to the user.
QString userReason(const QSqlError &error, bool full)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    if (!ok)
        return QStringLiteral("errore del database");
    switch (code) {
    case 13: // SQLITE_FULL
        return QStringLiteral("il disco è pieno");
    case 10: // SQLITE_IOERR
        return full ? QStringLiteral("il disco è pieno")
                    : QStringLiteral("errore di lettura o scrittura sul disco");
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return QStringLiteral("il database è occupato da un altro programma");
    case 14: // SQLITE_CANTOPEN: its journal could not be made
        if (full)
            return QStringLiteral("il disco è pieno");
        [[fallthrough]];
    case 3: // SQLITE_PERM
    case 8: // SQLITE_READONLY
        return QStringLiteral("il database non si può aprire in scrittura");
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return QStringLiteral("il file non è un database o è danneggiato");
    case 19: // SQLITE_CONSTRAINT
        return QStringLiteral("un dato è già presente o non è ammesso");
    case 7: // SQLITE_NOMEM
        return QStringLiteral("memoria insufficiente");
    default:
        return QStringLiteral("errore del database");
    }
}

} // namespace

QString Database::logFile() const
{
    if (!m_logFile.isEmpty())
        return m_logFile;
    return QFileInfo(m_path).absolutePath() + QStringLiteral("/errori.log");
}

QString Database::failure(const QSqlError &error, const QString &statement, const QString &path,
                          sqlite3 *handle) const
{
    const bool full = diskFull(handle ? handle : m_handle, path);
    const QString log = logFile();
    const bool logged = appendErrorLog(
        log, path, QStringLiteral("%1 (%2)").arg(errorText(error), error.nativeErrorCode()), statement);
    // A log that could not be written (the disk that is full) is not pointed to.
    if (!logged)
        return QStringLiteral("%1 (file %2)").arg(userReason(error, full), QDir::toNativeSeparators(path));
    return QStringLiteral("%1 (file %2, dettagli in %3)")
        .arg(userReason(error, full), QDir::toNativeSeparators(path), QDir::toNativeSeparators(log));
}
