#include "platform/net/ftpsession.h"

#include <algorithm>
#include <QRandomGenerator>
#include <QRegularExpression>

// The asking of a name's question (the I/O): the replies recorded for decide() (nameverdict.cpp),
// which says what they mean.

namespace net {
namespace {

// The words a reply keeps for the comparison, its code first: a name of the question (or the name
// without its extension) and the folder, where the server echoes them (alone or in a path), stand as
// one mark each, and so does every number (a server that counts its requests in its words).
QString putBack(const QString &reply, const QStringList &names, const QString &folder,
                const QString &lastFolder)
{
    QStringList stems;
    for (const QString &n : names) {
        const qsizetype dot = n.indexOf(u'.');
        if (dot >= 4)
            stems << n.left(dot);
    }
    QStringList words = reply.simplified().split(u' ');
    static const QRegularExpression number(QStringLiteral("\\d+"));
    for (qsizetype i = 0; i < words.size(); ++i) {
        QString &w = words[i];
        static const QRegularExpression edges(QStringLiteral("^[\"'`(<\\[]+|[\"'`)>\\],.:;]+$"));
        const QString bare = QString(w).remove(edges);
        const auto inWord = [&w](const QString &n) { return w.contains(n, Qt::CaseInsensitive); };
        if (std::any_of(names.begin(), names.end(), inWord) ||
            std::any_of(stems.begin(), stems.end(), inWord))
            w = QStringLiteral("\x01");
        else if ((!folder.isEmpty() && w.contains(folder, Qt::CaseInsensitive)) ||
                 (!lastFolder.isEmpty() && bare.compare(lastFolder, Qt::CaseInsensitive) == 0))
            w = QStringLiteral("\x02");
        else if (i > 0)
            w.replace(number, QStringLiteral("\x04"));
    }
    return words.join(u' ');
}

// A name no file has, of the form of the name: the same length and extension, each digit a random
// digit (letters random letters of the same case where the name has few digits), anything else kept.
// A server that filters names or counts them by their form answers it as it answers the name. A name
// with too little to vary (a file there could share it by chance) gets more of its kind before its
// extension.
QString madeUpName(const QString &name, const QStringList &avoid)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    const qsizetype end = dot > 0 ? dot : name.size();
    const auto digits = std::count_if(name.begin(), name.begin() + end, [](QChar c) { return c.isDigit(); });
    const auto letter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    const auto varied =
        digits >= 4 ? digits : digits + std::count_if(name.begin(), name.begin() + end, letter);
    constexpr qsizetype enough = 6;
    QRandomGenerator *random = QRandomGenerator::global();
    for (int attempt = 0; attempt < 16; ++attempt) {
        QString made = name.left(end);
        for (QChar &c : made) {
            if (c >= u'0' && c <= u'9')
                c = QChar(u'0' + random->bounded(10));
            else if (digits < 4 && c >= u'a' && c <= u'z')
                c = QChar(u'a' + random->bounded(26));
            else if (digits < 4 && c >= u'A' && c <= u'Z')
                c = QChar(u'A' + random->bounded(26));
        }
        for (qsizetype more = varied; more < enough; ++more)
            made += digits > 0 ? QChar(u'0' + random->bounded(10)) : QChar(u'a' + random->bounded(26));
        made += name.mid(end);
        if (std::none_of(avoid.begin(), avoid.end(),
                         [&made](const QString &a) { return a.compare(made, Qt::CaseInsensitive) == 0; }))
            return made;
    }
    // Never met: a name beside it.
    return name + QStringLiteral(".") + QString::number(random->generate64(), 36);
}

// Names a listing shows that may be files that are there: not the question's own, those with an
// extension first (a folder seldom has one), no passing files of an upload.
QStringList maybeFiles(const QStringList &listing, const QStringList &question)
{
    QStringList withDot, without;
    for (const QString &n : listing) {
        if (std::any_of(question.begin(), question.end(),
                        [&n](const QString &q) { return q.compare(n, Qt::CaseInsensitive) == 0; }) ||
            n.endsWith(QStringLiteral(".part"), Qt::CaseInsensitive))
            continue;
        (n.contains(u'.') ? withDot : without) << n;
    }
    return withDot + without;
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

void FtpSession::resync()
{
    // A refused transfer may leave a reply unread on the line (proftpd over TLS, after a refused RETR,
    // as libcurl reads it): the next question goes on a new connection, whose replies are its own.
    if (!m_handle || lineLost(m_failure))
        return;
    const Failure refused = m_failure;
    if (reconnect())
        m_failure = refused;
}

NameReplies FtpSession::ask(const QString &name, const QStringList &question, const NameReplies *against)
{
    NameReplies s;
    s.name = name;
    if (!m_handle) {
        fail(QStringLiteral("Non connesso"));
        s.lost = true;
        s.failure = m_failure;
        return s;
    }
    // One reply, kept as it came; asking stops once nothing certain was said or the name is answered
    // otherwise than the made-up one.
    const auto heard = [&](const char *command, const QString &reply, bool lost) {
        if (lost || reply.isEmpty() || reply.startsWith(u'4')) {
            s.lost = true;
            s.failure = m_failure;
        }
        if (!lost && !m_handle->inStep())
            s.outOfStep = true;
        s.quoted << QStringLiteral("%1 \"%2\"").arg(QLatin1String(command), quotedReply(reply));
        s.raw << (lost ? QStringLiteral("\x03") : reply);
        s.read << readReplies({s.raw.last()}, question).value(0);
        const qsizetype n = s.read.size() - 1;
        return s.lost || s.outOfStep || (against && s.read.at(n) != against->read.value(n));
    };
    const auto asked = [&](qsizetype n) { return against ? n < against->raw.size() : true; };
    qint64 bytes = 0;
    if (sizeOf(name, &bytes, false) || m_failure.problem == Problem::LocalFile) {
        // A size, or a 213 whose length libcurl could not read: a file there.
        s.holds = m_handle->inStep();
        s.outOfStep = !s.holds;
        return s;
    }
    const QString size = m_handle->replyTo(QStringLiteral("SIZE"));
    if (heard("SIZE", size.isEmpty() ? m_failure.reply : size, lineLost(m_failure)) || !asked(1))
        return s;

    const bool timed = command({"MDTM " + name.toUtf8()}, false);
    const QString mdtm = m_handle ? m_handle->answer() : QString();
    if (timed && mdtm.startsWith(QLatin1String("213"))) {
        s.holds = m_handle->inStep();
        s.outOfStep = !s.holds;
        return s;
    }
    if (heard("MDTM", mdtm, !timed && lineLost(m_failure)))
        return s;
    // RETR only where SIZE and MDTM cannot tell (every server measured hands a size or a time for
    // every file that is there): a byte handed over (or a whole file of none) is a file there.
    if (against ? !asked(2) : !std::all_of(s.read.begin(), s.read.end(), saysNothingOfAName))
        return s;
    QByteArray none;
    bool over = false;
    if (readInto(name, 0, &none, &over) || over) {
        s.holds = true;
        return s;
    }
    const QString retr = m_handle ? m_handle->replyTo(QStringLiteral("RETR")) : QString();
    heard("RETR", retr.isEmpty() ? m_failure.reply : retr, lineLost(m_failure));
    resync();
    return s;
}

NameQuestion FtpSession::observe(const QStringList &names, const QString &there, const QStringList &ours)
{
    NameQuestion q;
    q.ours = ours;
    // Every name of the question is put back in every reply: a server may echo any of them.
    QStringList question = names;
    if (!there.isEmpty())
        question << there;
    const QString control = madeUpName(names.first(), question);
    question << control;
    q.control = ask(control, question);
    q.learned = m_learned && *m_learned == q.control.read;
    const auto stopped = [](const NameReplies &r) { return r.lost || r.outOfStep; };
    if (stopped(q.control) || q.control.holds) {
        for (const QString &n : names)
            q.names << NameReplies{n};
        return q;
    }
    for (const QString &n : names) {
        if (!q.names.isEmpty() && stopped(q.names.last())) {
            // Nothing more is asked on a line that said nothing certain.
            NameReplies same = q.names.last();
            same.name = n;
            q.names << same;
            continue;
        }
        q.names << ask(n, question, &q.control);
    }
    if (std::any_of(q.names.begin(), q.names.end(), stopped))
        return q;
    if (!there.isEmpty())
        q.there << ask(there, question, &q.control);
    // The listing is taken where a name may be free, once for an upload: a name it shows is held, and
    // a file it shows may be the file that is there.
    const bool mayBeFree = std::any_of(q.names.begin(), q.names.end(), [&q](const NameReplies &r) {
        return !r.holds && r.read == q.control.read;
    });
    if (!mayBeFree || std::any_of(q.there.begin(), q.there.end(), stopped))
        return q;
    if (!m_listing) {
        QStringList listed;
        const Failure before = m_failure;
        m_listing = Listing{list(&listed), listed, m_failure};
        m_failure = before;
    }
    if (m_listing->given)
        q.listing = m_listing->names;
    else
        q.listingFailure = m_listing->failure;
    if (!q.listing || witnessed(q))
        return q;
    int tried = 0;
    for (const QString &n : maybeFiles(*q.listing, question)) {
        if (tried++ == 5)
            break;
        question << n;
        q.listed << ask(n, question, &q.control);
        if (q.listed.last().holds || stopped(q.listed.last()))
            break;
    }
    return q;
}

QList<Presence> FtpSession::presence(const QStringList &names, const QString &there, const QStringList &ours)
{
    m_verdicts.clear();
    if (!m_handle || names.isEmpty()) {
        fail(QStringLiteral("Non connesso"));
        return QList<Presence>(names.size(), Presence::Unknown);
    }
    const NameQuestion q = observe(names, there, ours);
    m_verdicts = decide(q);
    // What this connection showed holds for the rest of the sending: the server tells a file from a
    // name that holds none.
    if (witnessed(q) && !q.control.lost && !q.control.outOfStep && !q.control.holds)
        m_learned = q.control.read;
    QList<Presence> result;
    m_failure = {};
    for (qsizetype i = 0; i < m_verdicts.size(); ++i) {
        result << m_verdicts.at(i).presence;
        if (result.last() == Presence::Unknown && !m_failure) {
            m_failure = failureOf(q, i, m_verdicts.at(i).reason, m_endpoint.host);
            logAs(m_handle ? m_handle->address() : QString());
        }
    }
    return result;
}

Presence FtpSession::presence(const QString &name, const QString &there)
{
    return presence(QStringList{name}, there).value(0, Presence::Unknown);
}

QString FtpSession::freeName(const QString &first, const QString &there, const Naming &naming)
{
    QString name = first;
    // Every name held only by an answer other than the made-up name's: the server answers each name its
    // own way, and nothing says a file is under any.
    bool eachOtherwise = true;
    for (int tried = 1;; ++tried) {
        const Presence p = presence(QStringList{name}, there, naming.ours).value(0, Presence::Unknown);
        if (p == Presence::Absent)
            break;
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
        eachOtherwise = eachOtherwise && m_verdicts.value(0).reason == Reason::AnsweredOtherwise;
        const QString next = naming.next ? naming.next(name) : QString();
        if (next.isEmpty() || tried == maxNamesTried) {
            QString text;
            if (next.isEmpty())
                text =
                    QStringLiteral("Sul server %1 c'è già un file %2: il file non è stato caricato, per non "
                                   "sostituirlo.")
                        .arg(m_endpoint.host, name);
            else if (eachOtherwise)
                text = QStringLiteral(
                           "Il server %1 risponde in modo diverso a ogni nome: non si può sapere se un "
                           "nome è libero. Il file non è stato caricato, per non sostituirne uno.")
                           .arg(m_endpoint.host);
            else
                text =
                    QStringLiteral("Il server %1 dice di avere un file con ciascuno dei %2 nomi provati: il "
                                   "file non è stato caricato, per non sostituirne uno.")
                        .arg(m_endpoint.host)
                        .arg(maxNamesTried);
            m_failure = {Problem::Refused, text, QStringLiteral("a file is there under the name ") + name};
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
