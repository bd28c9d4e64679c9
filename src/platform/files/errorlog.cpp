/*
 * Appends one entry of three lines to the log and reports success only when the whole of it has
 * left the program.
 */
#include "platform/files/errorlog.h"

#include <QDateTime>
#include <QFile>

bool appendErrorLog(const QString &logFile, const QString &where, const QString &detail,
                    const QString &context)
{
    if (logFile.isEmpty())
        return false;
    QFile log(logFile);
    // Asked before opening, since opening to append creates the file.
    const bool existed = log.exists();
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    const QString entry =
        QStringLiteral("%1 %2\n  %3\n  %4\n")
            .arg(QDateTime::currentDateTime().toString(Qt::ISODate), where, detail, context.simplified());
    const QByteArray bytes = entry.toUtf8();
    // QFile buffers, so a full disk may show only at the flush.
    const bool written = log.write(bytes) == bytes.size() && log.flush();
    log.close();
    // On a full disk an empty log would only be litter.
    if (!written && !existed && log.size() == 0)
        log.remove();
    return written;
}
