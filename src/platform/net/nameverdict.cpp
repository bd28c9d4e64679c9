#include "platform/net/nameverdict.h"

#include <algorithm>

// What a server says of a name is read against what it says, at the same moment, of a name made for
// the question (which cannot be there) and of a file that is there: no word of a refusal needs to be
// known, in any language.

namespace net {
namespace {

bool same(const NameQuestion &q, const NameReplies &r)
{
    return !r.holds && r.read == q.control.read;
}

bool listedAs(const NameQuestion &q, const QString &name)
{
    return q.listing && std::any_of(q.listing->begin(), q.listing->end(), [&name](const QString &n) {
               return n.compare(name, Qt::CaseInsensitive) == 0;
           });
}

// One row of the decision: when it holds of a name (the first row that holds decides).
struct Row
{
    Reason reason;
    Presence presence;
    bool (*holds)(const NameQuestion &, const NameReplies &);
};

// The rule, row by row. A name the program stored, or the listing shows, is held whatever the server
// says. Nothing certain said (a 4xx, a cut line, silence, a reply not its command's own) frees nothing.
// A file handed over, or an answer other than the made-up name's, is something under the name. A name
// answered as the made-up name is free when a file that is there was answered otherwise (the server
// tells a file from a name that holds none); a file known there answered as the made-up name is a
// server that tells nothing; with no file to ask, a name is free only when every reply refuses it for
// good and one at least in words that speak of the name (a 502, words of rights, of a busy file, of
// two classes say nothing of it).
constexpr Row table[] = {
    {Reason::Ours, Presence::Present,
     [](const NameQuestion &q, const NameReplies &r) {
         return std::any_of(q.ours.begin(), q.ours.end(),
                            [&r](const QString &n) { return n.compare(r.name, Qt::CaseInsensitive) == 0; });
     }},
    {Reason::Listed, Presence::Present,
     [](const NameQuestion &q, const NameReplies &r) { return listedAs(q, r.name); }},
    {Reason::ControlLost, Presence::Unknown,
     [](const NameQuestion &q, const NameReplies &) { return q.control.lost; }},
    {Reason::OutOfStep, Presence::Unknown,
     [](const NameQuestion &q, const NameReplies &r) { return q.control.outOfStep || r.outOfStep; }},
    {Reason::Lost, Presence::Unknown, [](const NameQuestion &, const NameReplies &r) { return r.lost; }},
    {Reason::HandsAFile, Presence::Present,
     [](const NameQuestion &, const NameReplies &r) { return r.holds; }},
    {Reason::ControlHandsAFile, Presence::Unknown,
     [](const NameQuestion &q, const NameReplies &) { return q.control.holds; }},
    {Reason::AnsweredOtherwise, Presence::Present,
     [](const NameQuestion &q, const NameReplies &r) { return !same(q, r); }},
    {Reason::ListingLost, Presence::Unknown,
     [](const NameQuestion &q, const NameReplies &) {
         return !q.listing && (kindOf(q.listingFailure.reply) == u'4' || lineLost(q.listingFailure));
     }},
    {Reason::WitnessLost, Presence::Unknown,
     [](const NameQuestion &q, const NameReplies &) {
         const auto stopped = [](const NameReplies &r) { return r.lost || r.outOfStep; };
         return std::any_of(q.there.begin(), q.there.end(), stopped) ||
                std::any_of(q.listed.begin(), q.listed.end(), stopped);
     }},
    {Reason::ControlNotRefused, Presence::Unknown,
     [](const NameQuestion &q, const NameReplies &) {
         return std::any_of(q.control.raw.begin(), q.control.raw.end(),
                            [](const QString &reply) { return !reply.startsWith(u'5'); });
     }},
    {Reason::Free, Presence::Absent, [](const NameQuestion &q, const NameReplies &) { return witnessed(q); }},
    {Reason::Blind, Presence::Unknown,
     [](const NameQuestion &q, const NameReplies &) { return !q.there.isEmpty(); }},
    {Reason::NoWitnessVeto, Presence::Unknown,
     [](const NameQuestion &q, const NameReplies &) {
         // Read with the names and the folder put back: a folder named "access" is no word of rights.
         return std::all_of(q.control.read.begin(), q.control.read.end(), saysNothingOfAName);
     }},
    {Reason::FreeByRefusals, Presence::Absent,
     [](const NameQuestion &, const NameReplies &) { return true; }},
};

QString repliesOf(const NameReplies &r)
{
    return r.quoted.join(QStringLiteral(", "));
}

} // namespace

bool witnessed(const NameQuestion &q)
{
    if (q.learned)
        return true;
    const auto file = [](const NameReplies &r) { return !r.lost && !r.outOfStep && r.holds; };
    // A file known there tells by any answer other than the made-up name's; a name asked or listed
    // only by a file handed over (a folder may be answered otherwise, and a listed one as no file).
    return std::any_of(
               q.there.begin(), q.there.end(),
               [&](const NameReplies &r) { return file(r) || (!r.lost && !r.outOfStep && !same(q, r)); }) ||
           std::any_of(q.names.begin(), q.names.end(), file) ||
           std::any_of(q.listed.begin(), q.listed.end(), file);
}

QList<Verdict> decide(const NameQuestion &q)
{
    QList<Verdict> verdicts;
    for (const NameReplies &r : q.names) {
        const auto row =
            std::find_if(std::begin(table), std::end(table), [&](const Row &row) { return row.holds(q, r); });
        verdicts << Verdict{row->presence, row->reason};
    }
    return verdicts;
}

QList<Reason> reasons()
{
    QList<Reason> all;
    for (const Row &row : table)
        all << row.reason;
    return all;
}

Failure failureOf(const NameQuestion &q, qsizetype name, Reason reason, const QString &host)
{
    const NameReplies &r = q.names.at(name);
    const QString said = QStringLiteral("asked of %1: %2").arg(r.name, repliesOf(r));
    // Nothing certain said: the line's own failure, or the server's "not now" in its words.
    const auto later = [&](const NameReplies &of) -> Failure {
        if (lineLost(of.failure) || of.failure.reply.isEmpty())
            return of.failure;
        return {
            Problem::Refused,
            QStringLiteral("Il server %1 non dice ora se c'è un file %2: riprovare più tardi. Risposte del "
                           "server: %3.")
                .arg(host, r.name, repliesOf(of)),
            QStringLiteral("asked of %1: %2").arg(of.name, repliesOf(of)), of.failure.reply};
    };
    const auto nothing = [&](const QString &why) -> Failure {
        return {Problem::Refused, why, why, q.control.failure.reply};
    };
    switch (reason) {
    case Reason::ControlLost:
        return later(q.control);
    case Reason::Lost:
        return later(r);
    case Reason::WitnessLost:
        for (const NameReplies &t : q.there + q.listed)
            if (t.lost)
                return later(t);
        break;
    case Reason::ListingLost:
        // The listing's refusal or the line's failure, in the server's words.
        return q.listingFailure;
    case Reason::OutOfStep:
    case Reason::ControlHandsAFile:
    case Reason::ControlNotRefused:
    case Reason::Blind:
    case Reason::NoWitnessVeto:
        break;
    case Reason::Ours:
    case Reason::Listed:
    case Reason::HandsAFile:
    case Reason::AnsweredOtherwise:
    case Reason::Free:
    case Reason::FreeByRefusals:
        return {};
    }
    if (reason == Reason::OutOfStep)
        return nothing(
            QStringLiteral("Il server %1 ha dato risposte che non sono quelle delle domande fatte: "
                           "non si sa se c'è un file %2.")
                .arg(host, r.name));
    if (reason == Reason::ControlHandsAFile)
        return nothing(
            QStringLiteral("Il server %1 dice che c'è un file anche con un nome che nessun file ha "
                           "(%2): non dice se c'è un file %3.")
                .arg(host, q.control.name, r.name));
    Failure f = nothing(QStringLiteral("Il server %1 non dice se c'è un file %2. Risposte del server: %3.")
                            .arg(host, r.name, repliesOf(r.quoted.isEmpty() ? q.control : r)));
    f.detail = said;
    return f;
}

} // namespace net
