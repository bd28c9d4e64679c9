#include "platform/net/ftpsession.h"

#include <algorithm>
#include <QRandomGenerator>
#include <QRegularExpression>

// What a server says of a name, read against what it says at the same moment of a name that cannot
// be there and of a name that is there: no word of a refusal needs to be known, in any language.

namespace net {
namespace {

// The words a reply keeps for the comparison, its code first: a name of the question and the folder,
// where the server echoes them (alone or in a path), stand as one mark each.
QString putBack(const QString &reply, const QStringList &names, const QString &folder,
                const QString &lastFolder)
{
    QStringList words = reply.simplified().split(u' ');
    for (QString &w : words) {
        static const QRegularExpression edges(QStringLiteral("^[\"'`(<\\[]+|[\"'`)>\\],.:;]+$"));
        const QString bare = QString(w).remove(edges);
        if (std::any_of(names.begin(), names.end(),
                        [&w](const QString &n) { return w.contains(n, Qt::CaseInsensitive); }))
            w = QStringLiteral("\x01");
        else if ((!folder.isEmpty() && w.contains(folder, Qt::CaseInsensitive)) ||
                 (!lastFolder.isEmpty() && bare.compare(lastFolder, Qt::CaseInsensitive) == 0))
            w = QStringLiteral("\x02");
    }
    return words.join(u' ');
}

// A name no file has: the name with a suffix made for this question.
QString absentName(const QString &name)
{
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString suffix;
    for (int i = 0; i < 12; ++i)
        suffix += QLatin1Char(digits[QRandomGenerator::global()->bounded(36)]);
    return name + QLatin1Char('.') + suffix;
}

} // namespace

QStringList FtpSession::readReplies(const QStringList &raw, const QStringList &names) const
{
    const QString folder = m_folder.join(u'/');
    const QString last = m_folder.isEmpty() ? QString() : m_folder.last();
    QStringList read;
    for (const QString &r : raw)
        read << putBack(r, names, folder, last);
    return read;
}

FtpSession::Said FtpSession::said(const QString &name, const QStringList &names, const Said *against)
{
    Said s;
    const QStringList theirs = against ? readReplies(against->raw, names) : QStringList();
    // One reply: kept as it came, and whether it says nothing certain or is no permanent refusal.
    // Asking stops once nothing certain was said or the name is answered otherwise.
    const auto heard = [&](const char *command, const QString &reply, bool lost) {
        if (lost || !reply.startsWith(u'5'))
            s.refusals = false;
        if (lost || reply.isEmpty() || reply.startsWith(u'4')) {
            s.later = true;
            s.failure = m_failure;
        }
        s.replies << QStringLiteral("%1 \"%2\"").arg(QLatin1String(command), quotedReply(reply));
        s.raw << (lost ? QStringLiteral("\x03") : reply);
        const qsizetype n = s.raw.size() - 1;
        return s.later || (against && readReplies({s.raw.at(n)}, names).value(0) != theirs.value(n));
    };
    qint64 bytes = 0;
    if (sizeOf(name, &bytes, false) || m_failure.problem == Problem::LocalFile) {
        // A size, or a 213 whose length libcurl could not read: a file there.
        s.holds = true;
        return s;
    }
    if (heard("SIZE", m_failure.reply, lineLost(m_failure)))
        return s;

    const bool timed = command({"MDTM " + name.toUtf8()}, false);
    const QString mdtm = m_handle->answer();
    if (timed && mdtm.startsWith(QLatin1String("213"))) {
        s.holds = true;
        return s;
    }
    if (heard("MDTM", mdtm, !timed && lineLost(m_failure)))
        return s;

    // A byte handed over (or a whole file of none) is a file there.
    QByteArray none;
    bool over = false;
    if (readInto(name, 0, &none, &over) || over) {
        s.holds = true;
        return s;
    }
    heard("RETR", m_failure.reply, lineLost(m_failure));
    return s;
}

Presence FtpSession::unsaid(const QString &name, const Said &s, bool later)
{
    if (later && !s.failure.reply.isEmpty() && !lineLost(s.failure)) {
        m_failure = {
            Problem::Refused,
            QStringLiteral("Il server %1 non dice ora se c'è un file %2: riprovare più tardi. Risposte "
                           "del server: %3.")
                .arg(m_endpoint.host, name, s.replies.join(QStringLiteral(", "))),
            QStringLiteral("asked of %1: %2").arg(name, s.replies.join(QStringLiteral(", "))),
            s.failure.reply};
    } else if (later) {
        // The line's own failure, in its words.
        m_failure = s.failure;
    } else {
        const QString why =
            QStringLiteral("Il server %1 non dice se c'è un file %2. Risposte del server: %3.")
                .arg(m_endpoint.host, name, s.replies.join(QStringLiteral(", ")));
        m_failure = {Problem::Refused, why, why, s.replies.isEmpty() ? QString() : s.failure.reply};
    }
    logAs(m_handle->address());
    return Presence::Unknown;
}

Presence FtpSession::presence(const QString &name, const QString &there)
{
    return presence(QStringList{name}, there).value(0, Presence::Unknown);
}

QList<Presence> FtpSession::presence(const QStringList &names, const QString &there)
{
    QList<Presence> result(names.size(), Presence::Unknown);
    if (!m_handle || names.isEmpty()) {
        fail(QStringLiteral("Non connesso"));
        return result;
    }
    // Every name of the question is put back in every reply: a server may echo any of them.
    const QString absent = absentName(names.first());
    QStringList question = names;
    question << absent;
    if (!there.isEmpty())
        question << there;
    const Said none = said(absent, question);
    // Nothing certain said of a name that cannot be there, or a file said to be there under it.
    if (none.later) {
        unsaid(names.first(), none, true);
        return result;
    }
    if (none.holds) {
        const QString why =
            QStringLiteral("Il server %1 dice che c'è un file anche con un nome che nessun file "
                           "ha (%2): non dice se c'è un file %3.")
                .arg(m_endpoint.host, absent, names.first());
        m_failure = {Problem::Refused, why, why};
        logAs(m_handle->address());
        return result;
    }
    const auto otherwise = [&](const Said &s) {
        return s.holds || readReplies(s.raw, question) != readReplies(none.raw, question);
    };
    QList<qsizetype> free;
    QList<Said> saids(names.size()); // for the words when the server says nothing
    bool answersOtherwise = false;   // the server told a name from the absent one
    for (qsizetype i = 0; i < names.size(); ++i) {
        const Said &s = saids[i] = said(names.at(i), question, &none);
        if (s.later) {
            // Nothing is freed: a name answered "try again" is no free name, whatever its words.
            unsaid(names.at(i), s, true);
            for (Presence &p : result)
                if (p != Presence::Present)
                    p = Presence::Unknown;
            return result;
        }
        if (otherwise(s)) {
            result[i] = Presence::Present;
            answersOtherwise = true;
        } else if (none.refusals) {
            free << i;
        } else {
            unsaid(names.at(i), s, false);
        }
    }
    if (free.isEmpty())
        return result;
    // A name that is there: the one given, else those the listing shows (a folder among them may be
    // answered as a missing file: a few are asked). A name the listing shows is there: answered as
    // the absent one, the server says nothing of names.
    QStringList present;
    bool blind = false;
    if (!there.isEmpty()) {
        present << there;
    } else if (!answersOtherwise) {
        QStringList listed;
        const Failure before = m_failure;
        const bool given = list(&listed);
        m_failure = before;
        for (const QString &n : std::as_const(listed)) {
            const auto same = [&n](const QString &a) { return a.compare(n, Qt::CaseInsensitive) == 0; };
            const auto at = std::find_if(names.begin(), names.end(), same);
            const qsizetype asked = at == names.end() ? -1 : at - names.begin();
            if (asked >= 0) {
                blind = blind || free.removeOne(asked);
                result[asked] = Presence::Present;
            } else if (given && present.size() < 3) {
                present << n;
                question << n;
            }
        }
    }
    for (const QString &p : std::as_const(present)) {
        if (answersOtherwise || blind)
            break;
        const Said s = said(p, question, &none);
        if (s.later) {
            unsaid(p, s, true);
            return result;
        }
        answersOtherwise = otherwise(s);
    }
    if (!answersOtherwise && present.isEmpty()) {
        // Nothing there to ask: a command refused in words of rights or of a busy file says nothing of
        // the name (RETR to an account that may not read); one refused in other words answers for it.
        const QStringList read = readReplies(none.raw, question);
        answersOtherwise = std::any_of(read.begin(), read.end(), [](const QString &r) {
            const Refusal said = refusalOf(r);
            return said != Refusal::NotAllowed && said != Refusal::Busy;
        });
    }
    if (free.isEmpty())
        return result;
    if (!answersOtherwise || blind) {
        // A server that answers a name that is there as one that is not says nothing of names.
        unsaid(names.at(free.first()), saids.at(free.first()), false);
        return result;
    }
    for (const qsizetype i : std::as_const(free))
        result[i] = Presence::Absent;
    m_failure = {};
    return result;
}

QString FtpSession::freeName(const QString &first, const QString &there, const Naming &naming)
{
    QString name = first;
    // A name the server said is held is one that is there for the next question.
    QString known = there;
    for (int tried = 1;; ++tried) {
        const Presence p = presence(name, known);
        if (p == Presence::Absent)
            break;
        if (p == Presence::Present && known.isEmpty())
            known = name;
        if (p == Presence::Unknown) {
            // Nothing went under a name: the caller knows no file of this upload arrived.
            m_failure = {
                Problem::Refused,
                QStringLiteral("Non è stato possibile sapere se sul server %1 c'è già un file %2: il "
                               "file non è stato caricato, per non sostituirlo. ")
                        .arg(m_endpoint.host, name) +
                    m_failure.text,
                m_failure.detail, m_failure.reply};
            return {};
        }
        const QString next = naming.next ? naming.next(name) : QString();
        if (next.isEmpty() || tried == maxNamesTried) {
            m_failure = {
                Problem::Refused,
                next.isEmpty()
                    ? QStringLiteral("Sul server %1 c'è già un file %2: il file non è stato caricato, "
                                     "per non sostituirlo.")
                          .arg(m_endpoint.host, name)
                    : QStringLiteral("Il server %1 dice di avere un file con ciascuno dei %2 nomi "
                                     "provati: il file non è stato caricato, per non sostituirne uno.")
                          .arg(m_endpoint.host)
                          .arg(maxNamesTried),
                QStringLiteral("a file is there under the name ") + name};
            logAs(m_handle->address());
            return {};
        }
        name = next;
    }
    const QString refused = naming.taking ? naming.taking(name) : QString();
    if (!refused.isEmpty()) {
        fail(refused);
        return {};
    }
    return name;
}

} // namespace net
