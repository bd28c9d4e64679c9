#include "platform/net/curlhandle.h"

#include "platform/files/errorlog.h"

#include <algorithm>
#include <cstdio>
#include <curl/curl.h>
#include <QRegularExpression>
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

// The bytes of the operation's direction: an upload reports what went, a download what came.
int onProgress(void *watch, curl_off_t downTotal, curl_off_t downDone, curl_off_t upTotal, curl_off_t upDone)
{
    const bool up = upTotal > 0 || upDone > 0;
    const bool keepGoing =
        static_cast<TransferWatch *>(watch)->progress(up ? upDone : downDone, up ? upTotal : downTotal);
    return keepGoing ? 0 : 1;
}

constexpr long stalledBytesPerSecond = 256;

} // namespace

CurlHandle::CurlHandle()
{
    initialiseOnce();
    m_curl = curl_easy_init();
    // The open connection (and its login) is kept here between operations.
    m_multi = curl_multi_init();
}

CurlHandle::~CurlHandle()
{
    if (m_multi)
        curl_multi_cleanup(m_multi);
    if (m_curl)
        curl_easy_cleanup(m_curl);
}

int CurlHandle::run()
{
    if (!m_curl || !m_multi || curl_multi_add_handle(m_multi, m_curl) != CURLM_OK)
        return CURLE_OUT_OF_MEMORY;
    // libcurl leaves some steps to its next look without a timer or a socket to wake it (the data
    // connection after an EPSV answered at once, a data line's TLS handshake while the control line
    // answers), and its own loop looks again only after a second. A look that moved anything is
    // followed by another within a few milliseconds; a quiet line is waited for as libcurl asks.
    CURLcode result = CURLE_OK;
    for (;;) {
        m_moved = false;
        int running = 0;
        if (const CURLMcode m = curl_multi_perform(m_multi, &running); m != CURLM_OK) {
            result = m == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            while (const CURLMsg *message = curl_multi_info_read(m_multi, &left))
                if (message->msg == CURLMSG_DONE && message->easy_handle == m_curl)
                    result = message->data.result;
            break;
        }
        long wait = -1;
        curl_multi_timeout(m_multi, &wait);
        const long longest = m_moved ? 10 : 1000;
        if (wait < 0 || wait > longest)
            wait = longest;
        curl_multi_poll(m_multi, nullptr, 0, static_cast<int>(wait), nullptr);
    }
    curl_multi_remove_handle(m_multi, m_curl);
    return static_cast<int>(result);
}

void CurlHandle::prepare(const Endpoint &endpoint, const QString &url)
{
    // Keeps the open connection (and its login) while clearing the options of the last operation.
    curl_easy_reset(m_curl);
    m_replies.clear();
    m_lastCommand.clear();
    m_answer.clear();
    m_exchanges.clear();
    m_quitting = false;
    m_errorBuffer[0] = 0;
    m_host = endpoint.host;
    m_logFile = endpoint.logFile;
    m_url = url;
    m_settingsGroup = endpoint.settingsGroup;
    m_certificateSet = !endpoint.caFile.isEmpty() || !endpoint.pinnedKey.isEmpty();
    m_watch = endpoint.watch;
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(m_curl, CURLOPT_URL, url.toUtf8().constData());
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_USERNAME, endpoint.user.toUtf8().constData());
    curl_easy_setopt(m_curl, CURLOPT_PASSWORD, endpoint.password.toUtf8().constData());
    // TLS before the login, certificates and host names checked; a server without TLS is refused
    // before the password goes, unless the settings allow it in plain words.
    const bool plainAllowed =
        endpoint.allowPlain && endpoint.caFile.isEmpty() && endpoint.pinnedKey.isEmpty();
    curl_easy_setopt(m_curl, CURLOPT_USE_SSL,
                     static_cast<long>(plainAllowed ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    if (!endpoint.caFile.isEmpty())
        curl_easy_setopt(m_curl, CURLOPT_CAINFO, endpoint.caFile.toLocal8Bit().constData());
    if (!endpoint.pinnedKey.isEmpty()) {
        // The pinned key is the whole check: a server's own certificate has no authority behind it.
        curl_easy_setopt(m_curl, CURLOPT_PINNEDPUBLICKEY, endpoint.pinnedKey.toLatin1().constData());
        curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 0L);
    }
    // No limit on the whole operation: a long transfer on a slow line is fine, a silent one is not.
    const long stall = std::max(1L, static_cast<long>(endpoint.stallTime.count()));
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT,
                     std::max(1L, static_cast<long>(endpoint.connectTime.count())));
    curl_easy_setopt(m_curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, stall);
    // A line that moves less than this many bytes a second over the stall time is stalled too: a
    // trickle must not hold the program for hours.
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_LIMIT, stalledBytesPerSecond);
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_TIME, stall);
    curl_easy_setopt(m_curl, CURLOPT_HEADERFUNCTION, &CurlHandle::onHeader);
    curl_easy_setopt(m_curl, CURLOPT_HEADERDATA, this);
    if (m_watch) {
        curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &onProgress);
        curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, m_watch.get());
        curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
    }
    // The trace tells which command each reply answers (libcurl calls it only when verbose).
    m_verbose = qEnvironmentVariableIsSet("TARVEK_CURL_VERBOSE");
    const curl_debug_callback trace = [](CURL *curl, curl_infotype type, char *data, size_t size,
                                         void *self) {
        return CurlHandle::onTrace(curl, static_cast<int>(type), data, size, self);
    };
    curl_easy_setopt(m_curl, CURLOPT_DEBUGFUNCTION, trace);
    curl_easy_setopt(m_curl, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(m_curl, CURLOPT_VERBOSE, 1L);
}

int CurlHandle::onTrace(CURL *, int type, char *data, size_t size, void *self)
{
    auto *h = static_cast<CurlHandle *>(self);
    h->m_moved = true;
    // The data moved is no command nor reply: it is passed over as it comes.
    if (type != CURLINFO_TEXT && type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT)
        return 0;
    const QByteArray text(data, static_cast<qsizetype>(size));
    if (h->m_verbose)
        fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    if (type == CURLINFO_HEADER_OUT) {
        // A command's word only: what follows it may be a password. The goodbye libcurl says once an
        // operation failed is not what the server answered it.
        const QString command = QString::fromLatin1(text.trimmed().split(' ').value(0)).toUpper();
        h->m_quitting = command == QLatin1String("QUIT");
        if (!h->m_quitting) {
            h->m_lastCommand = command;
            h->m_answer.clear();
            h->m_exchanges.append({command, {}});
        }
    } else if (type == CURLINFO_HEADER_IN && !h->m_quitting) {
        // The final line of a reply ("250 Done", not "250-" nor a text line in between).
        for (const QByteArray &line : text.split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.size() >= 3 &&
                std::all_of(l.begin(), l.begin() + 3, [](char c) { return c >= '0' && c <= '9'; }) &&
                (l.size() == 3 || l.at(3) == ' ')) {
                h->m_answer = QString::fromUtf8(l);
                if (!h->m_exchanges.isEmpty())
                    h->m_exchanges.last().replies.append(h->m_answer);
            }
        }
    }
    return 0;
}

namespace {

// The replies a command can get (a refusal aside): its code, or its class where one digit stands.
struct Expected
{
    const char *command;
    const char *codes[3];
    bool transfer; // a preliminary reply, then the final one
};

constexpr Expected expected[] = {
    {"SIZE", {"213"}, false},   {"MDTM", {"213"}, false},   {"REST", {"350"}, false},
    {"PASV", {"227"}, false},   {"EPSV", {"229"}, false},   {"TYPE", {"200"}, false},
    {"NOOP", {"200"}, false},   {"CWD", {"2"}, false},      {"PWD", {"257"}, false},
    {"RETR", {"1", "2"}, true}, {"STOR", {"1", "2"}, true}, {"NLST", {"1", "2"}, true},
    {"LIST", {"1", "2"}, true}, {"DELE", {"2"}, false},     {"RNFR", {"3"}, false},
    {"RNTO", {"2"}, false},
};

const Expected *expectedOf(const QString &command)
{
    const auto known = std::find_if(std::begin(expected), std::end(expected), [&command](const Expected &x) {
        return command == QLatin1String(x.command);
    });
    return known == std::end(expected) ? nullptr : known;
}

} // namespace

QList<CurlHandle::Exchange> CurlHandle::aligned() const
{
    QStringList all;
    for (const Exchange &e : m_exchanges)
        all << e.replies;
    QList<Exchange> given;
    qsizetype next = 0;
    for (const Exchange &e : m_exchanges) {
        Exchange a{e.command, {}};
        const Expected *x = expectedOf(e.command);
        if (next < all.size())
            a.replies << all.at(next++);
        if (x && x->transfer && !a.replies.isEmpty() && a.replies.last().startsWith(u'1') &&
            next < all.size())
            a.replies << all.at(next++);
        given << a;
    }
    // Replies no command was left to take: given to the last, which then has more than it can get.
    if (!given.isEmpty())
        given.last().replies << all.mid(next);
    return given;
}

QString CurlHandle::replyTo(const QString &command) const
{
    const QList<Exchange> given = aligned();
    for (auto it = given.crbegin(); it != given.crend(); ++it)
        if (it->command == command)
            return it->replies.isEmpty() ? QString() : it->replies.last();
    return {};
}

bool CurlHandle::inStep() const
{
    for (const Exchange &e : aligned()) {
        const Expected *x = expectedOf(e.command);
        if (!x)
            continue;
        if (e.replies.size() > (x->transfer ? 2 : 1))
            return false;
        for (const QString &r : e.replies) {
            if (r.startsWith(u'4') || r.startsWith(u'5'))
                continue;
            if (std::none_of(std::begin(x->codes), std::end(x->codes),
                             [&r](const char *c) { return c && r.startsWith(QLatin1String(c)); }))
                return false;
        }
    }
    return true;
}

bool CurlHandle::shifted() const
{
    for (qsizetype i = 0; i + 1 < m_exchanges.size(); ++i)
        if (m_exchanges.at(i).replies.isEmpty())
            return true;
    return false;
}

size_t CurlHandle::onHeader(char *data, size_t size, size_t count, void *self)
{
    const QString line = QString::fromUtf8(data, static_cast<qsizetype>(size * count)).trimmed();
    if (!line.isEmpty())
        static_cast<CurlHandle *>(self)->m_replies.append(line);
    return size * count;
}

Failure CurlHandle::perform(bool logNow)
{
    CURLcode result = CURLE_OK;
    if (m_watch)
        m_watch->run([&] { result = static_cast<CURLcode>(run()); });
    else
        result = static_cast<CURLcode>(run());
    if (result == CURLE_OK)
        return {};
    QString text = QString::fromUtf8(m_errorBuffer).trimmed();
    if (text.isEmpty())
        text = QString::fromUtf8(curl_easy_strerror(result));
    const bool mail = m_url.startsWith(QLatin1String("smtp"));
    Failure failure = describe(result, text, m_replies, m_host, mail, m_answer, m_lastCommand);
    // The words name where the server's trust is set.
    if (result == CURLE_USE_SSL_FAILED && !m_settingsGroup.isEmpty() && !m_certificateSet)
        failure.text +=
            QStringLiteral(" Per usarlo senza protezione indicare allow_plain=true nel gruppo [%1] "
                           "di server.ini.")
                .arg(m_settingsGroup);
    else if (failure.problem == Problem::Certificate && !m_settingsGroup.isEmpty())
        failure.text += QStringLiteral(" Gruppo di server.ini: [%1].").arg(m_settingsGroup);
    if (logNow)
        logFailure(m_logFile, address(), failure);
    return failure;
}

QString CurlHandle::address() const
{
    // The password never reaches the log.
    return QUrl(m_url).toDisplayString(QUrl::RemoveUserInfo);
}

void logFailure(const QString &logFile, const QString &address, const Failure &failure)
{
    appendErrorLog(logFile, address, failure.detail, failure.text);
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

QString pinnedKeyOf(const QString &fingerprint)
{
    const QString value = fingerprint.trimmed();
    if (value.isEmpty())
        return {};
    if (value.startsWith(QLatin1String("sha256//"), Qt::CaseInsensitive)) {
        const QByteArray digest = QByteArray::fromBase64(value.mid(8).toLatin1());
        return digest.size() == 32 ? QStringLiteral("sha256//") + value.mid(8) : QString();
    }
    QString hex = value;
    hex.remove(QLatin1Char(':'));
    static const QRegularExpression sha256Hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    if (!sha256Hex.match(hex).hasMatch())
        return {};
    return QStringLiteral("sha256//") + QString::fromLatin1(QByteArray::fromHex(hex.toLatin1()).toBase64());
}

} // namespace net
