#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

typedef void CURL;

namespace net {

// Where a server is and who logs in. The password is given by the caller (from the keyring).
struct Endpoint
{
    QString host;
    int port = 0; // 0: the protocol's own
    QString user;
    QString password;
    // A whole operation may last this long; connecting is limited to a third of it.
    std::chrono::seconds timeout{60};
    // Certificate authorities to trust besides the system's (a server's own certificate).
    QString caFile;
};

// One libcurl easy handle with the settings both protocols share: the address, the login,
// TLS when the server offers it (certificates checked), time limits and the capture of the
// server's last reply, so that every failure can be told with the server's own text.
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
    // Runs the operation; on failure fills the error with curl's text and the server's reply.
    bool perform(QString *error);
    // Replies of the server during the last operation (one line each).
    const QStringList &replies() const { return m_replies; }
    int lastReplyCode() const;

private:
    static size_t onHeader(char *data, size_t size, size_t count, void *self);

    CURL *m_curl = nullptr;
    char m_errorBuffer[256] = {};
    QStringList m_replies;
};

// The URL of a host and an optional path ("ftp://host:port/path").
QString urlOf(const QString &scheme, const Endpoint &endpoint, const QString &path = {});

} // namespace net
