#pragma once

#include "platform/net/curlhandle.h"
#include "platform/net/nameverdict.h"

#include <functional>
#include <memory>
#include <optional>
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
    // so, in its reply or by the name's question (presence(): free); busy (Busy) or refused (Refused) else,
    // the server's reply quoted. The length the server tells (SIZE) must be the file's; a server
    // that refuses to tell it hands the file over all the same.
    bool get(const QString &remoteName, const QString &localPath);
    // A copy of a file as the server hands it over, to check what an upload left there: its
    // length is not taken from the server's SIZE answer, which some servers give wrongly; a
    // transfer the server does not close as complete still fails.
    bool readBack(const QString &remoteName, const QString &localPath);
    // The size in bytes of a file of the current folder, as the server tells it.
    bool size(const QString &remoteName, qint64 *bytes);
    // What the server says of names in the current folder (see decide(), nameverdict.h): each name
    // asked SIZE and MDTM (RETR where those cannot tell) at the same moment as a name made for the
    // question, of the first name's form, that cannot be there, and a file that is there (`there`:
    // the passing file just stored); the folder's listing where a name may be free, once for an
    // upload (a name it shows is held; a file it shows, handing a size or a time, is a file that is
    // there). What the connection showed before (a file answered otherwise than a made-up name) holds
    // for it. `ours`: names this program itself stored there, held whatever the server says. A name
    // not said free or held is Unknown: lastFailure() has why, in the server's words. RNFR is never
    // asked: its "350" leaves a rename pending.
    QList<Presence> presence(const QStringList &names, const QString &there = {},
                             const QStringList &ours = {});
    Presence presence(const QString &name, const QString &there = {});
    // The verdicts of the last presence(), with their reasons.
    const QList<Verdict> &verdicts() const { return m_verdicts; }
    // How put() chooses the name a file takes.
    struct Naming
    {
        // The name to try after one the server holds; empty (or none given): the file is not sent.
        std::function<QString(const QString &held)> next;
        // Told the name before the file takes it; a text says why it may not, and nothing goes.
        std::function<QString(const QString &name)> taking;
        // Names this program itself stored in the folder (its sendings' records): held, whatever the
        // server says.
        QStringList ours;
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
    // After a put() that failed: whether a STOR was sent, so that some bytes may be on the server under
    // a name of the upload (false: the line failed before, and the upload left nothing there).
    bool storeSent() const { return m_storeSent; }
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
    // One name's replies (namequestion.cpp): SIZE, MDTM and, where those cannot tell, RETR; with
    // `against`, as many as it was asked, stopping at the first that differs from its.
    NameReplies ask(const QString &name, const QStringList &question, const NameReplies *against = nullptr);
    // The question asked, every reply recorded.
    NameQuestion observe(const QStringList &names, const QString &there, const QStringList &ours);
    // The replies, the names of the question and the folder put back.
    QStringList readReplies(const QStringList &raw, const QStringList &names) const;
    // After a refused transfer: a new connection, so every reply after it is its command's own.
    void resync();
    QString freeName(const QString &first, const QString &there, const Naming &naming);
    bool store(QFile &file, const QString &name, bool replacePassing);
    bool reconnect();
    void wordDownloadFailure(const QString &remoteName, const QString &localError);
    bool sizeOf(const QString &remoteName, qint64 *bytes, bool logNow);
    void absentWhenSaid(const QString &remoteName);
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
    bool m_storeSent = false;
    // The connection showed that the server tells a file from a name that holds none: how it answered
    // the made-up name then (a later question leans on it while the server answers its made-up name so).
    std::optional<QStringList> m_learned;
    // The folder's listing, taken once for an upload; gone once the folder changes.
    struct Listing
    {
        bool given = false;
        QStringList names;
        Failure failure;
    };
    std::optional<Listing> m_listing;
    QList<Verdict> m_verdicts;
};

} // namespace net
