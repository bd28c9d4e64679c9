#include "platform/net/ftpsession.h"

#include "platform/files/fileops.h"
#include "platform/files/readfile.h"

#include <algorithm>
#include <curl/curl.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

namespace net {
namespace {

// What a server sends into memory, up to a bound: more stops the transfer.
struct Bounded
{
    QByteArray bytes;
    qsizetype limit = 0;
    bool over = false;
};

size_t toBuffer(char *data, size_t size, size_t count, void *buffer)
{
    auto *b = static_cast<Bounded *>(buffer);
    const auto n = static_cast<qsizetype>(size * count);
    if (b->bytes.size() + n > b->limit) {
        b->over = true;
        return 0;
    }
    b->bytes.append(data, n);
    return size * count;
}

size_t toFile(char *data, size_t size, size_t count, void *file)
{
    return static_cast<files::WholeFile *>(file)->write(data, static_cast<qint64>(size * count))
               ? size * count
               : 0;
}

size_t fromFile(char *data, size_t size, size_t count, void *file)
{
    const qint64 n = static_cast<QFile *>(file)->read(data, static_cast<qint64>(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(n);
}

size_t ignore(char *, size_t size, size_t count, void *)
{
    return size * count;
}

QRegularExpression wildcard(const QString &pattern)
{
    return QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                              QRegularExpression::CaseInsensitiveOption);
}

} // namespace

QStringList listedNames(const QByteArray &listing, QStringList *skipped, const QStringList &folder)
{
    // The listed folder in front of a name ("tarvek.it/tarvek/NAME", "/tarvek/NAME"), as some
    // servers answer: the name is the entry. Any other folder stays a name set apart.
    const auto delFolder = [&folder](const QString &name) {
        const qsizetype slash = name.lastIndexOf(u'/');
        if (folder.isEmpty() || slash <= 0 || slash == name.size() - 1)
            return name;
        const QStringList front = name.left(slash).split(u'/', Qt::SkipEmptyParts);
        const qsizetype n = std::min(front.size(), folder.size());
        if (n == 0 || front.mid(front.size() - n) != folder.mid(folder.size() - n))
            return name;
        return name.mid(slash + 1);
    };
    QStringList names;
    for (const QByteArray &line : listing.split('\n')) {
        const QString listed = QString::fromUtf8(line).trimmed();
        if (listed.isEmpty())
            continue;
        const QString name = delFolder(listed);
        if (!plainFileName(name)) {
            if (skipped)
                skipped->append(listed);
            continue;
        }
        names.append(name);
    }
    return names;
}

bool plainFileName(const QString &name)
{
    return !name.isEmpty() && name != u'.' && name != QStringLiteral("..") && !name.startsWith(u':') &&
           std::none_of(name.begin(), name.end(),
                        [](QChar c) { return c == u'/' || c == u'\\' || c.unicode() < 0x20; });
}

FtpSession::FtpSession() = default;
FtpSession::~FtpSession() = default;

QString FtpSession::url(const QStringList &folder, const QString &name) const
{
    QString path;
    if (m_absolute)
        path += QStringLiteral("/%2F");
    for (const QString &segment : folder)
        path += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(segment));
    path += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(name));
    QUrl base;
    base.setScheme(QStringLiteral("ftp"));
    base.setHost(m_endpoint.host);
    if (m_endpoint.port > 0)
        base.setPort(m_endpoint.port);
    return QString::fromLatin1(base.toEncoded()) + path;
}

void FtpSession::prepare(const QString &address)
{
    m_handle->prepare(m_endpoint, address);
    // Under TLS 1.3 a server's session ticket may come on the data connection after its handshake;
    // closed with it unread, the connection is reset and some servers (vsftpd) lose the upload's
    // last bytes. TLS 1.2 has no such ticket.
    curl_easy_setopt(m_handle->get(), CURLOPT_SSLVERSION,
                     static_cast<long>(CURL_SSLVERSION_TLSv1_2) |
                         static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
    if (!m_passive)
        curl_easy_setopt(m_handle->get(), CURLOPT_FTPPORT, "-");
}

bool FtpSession::run(bool logNow)
{
    m_failure = m_handle->perform(logNow);
    return !m_failure;
}

void FtpSession::logAs(const QString &address)
{
    logFailure(m_endpoint.logFile, address, m_failure);
}

bool FtpSession::fail(const QString &text)
{
    m_failure = localFailure(text);
    return false;
}

// Commands sent after curl has entered the current folder.
bool FtpSession::command(const QList<QByteArray> &commands, bool logNow)
{
    if (!m_handle)
        return fail(QStringLiteral("Non connesso"));
    curl_slist *list = nullptr;
    for (const QByteArray &c : commands)
        list = curl_slist_append(list, c.constData());
    prepare(url(m_folder));
    curl_easy_setopt(m_handle->get(), CURLOPT_NOBODY, 1L);
    curl_easy_setopt(m_handle->get(), CURLOPT_POSTQUOTE, list);
    const bool ok = run(logNow);
    curl_slist_free_all(list);
    return ok;
}

bool FtpSession::connect(const Endpoint &endpoint)
{
    m_endpoint = endpoint;
    m_folder.clear();
    m_absolute = false;
    m_learned.reset();
    m_listing.reset();
    m_handle = std::make_unique<CurlHandle>();
    prepare(url({}));
    curl_easy_setopt(m_handle->get(), CURLOPT_NOBODY, 1L);
    if (run())
        return true;
    m_handle.reset();
    return false;
}

QString FtpSession::folder() const
{
    return (m_absolute ? QStringLiteral("/") : QString()) + m_folder.join(QLatin1Char('/'));
}

bool FtpSession::changeFolder(const QString &folder)
{
    if (!m_handle)
        return fail(QStringLiteral("Non connesso"));
    QString wanted = folder;
    wanted.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool absolute = wanted.startsWith(QLatin1Char('/'));
    const QString path =
        QDir::cleanPath(QStringLiteral("/") +
                        (absolute ? wanted : m_folder.join(QLatin1Char('/')) + QLatin1Char('/') + wanted));
    if (path.contains(QStringLiteral("..")))
        return fail(QStringLiteral("Cartella non valida: ") + folder);
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);

    // The folder is entered for real (curl changes into it, CWD by CWD) so a missing one fails here;
    // nothing is listed: an account may enter a folder and read its files without the right to list it.
    const bool wasAbsolute = m_absolute;
    m_absolute = m_absolute || absolute;
    prepare(url(segments));
    curl_easy_setopt(m_handle->get(), CURLOPT_NOBODY, 1L);
    if (!run()) {
        m_absolute = wasAbsolute;
        return false;
    }
    m_folder = segments;
    m_listing.reset();
    return true;
}

bool FtpSession::list(QStringList *names, QStringList *skipped)
{
    if (!m_handle)
        return fail(QStringLiteral("Non connesso"));
    Bounded listing;
    listing.limit = maxListing;
    prepare(url(m_folder));
    curl_easy_setopt(m_handle->get(), CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(m_handle->get(), CURLOPT_WRITEFUNCTION, &toBuffer);
    curl_easy_setopt(m_handle->get(), CURLOPT_WRITEDATA, &listing);
    bool listed = run(false);
    // libcurl reads any 450 to a listing as no files; only a reply that says so is an empty folder,
    // another ("450 Try again later.") is a listing not given. The listing's own reply is the last
    // one (an EPSV refused before a PASV is no matter).
    const QStringList &replies = m_handle->replies();
    const QString refusal = replies.isEmpty() ? QString() : lastRefusal({replies.last()});
    if (!refusal.isEmpty() && noFilesListed(refusal)) {
        names->clear();
        return true;
    }
    if (listed && !refusal.isEmpty()) {
        listed = false;
        m_failure = {Problem::Refused, QString(), QStringLiteral("listing answered: ") + refusal, refusal};
    }
    if (!listed) {
        if (listing.over)
            m_failure = {Problem::Refused,
                         QStringLiteral("L'elenco dei file del server %1 è troppo lungo (oltre %2 MB): "
                                        "non è stato letto.")
                             .arg(m_endpoint.host)
                             .arg(maxListing >> 20),
                         m_failure.detail};
        else
            listingRefused();
        logAs(m_handle->address());
        return false;
    }
    *names = listedNames(listing.bytes, skipped, m_folder);
    return true;
}

void FtpSession::listingRefused()
{
    // The folder was entered: a refusal now is of the listing, not of a file to hand over.
    if (m_failure.reply.isEmpty() ||
        (m_failure.problem != Problem::Refused && m_failure.problem != Problem::NotFound &&
         m_failure.problem != Problem::Busy))
        return;
    m_failure.problem = Problem::Refused;
    m_failure.text = (refusalOf(m_failure.reply) == Refusal::NotAllowed
                          ? QStringLiteral("Il server %1 non permette all'utente del programma di elencare i "
                                           "file della cartella.")
                          : QStringLiteral("Il server %1 ha rifiutato l'elenco dei file della cartella."))
                         .arg(m_endpoint.host) +
                     serverSaid(m_failure.reply);
}

bool FtpSession::get(const QString &remoteName, const QString &localPath)
{
    // A server that will not tell the size (an account refused SIZE) may still hand the file over.
    qint64 bytes = 0;
    return fetch(remoteName, localPath, sizeOf(remoteName, &bytes, false) || m_failure.reply.isEmpty());
}

bool FtpSession::readBack(const QString &remoteName, const QString &localPath)
{
    return fetch(remoteName, localPath, false);
}

bool FtpSession::fetch(const QString &remoteName, const QString &localPath, bool sizeAsTold)
{
    if (!m_handle)
        return fail(QStringLiteral("Non connesso"));
    // Written beside the target and put in place only when whole on the disk.
    files::WholeFile file;
    if (!file.open(localPath))
        return fail(file.failure());
    prepare(url(m_folder, remoteName));
    // Without it, libcurl asks SIZE first and fails a copy whose length differs from the answer.
    if (!sizeAsTold)
        curl_easy_setopt(m_handle->get(), CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    curl_easy_setopt(m_handle->get(), CURLOPT_WRITEFUNCTION, &toFile);
    curl_easy_setopt(m_handle->get(), CURLOPT_WRITEDATA, &file);
    if (!run(false)) {
        // Logged as the user reads it, once its words are settled.
        const QString address = m_handle->address();
        const bool inStep = m_handle->inStep() && !m_handle->shifted();
        resync();
        if (!inStep && file.error().isEmpty()) {
            // Its replies were not its commands' own: the name's question tells whether it is missing.
            m_failure.problem = Problem::Refused;
            absentWhenSaid(remoteName);
        }
        wordDownloadFailure(remoteName, file.error().isEmpty() ? QString() : file.failure());
        logAs(address);
        return false;
    }
    if (!file.commit())
        return fail(file.failure());
    return true;
}

void FtpSession::wordDownloadFailure(const QString &remoteName, const QString &localError)
{
    // A local write that failed is told as such, not as the server's fault.
    if (!localError.isEmpty())
        m_failure = {Problem::LocalFile, localError, m_failure.detail};
    else if (m_failure.problem == Problem::Refused && refusalOf(m_failure.reply) == Refusal::Unclear)
        absentWhenSaid(remoteName);
}

bool FtpSession::readInto(const QString &remoteName, qsizetype limit, QByteArray *bytes, bool *over)
{
    Bounded copy;
    copy.limit = limit;
    prepare(url(m_folder, remoteName));
    curl_easy_setopt(m_handle->get(), CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    curl_easy_setopt(m_handle->get(), CURLOPT_WRITEFUNCTION, &toBuffer);
    curl_easy_setopt(m_handle->get(), CURLOPT_WRITEDATA, &copy);
    const bool read = run(false);
    *bytes = copy.bytes;
    *over = copy.over;
    return read;
}

void FtpSession::absentWhenSaid(const QString &remoteName)
{
    // A refusal whose words say neither "missing" nor "not allowed" ("550 Failed to open file."): the
    // name's question tells, never a listing's silence. A name the server says is free is missing;
    // else the refusal stands.
    const Failure refused = m_failure;
    const bool free = presence(remoteName) == Presence::Absent;
    m_failure = refused;
    if (free) {
        m_failure.problem = Problem::NotFound;
        m_failure.text = absentFileText(m_endpoint.host) + serverSaid(m_failure.reply);
    }
}

bool FtpSession::size(const QString &remoteName, qint64 *bytes)
{
    return sizeOf(remoteName, bytes, true);
}

bool FtpSession::sizeOf(const QString &remoteName, qint64 *bytes, bool logNow)
{
    if (!m_handle)
        return fail(QStringLiteral("Non connesso"));
    prepare(url(m_folder, remoteName));
    curl_easy_setopt(m_handle->get(), CURLOPT_NOBODY, 1L);
    // What libcurl tells of the file (its length as a header) is no output of the program.
    curl_easy_setopt(m_handle->get(), CURLOPT_WRITEFUNCTION, &ignore);
    if (!run(logNow))
        return false;
    // libcurl goes on past a SIZE refused with anything but 550.
    const QString refusal = lastRefusal(m_handle->replies());
    if (!refusal.isEmpty()) {
        m_failure =
            describe(CURLE_REMOTE_FILE_NOT_FOUND, QStringLiteral("SIZE"), {refusal}, m_endpoint.host, false);
        if (logNow)
            logAs(m_handle->address());
        return false;
    }
    curl_off_t length = -1;
    if (curl_easy_getinfo(m_handle->get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK ||
        length < 0)
        return fail(QStringLiteral("Il server %1 non ha detto la dimensione del file %2.")
                        .arg(m_endpoint.host, remoteName));
    *bytes = length;
    return true;
}

bool FtpSession::matching(const QString &pattern, QStringList *names)
{
    QStringList all;
    if (!list(&all))
        return false;
    const QRegularExpression re = wildcard(pattern);
    all.sort();
    names->clear();
    for (const QString &name : all)
        if (re.match(name).hasMatch())
            names->append(name);
    return true;
}

bool FtpSession::put(const QString &localPath, const QString &remoteName, const Naming &naming)
{
    m_takenAway = false;
    m_storeSent = false;
    m_listing.reset();
    if (!m_handle)
        return fail(QStringLiteral("Non connesso"));
    QFile file;
    QString reason;
    if (!files::openToRead(file, localPath, &reason))
        return fail(QStringLiteral("Impossibile leggere ") + QDir::toNativeSeparators(localPath) +
                    QStringLiteral(": ") + reason);
    // A file under the name, or a name the server will not say is free, is never written over.
    if (m_endpoint.directUpload.yes) {
        const QString name = freeName(remoteName, {}, naming);
        return !name.isEmpty() && store(file, name, false);
    }
    // The passing file goes first: it is the name that is there when the name is asked for.
    const QString passing = passingName(remoteName);
    if (!store(file, passing, true))
        return false;
    const QString name = freeName(remoteName, passing, naming);
    if (name.isEmpty()) {
        // Nothing took a name: the passing file is not left behind; when it cannot go, the words name it.
        const Failure notSent = m_failure;
        if (!remove(passing)) {
            m_failure = notSent;
            m_failure.text +=
                QStringLiteral(" Il file caricato resta sul server con il nome %1.").arg(passing);
            return false;
        }
        m_failure = notSent;
        return false;
    }
    // The file as it went, to read its name back against.
    if (!file.seek(0))
        return fail(QStringLiteral("Impossibile leggere ") + QDir::toNativeSeparators(localPath));
    const QByteArray sent = file.readAll();
    return renamed(passing, name, sent);
}

bool FtpSession::store(QFile &file, const QString &name, bool replacePassing)
{
    // A passing file left by a cut transfer goes first ("*": its absence is no failure).
    curl_slist *before = nullptr;
    if (replacePassing)
        before = curl_slist_append(before, ("*DELE " + name.toUtf8()).constData());
    prepare(url(m_folder, name));
    curl_easy_setopt(m_handle->get(), CURLOPT_PREQUOTE, before);
    curl_easy_setopt(m_handle->get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(m_handle->get(), CURLOPT_READFUNCTION, &fromFile);
    curl_easy_setopt(m_handle->get(), CURLOPT_READDATA, &file);
    curl_easy_setopt(m_handle->get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(file.size()));
    const bool stored = run();
    const QList<CurlHandle::Exchange> &sent = m_handle->exchanges();
    m_storeSent = m_storeSent || std::any_of(sent.begin(), sent.end(), [](const CurlHandle::Exchange &e) {
                      return e.command == QLatin1String("STOR");
                  });
    // What the folder holds changed: a listing taken before is of another folder.
    m_listing.reset();
    curl_easy_setopt(m_handle->get(), CURLOPT_PREQUOTE, nullptr);
    curl_slist_free_all(before);
    if (!stored) {
        // A server that ended the line (421) before the transfer began took nothing: a refusal.
        const QStringList &replies = m_handle->replies();
        if (m_failure.problem == Problem::Dropped && !m_failure.reply.isEmpty() &&
            std::none_of(replies.begin(), replies.end(), [](const QString &r) { return kindOf(r) == u'1'; }))
            m_failure.problem = Problem::Refused;
        return false;
    }
    return true;
}

bool FtpSession::reconnect()
{
    const QStringList folder = m_folder;
    const bool absolute = m_absolute;
    const Endpoint endpoint = m_endpoint;
    if (!connect(endpoint))
        return false;
    m_absolute = absolute;
    prepare(url(folder));
    curl_easy_setopt(m_handle->get(), CURLOPT_NOBODY, 1L);
    if (!run())
        return false;
    m_folder = folder;
    return true;
}

bool FtpSession::remove(const QString &remoteName)
{
    if (!m_handle)
        return fail(QStringLiteral("Non connesso"));
    m_listing.reset();
    return command({"DELE " + remoteName.toUtf8()});
}

bool FtpSession::removeMatching(const QString &pattern, int *count)
{
    *count = 0;
    QStringList names;
    if (!matching(pattern, &names))
        return false;
    for (const QString &name : names) {
        if (!remove(name))
            return false;
        ++*count;
    }
    return true;
}

void FtpSession::disconnect()
{
    m_handle.reset();
    m_folder.clear();
    m_absolute = false;
}

} // namespace net
