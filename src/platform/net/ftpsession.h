#pragma once

#include "platform/net/curlhandle.h"

#include <memory>
#include <QString>
#include <QStringList>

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
    // Whether the current folder holds a file under the name, asked by the name itself whatever a
    // listing said. A size (SIZE), a time (MDTM) or a file (RETR) handed over is a file there. Only a
    // command that answers for the name says it is free, and only in words that say the file is
    // missing (refusalOf): MDTM (RFC 3659: vsftpd, ProFTPD, Pure-FTPd, FileZilla Server, IIS answer
    // it; it needs neither the transfer type nor the right to read) refused with a 550 ("No such
    // file", vsftpd's "Could not get file modification time."), or else RETR. Any other refusal
    // ("Operation not permitted", "Failed to open file.") leaves the name unknown. A refused SIZE
    // says nothing (servers refuse it in ASCII mode and to accounts that may not read, in any words).
    // RNFR is never asked: its "350" leaves a rename pending.
    Presence presence(const QString &remoteName);
    // The file goes up under a passing name ("NAME.part", one left by a cut transfer is replaced)
    // and takes its own name once complete: a transfer cut midway never leaves a partial file
    // under the name the other side reads. For a server that refuses renaming (the endpoint's
    // directUpload) it goes up under its own name at once. Nothing is sent over a file the server
    // holds, nor under a name it will not say is free (presence()): that is a refusal, naming it.
    // The rename is done only when RNTO is answered with a completion (2xx) and the name then holds
    // the file (read back; an account that may not read: the name there and the passing one gone).
    // After a completion, a name that can be neither read back nor said free (a listing that leaves
    // it out says nothing) may hold the file: a failure that may have been done (Dropped). Any other
    // answer (150, 350, 421, 4xx, 5xx, the line cut) is read back on a new connection:
    // the file under its name is done; else a refusal in the server's words, the passing file
    // removed (or named when it cannot be), or, when nothing can be read, a transfer that may have
    // been done (Dropped).
    bool put(const QString &localPath, const QString &remoteName);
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
        Absent,
        Other,
        Unknown
    };
    Held held(const QString &remoteName, const QString &passing, const QByteArray &sent, bool completed);
    bool renamed(const QString &passing, const QString &remoteName, const QByteArray &sent);
    bool nameFree(const QString &remoteName);
    Presence refusedName(const QString &why);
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
};

} // namespace net
