#pragma once

#include "platform/net/failure.h"
#include "platform/net/transferwatch.h"

#include <chrono>
#include <memory>
#include <QString>
#include <QStringList>

typedef void CURL;
typedef void CURLM;

namespace net {

// A yes/no setting as it is written.
struct YesNo
{
    bool yes = false;
    // Why the value is neither a plain yes nor a plain no, naming the value, the key, the group and the
    // file; empty otherwise.
    QString refused;
};

// Where a server is, who logs in, what is trusted and how long a silent line is waited for.
// The password is given by the caller (from the keyring).
struct Endpoint
{
    QString host;
    int port = 0; // 0: the protocol's own
    QString user;
    QString password;
    // Connecting and logging in may take this long.
    std::chrono::seconds connectTime{20};
    // An operation stops when nothing was answered, or less than a few hundred bytes a second
    // moved, for this long; a slow line that keeps moving is waited for.
    std::chrono::seconds stallTime{60};
    // Certificate authorities to trust besides the system's (a server's own certificate).
    QString caFile;
    // The server's public key, "sha256//BASE64": a certificate with that key is trusted whoever
    // signed it, and no other is.
    QString pinnedKey;
    // TLS is required (the login never crosses the line in clear) unless this allows a server
    // without it; a certificate file or a pinned key require TLS all the same.
    bool allowPlain = false;
    // The server.ini group that holds the server's trust settings, named by a refusal.
    QString settingsGroup;
    // Files go up under their own name at once (the group's "direct_upload"), for a server that
    // refuses renaming; else under a passing name first. Only a plain yes sets it.
    YesNo directUpload;
    // Where the technical side of a failure is written (errori.log); empty: nowhere.
    QString logFile;
    // Runs the transfers and shows their progress; none: they run right here, unseen.
    std::shared_ptr<TransferWatch> watch;
};

// One libcurl easy handle with the settings both protocols share: the address, the login,
// TLS required unless a plain server is allowed (certificates checked), time limits and the capture of the
// server's replies, so that every failure can be told in the user's words.
class CurlHandle
{
public:
    CurlHandle();
    ~CurlHandle();
    CurlHandle(const CurlHandle &) = delete;
    CurlHandle &operator=(const CurlHandle &) = delete;

    CURL *get() const { return m_curl; }
    // Resets the per-operation options and applies the endpoint's ones.
    void prepare(const Endpoint &endpoint, const QString &url);
    // Runs the operation under the endpoint's watch; the failure (none on success) is logged, unless
    // the caller words it further first and then logs it as the user reads it (logFailure).
    Failure perform(bool logNow = true);
    // The address of the last operation, without a login.
    QString address() const;
    // Replies of the server during the last operation (one line each).
    const QStringList &replies() const { return m_replies; }
    // The last command sent in the last operation (its word only: a password never stays here), and
    // the server's last reply to it (its final line); empty when the command got none.
    const QString &lastCommand() const { return m_lastCommand; }
    const QString &answer() const { return m_answer; }
    // Each command of the last operation (its word) with the final lines the server answered it, as
    // they came: a line left unread by an earlier operation shows as a reply no command of its word
    // gets (see inStep()).
    struct Exchange
    {
        QString command;
        QStringList replies;
    };
    const QList<Exchange> &exchanges() const { return m_exchanges; }
    // The replies of the last operation each given to its own command, in order (a transfer command
    // takes its preliminary reply and the final one): libcurl, its data line's TLS refused after RETR,
    // sends PASV and reads RETR's refusal as PASV's, which leaves PASV's own reply unread on the line.
    QList<Exchange> aligned() const;
    // The last final reply to the last command of that word in the last operation, each reply given to
    // its own command (aligned()); empty: none.
    QString replyTo(const QString &command) const;
    // Whether every reply of the last operation can be its command's own (aligned(): none left over,
    // each a reply its command can get).
    bool inStep() const;
    // Whether libcurl read a reply as another command's: one left without its reply before a later one
    // got one. The line then still owes a reply: the next operation needs a new connection.
    bool shifted() const;

private:
    // The operation, to its end (libcurl's result).
    int run();
    static size_t onHeader(char *data, size_t size, size_t count, void *self);
    static int onTrace(CURL *, int type, char *data, size_t size, void *self);

    CURL *m_curl = nullptr;
    CURLM *m_multi = nullptr;
    char m_errorBuffer[256] = {};
    QStringList m_replies;
    QString m_lastCommand;
    QString m_answer;
    QList<Exchange> m_exchanges;
    bool m_quitting = false;
    bool m_verbose = false;
    bool m_moved = false; // something was traced since the last look
    QString m_host;
    QString m_logFile;
    QString m_url;
    QString m_settingsGroup;
    bool m_certificateSet = false;
    std::shared_ptr<TransferWatch> m_watch;
};

// Writes the technical side of a failure to the error log (none: nowhere), beside the words the user
// read; address: what was asked of the server, without a login.
void logFailure(const QString &logFile, const QString &address, const Failure &failure);

// The URL of a host and an optional path ("ftp://host:port/path").
QString urlOf(const QString &scheme, const Endpoint &endpoint, const QString &path = {});

// The key pin of a fingerprint as server.ini may hold it: "sha256//BASE64" as it is, or the
// SHA-256 of the public key in hex (pairs may be parted by ':'). Empty when it is neither.
QString pinnedKeyOf(const QString &fingerprint);

} // namespace net
