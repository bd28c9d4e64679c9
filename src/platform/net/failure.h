#pragma once

#include <QString>
#include <QStringList>

namespace net {

// What went wrong with a server, as the user acts on it.
enum class Problem
{
    None,
    Unreachable, // no server answers at that address
    Login,       // user or password refused
    Certificate, // the server's certificate is not the one trusted
    Folder,      // a folder missing or not allowed
    NotFound,    // a file the server says it does not hold
    Busy,        // a file the server holds but cannot hand over now (450)
    Refused,     // a command or a file refused by the server (full disk, no right, bad address)
    Stalled,     // the server stopped answering
    Dropped,     // the line dropped midway (a file sent may or may not have arrived)
    Cancelled,   // the user gave up
    LocalFile,   // a local file could not be read or written
    Other
};

// A failure in the user's words, with the technical detail that goes to the error log.
struct Failure
{
    Problem problem = Problem::None;
    QString text;
    QString detail;
    // The server's refusal as it answered it (a 4xx or 5xx reply), empty when it refused nothing.
    QString reply;
    // A mail whose whole content went and whose acceptance never came back: the server may hold it.
    bool maybeDone = false;

    explicit operator bool() const { return problem != Problem::None; }
};

// The failure of a libcurl result: code and text, the server's replies of the operation (last
// one last) and the host, so the words can name it. mail: the server is a mail server. answer: the
// server's reply to the last command sent (command, its word), when it gave one. Every refusal, a
// line the server closed (421) and a reply that stopped the operation are told with the server's
// own words.
Failure describe(int curlCode, const QString &curlText, const QStringList &replies, const QString &host,
                 bool mail, const QString &answer = {}, const QString &command = {});

// The server's last refusal among its replies (a 4xx or 5xx reply), empty when it refused nothing.
QString lastRefusal(const QStringList &replies);

// What a refused file or folder command's reply says of the file (RFC 959 gives one code, 550, to a
// file missing and to a file not allowed), for the words the user reads: absent only when its words
// say so and say nothing else ("Failed to open file.", "Operation not permitted", "file not found, no
// access" are no absence); a 4xx other than a busy file's 450 is "not now" (Later), whatever its
// words. One table of words, each classed once, reads every refusal. No name is taken as free on
// these words: a server's replies for a name are read against its replies for a name that cannot be
// there (FtpSession::presence).
enum class Refusal
{
    Absent,
    Busy,
    NotAllowed,
    Later,
    Unclear
};
Refusal refusalOf(const QString &reply);

// A reply that says nothing of a name: no refusal for good, a command the server does not take (500,
// 501, 502, 504; 530, 532: a login), words of rights, of a busy or locked file, of room or quota, of a
// listing, or words of two classes. Only a refusal for good in other words (any, in any language)
// refuses a name.
bool saysNothingOfAName(const QString &reply);

// The words of a file the server says it does not hold.
QString absentFileText(const QString &host);

// A listing's refusal that says in plain words the folder holds no files ("450 No files found."),
// as some servers answer for an empty folder: an empty listing, not a refused one.
bool noFilesListed(const QString &reply);

// A folder not entered in the program's words (as missing, or as not accessible when the server
// refused it for want of the user's right), over the failure's own words and the server's answer.
QString folderFailureText(const Failure &failure, const QString &missing, const QString &notAllowed);

// The server's reply as a message may quote it: one line, no control characters, bounded.
QString quotedReply(const QString &reply);

// The server's reply after the words of its refusal (" Risposta del server: ..."); empty without one.
QString serverSaid(const QString &reply);

// A failure of the program's side (a local file, no connection yet).
Failure localFailure(const QString &text);

// A failure of the line, not an answer of the server: nothing can be asked on it.
bool lineLost(const Failure &f);

// A reply's code class: '1' to '5', or none for no reply.
QChar kindOf(const QString &reply);

} // namespace net
