/*
 * Formats status text without touching a widget; showing or storing it is left to the caller or
 * the sink.
 */
#include "sending/status.h"

namespace sending {

QString aggiungiStato(const QString &box, const QString &message, const QTime &time)
{
    const QString line = time.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(": ") + message;
    // The first line gets no separator above it.
    return box.isEmpty() ? line : box + QStringLiteral("\r\n") + line;
}

void costruzioneFermata(const StatusSink &status, const QString &perche)
{
    status(QStringLiteral("Elaborazione interrotta, nessun file creato. ") + perche);
}

} // namespace sending
