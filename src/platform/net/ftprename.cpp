#include "platform/net/ftpsession.h"

#include "platform/net/failure.h"

// The rename that gives an uploaded file its own name, and the name read back before the upload
// counts as done.

namespace net {

bool FtpSession::renamed(const QString &passing, const QString &remoteName, const QByteArray &sent)
{
    const bool answered = command({"RNFR " + passing.toUtf8(), "RNTO " + remoteName.toUtf8()}, false);
    m_listing.reset();
    const Failure said = m_failure;
    // The last reply, to RNTO or to an RNFR refused before it; none when the line failed first.
    const QString reply = m_handle->answer();
    const QChar kind = kindOf(reply);
    const bool completed = answered && m_handle->lastCommand() == QLatin1String("RNTO") && kind == u'2';
    const bool refused = (kind == u'4' || kind == u'5') && !reply.startsWith(QLatin1String("421"));
    const QString address = m_handle->address();
    // A reply that is no final one (150, 350), a line the server closed (421) or that dropped leaves
    // this connection out of step: a new one reads the name back.
    const bool sameLine = completed || refused;
    Presence passingThere = Presence::Unknown;
    const Held held = sameLine || reconnect()
                          ? this->held(remoteName, passing, sent, completed, &passingThere)
                          : Held::Unknown;
    // Done: what the read back met on its way (a size refused) is no failure of the upload. Taken: the
    // other side moved the file away as soon as it had its name.
    if (held == Held::Whole || held == Held::Taken) {
        m_failure = {};
        m_takenAway = held == Held::Taken;
        return true;
    }
    const QString names = QStringLiteral(" (%1 in %2)").arg(passing, remoteName);
    if (held == Held::Unknown && !refused) {
        // Nothing can be read: the rename may have been done, and the caller finds out later.
        m_failure = {
            Problem::Dropped,
            QStringLiteral("Non è stato possibile controllare se il file caricato sul server %1 ha preso "
                           "il suo nome")
                    .arg(m_endpoint.host) +
                names + QStringLiteral(": ") + (said ? said.text : m_failure.text) + serverSaid(reply),
            said ? said.detail : m_failure.detail, said.reply};
        logAs(address);
        return false;
    }
    QString text;
    if (refused)
        text = QStringLiteral(
            "Il server %1 ha rifiutato di rinominare il file caricato%2. Per un server che non "
            "consente di rinominare i file, impostare \"direct_upload=true\" nel suo gruppo di "
            "server.ini.");
    else if (reply.startsWith(QLatin1String("421")))
        text =
            QStringLiteral("Il server %1 ha chiuso il collegamento invece di rinominare il file caricato%2.");
    else if (reply.isEmpty())
        text = QStringLiteral(
            "Il collegamento con il server %1 si è interrotto durante il cambio di nome del file "
            "caricato%2, che non è stato fatto.");
    else
        text = QStringLiteral("Il server %1 non ha completato il cambio di nome del file caricato%2.");
    text = text.arg(m_endpoint.host, names);
    if (held == Held::Other)
        text += QStringLiteral(" Sul server il file %1 non è quello caricato.").arg(remoteName);
    else if (held == Held::Absent && !refused)
        text += QStringLiteral(" Il file %1 non è sul server.").arg(remoteName);
    const Failure notDone{Problem::Refused, text + serverSaid(reply),
                          said ? said.detail : QStringLiteral("RNTO answered ") + reply, reply};
    m_failure = notDone;
    logAs(address);
    // The passing file is not left behind; when it cannot go, the words name it.
    if (passingThere != Presence::Absent && !remove(passing)) {
        Failure kept = notDone;
        kept.text += QStringLiteral(" Il file caricato resta sul server con il nome %1.").arg(passing);
        m_failure = kept;
        return false;
    }
    m_failure = notDone;
    return false;
}

FtpSession::Held FtpSession::held(const QString &remoteName, const QString &passing, const QByteArray &sent,
                                  bool completed, Presence *passingThere)
{
    // The name and the passing name asked together, by the server's replies for a name that cannot be
    // there and what this connection showed of a file that is there (the passing file, before the
    // rename); a listing that leaves the name out says nothing.
    const QList<Presence> there = presence(QStringList{remoteName, passing});
    const Presence name = there.value(0, Presence::Unknown);
    *passingThere = there.value(1, Presence::Unknown);
    if (name == Presence::Absent) {
        if (*passingThere == Presence::Present)
            return Held::Absent;
        // Both answered as a name that holds no file after a completed rename: taken as it came.
        return *passingThere == Presence::Absent && completed ? Held::Taken : Held::Unknown;
    }
    // Something may be under the name: it is the file sent only when read back so, or (an account that
    // may store and not read) there of the size sent after a completed rename, the passing name gone.
    const Failure asked = m_failure;
    QByteArray copy;
    bool over = false;
    if (readInto(remoteName, sent.size(), &copy, &over))
        return copy == sent ? Held::Whole : Held::Other;
    if (over)
        return Held::Other;
    const Failure unread = m_failure;
    if (lineLost(m_failure) ? !reconnect() : (resync(), !m_handle))
        return Held::Unknown;
    qint64 bytes = 0;
    if (name == Presence::Present && completed && *passingThere == Presence::Absent &&
        (!sizeOf(remoteName, &bytes, false) || bytes == sent.size()))
        return Held::Whole;
    m_failure = asked ? asked : unread;
    return Held::Unknown;
}

} // namespace net
