#pragma once

#include "platform/net/failure.h"

#include <optional>
#include <QList>
#include <QString>
#include <QStringList>

// Whether a server holds a file under a name, decided from what it answered: the asking
// (FtpSession::presence, namequestion.cpp) records the replies and does nothing else; decide() reads
// them, by one table of rows, and gives each name a verdict with its reason; the clerk's words come
// from the reason (wordsOf). No I/O here.
namespace net {

// What a server says of a name in a folder.
enum class Presence
{
    Absent,
    Present,
    Unknown // the server would not say: the verdict's reason tells why
};

// One name's replies to a question: SIZE, MDTM and, where those two cannot tell, RETR, as many as the
// made-up name was asked (asking stops at the first reply that differs from its).
struct NameReplies
{
    QString name;
    bool holds = false;     // a size, a time or a byte handed over: a file is there
    bool lost = false;      // a 4xx, a line cut or silence: nothing certain
    bool outOfStep = false; // a reply that is not its command's own (one left unread before it)
    QStringList raw;        // each reply as it came
    QStringList read;       // each reply as compared: the question's names, the folder and numbers put back
    QStringList quoted;     // "SIZE \"...\"", as the server gave them, for the words
    Failure failure;        // the failure that ended the asking when nothing certain was said
};

// Everything asked for one question of names in one folder.
struct NameQuestion
{
    NameReplies control;       // a name made for the question, of the names' form, that cannot be there
    QList<NameReplies> names;  // the names asked of
    QList<NameReplies> there;  // files known to be there (the passing file just stored)
    QList<NameReplies> listed; // names the listing shows, asked as files that may be there
    // Earlier on this connection a file was answered otherwise than a made-up name, answered then as the
    // made-up name is now.
    bool learned = false;
    std::optional<QStringList> listing; // the folder's names, when a listing was given
    Failure listingFailure;             // a listing not given: a 4xx or a line lost stops, a 5xx says nothing
    QStringList ours;                   // names this program itself stored there (its sendings' records)
};

// Why a name is free, held or unknown: one row each of the decision's table.
enum class Reason
{
    Ours,              // held: the program itself stored a file under the name
    Listed,            // held: the listing shows the name
    ControlLost,       // unknown: the made-up name got a 4xx, a cut line or silence
    OutOfStep,         // unknown: a reply was not its command's own
    Lost,              // unknown: the name got a 4xx, a cut line or silence
    HandsAFile,        // held: a size, a time or a byte handed over
    ControlHandsAFile, // unknown: the made-up name hands a file
    AnsweredOtherwise, // held: answered otherwise than the made-up name
    ListingLost,       // unknown: the listing got a 4xx, a cut line or silence
    WitnessLost,       // unknown: a file that is there got a 4xx, a cut line or silence
    ControlNotRefused, // unknown: the made-up name was not refused for good (a reply of no refusal)
    Free,              // free: answered as the made-up name, and a file that is there answered otherwise
    Blind,             // unknown: a file known there answered as the made-up name
    NoWitnessVeto,     // unknown: nothing there to ask, and no reply that speaks of a name
    FreeByRefusals     // free: nothing there to ask, every reply a refusal for good, one of the name
};

struct Verdict
{
    Presence presence = Presence::Unknown;
    Reason reason = Reason::ControlLost;
};

// A server that told a file from the made-up name in this question (a file there, answered otherwise).
bool witnessed(const NameQuestion &q);

// Each name's verdict, in the order asked.
QList<Verdict> decide(const NameQuestion &q);

// The reasons in the table's order, for whoever walks the table (its test).
QList<Reason> reasons();

// What the clerk reads of a name the server would not say free (an unknown verdict): the host, the
// name, the replies that made it so. Empty for a verdict that is no failure.
Failure failureOf(const NameQuestion &q, qsizetype name, Reason reason, const QString &host);

} // namespace net
