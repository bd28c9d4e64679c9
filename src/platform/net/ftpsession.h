#pragma once

#include "platform/net/curlhandle.h"

#include <functional>
#include <memory>
#include <QString>
#include <QStringList>

class QFile;

namespace net {

// The names of a name listing, one a line. Only plain file names are taken: "." and "..", a name
// holding "/", "\" or a control character (a file system cuts a name at its zero), and one that
// begins with ":" (Qt's resource paths) would reach past the folder they are fetched into; they go
// to skipped. A name with the listed folder in front (its last parts, some servers' answer) is the
// entry: the name after it.
QStringList listedNames(const QByteArray &listing, QStringList *skipped = nullptr,
                        const QStringList &folder = {});
// A plain file name, as listedNames() takes one: no folder part, no control character.
bool plainFileName(const QString &name);

// What a server says of a name in a folder.
enum class Presence
{
    Absent,
    Present,
    Unknown // the server would not say: lastFailure() has its words
};

// An FTP session on libcurl: log in once, then change folders and move files. Every operation
// reports failure in the user's words in lastError() (lastFailure() has what kind and the
// technical detail); nothing failed is reported as done. TLS (FTPS) is used whenever the server
// offers it.
class FtpSession
{
public:
    FtpSession();
    ~FtpSession();

    // A folder listing longer than this is refused (a million names would fill the memory).
    static constexpr qsizetype maxListing = qsizetype(8) << 20;

    // Passive mode (the default) or active mode; set before connecting.
    void setPassive(bool passive) { m_passive = passive; }

    bool connect(const Endpoint &endpoint);
    bool isConnected() const { return m_handle != nullptr; }
    // Changes the remote folder ("a/b" below the current one, "/a" from the top, ".." up) by
    // entering it, never by listing it: a folder that cannot be entered is an error and the current
    // folder stays.
    bool changeFolder(const QString &folder);
    QString folder() const;
    // Names of the entries of the current folder (see listedNames). A listing the server refuses is
    // told as such (Refused), its reply quoted: any refusal (a 450 "Try again later." too) but one
    // that says the folder holds no files.
    bool list(QStringList *names, QStringList *skipped = nullptr);
    // A file the server does not hand over fails as missing (NotFound) only when the server says
    // so, in its reply or by a listing without the name; busy (Busy) or refused (Refused) else,
    // the server's reply quoted. The length the server tells (SIZE) must be the file's; a server
    // that refuses to tell it hands the file over all the same.
    bool get(const QString &remoteName, const QString &localPath);
    // A copy of a file as the server hands it over, to check what an upload left there: its
    // length is not taken from the server's SIZE answer, which some servers give wrongly; a
    // transfer the server does not close as complete still fails.
    bool readBack(const QString &remoteName, const QString &localPath);
    // The size in bytes of a file of the current folder, as the server tells it.
    bool size(const QString &remoteName, qint64 *bytes);
    // What the server says of names in the current folder, each read against its replies, asked at
    // the same moment, for a name made for the question (the first name with a random suffix), which
    // cannot be there, and for a name that is there (`there`: the passing file just stored; empty: a
    // name the listing shows). The replies asked are SIZE, MDTM and RETR: one that hands a size, a
    // time or a byte says a file is there. A name is free (Absent) when each reply is the one the
    // absent name got (the same code and words once the asked name and the folder are put back),
    // those are permanent refusals (5xx), and the server answers the name that is there otherwise;
    // no word needs to be known. A server that answers the name that is there as the absent one says
    // nothing of names (Unknown); where no name that is there can be asked, a command refused to the
    // absent name in words of rights or of a busy file says nothing of it, and with every command so
    // refused the name is Unknown. A name answered otherwise than the
    // absent one is held by something (Present). A 4xx, a line cut or silence, to any name asked,
    // frees nothing (Unknown): lastFailure() has the server's words. RNFR is never asked: its "350"
    // leaves a rename pending.
    QList<Presence> presence(const QStringList &names, const QString &there = {});
    Presence presence(const QString &name, const QString &there = {});
    // How put() chooses the name a file takes.
    struct Naming
    {
        // The name to try after one the server holds; empty (or none given): the file is not sent.
        std::function<QString(const QString &held)> next;
        // Told the name before the file takes it; a text says why it may not, and nothing goes.
        std::function<QString(const QString &name)> taking;
    };
    // So many names held one after another stop an upload.
    static constexpr int maxNamesTried = 60;
    // The file goes up under a passing name (the name's own plus ".part", one left by a cut transfer
    // is replaced), then takes the first name the server says is free (presence(), the passing file
    // being the name that is there): a transfer cut midway never leaves a partial file under a name
    // the other side reads. For a server that refuses renaming (the endpoint's directUpload) the
    // name is chosen first and the file goes up under it at once. Nothing is sent over a file the
    // server holds, nor under a name it will not say is free: that is a refusal, naming it, and the
    // passing file goes. The rename is done only when RNTO is answered with a completion (2xx) and
    // the name then holds the file (read back; an account that may not read: the name there, of the
    // size sent, and the passing one gone). After a completion, the name and the passing name both
    // answered as the absent name are the file delivered and taken by the other side at once: done
    // (takenAway()). The passing name still there and the name answered as absent is a rename that did
    // nothing: a refusal, the passing file removed. Anything else after a completion may hold the file:
    // a failure that may have been done (Dropped). Any other answer (150, 350, 421, 4xx, 5xx, the
    // line cut) is read back on a new connection: the file under its name is done; else a refusal in
    // the server's words, the passing file removed (or named when it cannot be), or, when nothing can
    // be read, a transfer that may have been done (Dropped).
    bool put(const QString &localPath, const QString &remoteName, const Naming &naming = {});
    // After a put() that succeeded: the file was gone from the server at once, taken by the other side.
    bool takenAway() const { return m_takenAway; }
    // The passing name put() writes a file under before it takes its own.
    static QString passingName(const QString &remoteName) { return remoteName + QStringLiteral(".part"); }
    // Whether put() writes under the file's own name at once, as the endpoint connected to says.
    const YesNo &directUpload() const { return m_endpoint.directUpload; }
    bool remove(const QString &remoteName);
    bool removeMatching(const QString &pattern, int *count);
    void disconnect();

    const QString &lastError() const { return m_failure.text; }
    const Failure &lastFailure() const { return m_failure; }

private:
    QString url(const QStringList &folder, const QString &name = {}) const;
    void prepare(const QString &url);
    // logNow false: the caller words the failure further, then logs it (logAs).
    bool run(bool logNow = true);
    void logAs(const QString &address);
    bool fetch(const QString &remoteName, const QString &localPath, bool sizeAsTold);
    // The file under the name into memory, up to limit bytes (more: over, and a failure).
    bool readInto(const QString &remoteName, qsizetype limit, QByteArray *bytes, bool *over);
    // What a name holds after a rename, against the file sent.
    enum class Held
    {
        Whole,
        Taken, // the name and the passing name answered as absent after a completed rename
        Absent,
        Other,
        Unknown
    };
    Held held(const QString &remoteName, const QString &passing, const QByteArray &sent, bool completed,
              Presence *passingThere);
    bool renamed(const QString &passing, const QString &remoteName, const QByteArray &sent);
    // The server's replies for one name (namequestion.cpp).
    struct Said
    {
        bool holds = false;   // a size, a time or a byte handed over
        bool later = false;   // a 4xx, a line cut or silence: nothing certain
        bool refusals = true; // every reply a permanent refusal (5xx)
        QStringList replies;  // "SIZE \"...\"", as the server gave them, for the words
        QStringList raw;      // each reply as it came
        Failure failure;      // the failure that ended the asking, for a line lost
    };
    // Asks SIZE, MDTM and RETR of the name; with `against`, stops at the first reply that differs
    // from its own once the names of the question (`names`) and the folder are put back.
    Said said(const QString &name, const QStringList &names, const Said *against = nullptr);
    // The replies, the names of the question and the folder put back.
    QStringList readReplies(const QStringList &raw, const QStringList &names) const;
    Presence unsaid(const QString &name, const Said &s, bool later);
    QString freeName(const QString &first, const QString &there, const Naming &naming);
    bool store(QFile &file, const QString &name, bool replacePassing);
    bool reconnect();
    void wordDownloadFailure(const QString &remoteName, const QString &localError);
    bool sizeOf(const QString &remoteName, qint64 *bytes, bool logNow);
    void absentWhenUnlisted(const QString &remoteName);
    void listingRefused();
    bool fail(const QString &text);
    bool command(const QList<QByteArray> &commands, bool logNow = true);
    bool matching(const QString &pattern, QStringList *names);

    std::unique_ptr<CurlHandle> m_handle;
    Endpoint m_endpoint;
    bool m_passive = true;
    // The current folder: segments below the login folder, or below the top when absolute.
    QStringList m_folder;
    bool m_absolute = false;
    Failure m_failure;
    bool m_takenAway = false;
};

} // namespace net
