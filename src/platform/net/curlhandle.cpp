#include "platform/net/curlhandle.h"

#include <curl/curl.h>
#include <QUrl>

namespace net {
namespace {

// libcurl wants one global initialisation before the first handle, on any thread.
void initialiseOnce()
{
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

} // namespace

CurlHandle::CurlHandle()
{
    initialiseOnce();
    m_curl = curl_easy_init();
}

CurlHandle::~CurlHandle()
{
    if (m_curl)
        curl_easy_cleanup(m_curl);
}

void CurlHandle::prepare(const Endpoint &endpoint, const QString &url)
{
    // Keeps the open connection (and its login) while clearing the options of the last operation.
    curl_easy_reset(m_curl);
    m_replies.clear();
    m_errorBuffer[0] = 0;
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(m_curl, CURLOPT_URL, url.toUtf8().constData());
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_USERNAME, endpoint.user.toUtf8().constData());
    curl_easy_setopt(m_curl, CURLOPT_PASSWORD, endpoint.password.toUtf8().constData());
    // TLS whenever the server offers it; certificates and host names are checked.
    curl_easy_setopt(m_curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    if (!endpoint.caFile.isEmpty())
        curl_easy_setopt(m_curl, CURLOPT_CAINFO, endpoint.caFile.toLocal8Bit().constData());
    const long total = static_cast<long>(endpoint.timeout.count());
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, std::max(1L, total / 3));
    curl_easy_setopt(m_curl, CURLOPT_TIMEOUT, total);
    curl_easy_setopt(m_curl, CURLOPT_HEADERFUNCTION, &CurlHandle::onHeader);
    curl_easy_setopt(m_curl, CURLOPT_HEADERDATA, this);
    if (qEnvironmentVariableIsSet("TARVEK_CURL_VERBOSE"))
        curl_easy_setopt(m_curl, CURLOPT_VERBOSE, 1L);
}

size_t CurlHandle::onHeader(char *data, size_t size, size_t count, void *self)
{
    const QString line = QString::fromUtf8(data, static_cast<qsizetype>(size * count)).trimmed();
    if (!line.isEmpty())
        static_cast<CurlHandle *>(self)->m_replies.append(line);
    return size * count;
}

int CurlHandle::lastReplyCode() const
{
    long code = 0;
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &code);
    return static_cast<int>(code);
}

bool CurlHandle::perform(QString *error)
{
    const CURLcode result = curl_easy_perform(m_curl);
    if (result == CURLE_OK)
        return true;
    if (error) {
        QString text = QString::fromUtf8(m_errorBuffer).trimmed();
        if (text.isEmpty())
            text = QString::fromUtf8(curl_easy_strerror(result));
        // The server's own words say most (wrong password, missing folder, full disk).
        for (auto it = m_replies.crbegin(); it != m_replies.crend(); ++it)
            if (it->size() > 3 && (it->front() == QLatin1Char('4') || it->front() == QLatin1Char('5'))) {
                text += QStringLiteral(" (") + *it + QStringLiteral(")");
                break;
            }
        *error = text;
    }
    return false;
}

QString urlOf(const QString &scheme, const Endpoint &endpoint, const QString &path)
{
    QUrl url;
    url.setScheme(scheme);
    url.setHost(endpoint.host);
    if (endpoint.port > 0)
        url.setPort(endpoint.port);
    QString p = path;
    if (!p.startsWith(QLatin1Char('/')))
        p.prepend(QLatin1Char('/'));
    url.setPath(p);
    return QString::fromLatin1(url.toEncoded());
}

} // namespace net
