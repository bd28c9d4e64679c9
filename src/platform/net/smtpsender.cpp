#include "platform/net/smtpsender.h"

#include "platform/files/readfile.h"

#include <curl/curl.h>
#include <optional>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QUuid>

namespace net {
namespace {

// A header value in plain ASCII as it is, otherwise as an RFC 2047 encoded word.
QByteArray headerText(const QString &text)
{
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() >= 32 && c.unicode() < 127;
    if (ascii)
        return text.toLatin1();
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

// Frees what curl was given when the sending ends, however it ends.
struct MailParts
{
    curl_mime *mime = nullptr;
    curl_slist *headers = nullptr;
    curl_slist *recipients = nullptr;
    ~MailParts()
    {
        curl_mime_free(mime);
        curl_slist_free_all(headers);
        curl_slist_free_all(recipients);
    }
};

// Each attachment read once, through the file layer (a name with a case twin is refused): what
// goes is what was read. Nothing, `failure` said, when one cannot be read.
std::optional<QList<QByteArray>> attachmentsOf(const Mail &mail, Failure &failure)
{
    QList<QByteArray> contents;
    for (const QString &path : mail.attachments) {
        QFile file;
        QString reason;
        if (!QFileInfo(path).isFile()) {
            failure =
                localFailure(QStringLiteral("File allegato non trovato: ") + QDir::toNativeSeparators(path));
            return std::nullopt;
        }
        if (!files::openToRead(file, path, &reason)) {
            failure = localFailure(QStringLiteral("File allegato non leggibile: ") +
                                   QDir::toNativeSeparators(path) + QStringLiteral(" (") + reason +
                                   QStringLiteral(")"));
            return std::nullopt;
        }
        contents.append(file.readAll());
    }
    return contents;
}

// The sender and the recipients of the envelope, and the mail's header lines.
void envelopeAndHeader(CURL *curl, const Mail &mail, MailParts &parts)
{
    const QByteArray from = "<" + mail.from.toUtf8() + ">";
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    for (const QString &to : mail.to)
        parts.recipients = curl_slist_append(parts.recipients, ("<" + to.toUtf8() + ">").constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, parts.recipients);

    const QDateTime now = QDateTime::currentDateTime();
    const int offset = now.offsetFromUtc() / 60;
    const QByteArray date =
        QLocale::c().toString(now, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1() +
        QByteArray(offset < 0 ? "-" : "+") +
        QByteArray::number(std::abs(offset) / 60 * 100 + std::abs(offset) % 60).rightJustified(4, '0');
    const QList<QByteArray> header{
        "Date: " + date,
        "From: " + from,
        "To: " + mail.to.join(QStringLiteral(", ")).toUtf8(),
        "Subject: " + headerText(mail.subject),
        "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@tarvek>",
        "MIME-Version: 1.0",
    };
    for (const QByteArray &line : header)
        parts.headers = curl_slist_append(parts.headers, line.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, parts.headers);
}

// The text, then each attachment by its file's name.
void compose(CURL *curl, const Mail &mail, const QList<QByteArray> &contents, MailParts &parts)
{
    parts.mime = curl_mime_init(curl);
    curl_mimepart *text = curl_mime_addpart(parts.mime);
    const QByteArray body = mail.body.toUtf8();
    curl_mime_data(text, body.constData(), static_cast<size_t>(body.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "quoted-printable");
    for (qsizetype i = 0; i < mail.attachments.size(); ++i) {
        const QString &path = mail.attachments.at(i);
        curl_mimepart *file = curl_mime_addpart(parts.mime);
        curl_mime_data(file, contents.at(i).constData(), static_cast<size_t>(contents.at(i).size()));
        curl_mime_filename(file, QFileInfo(path).fileName().toUtf8().constData());
        curl_mime_type(file, "application/octet-stream");
        curl_mime_encoder(file, "base64");
    }
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, parts.mime);
}

// What a failed sending means to the clerk: the server had asked for the content (354 to DATA) and
// answered nothing after it, so the whole mail may have gone, its acceptance lost with the line (a
// 354 to anything else, the greeting or the sender, is an answer out of order, before anything
// left); a refusal names the mail, since the server's own words stay in the log.
void readFailure(Failure &failure, const CurlHandle &handle, const Mail &mail)
{
    if (failure && handle.lastCommand() == QLatin1String("DATA") && !handle.replies().isEmpty() &&
        handle.replies().last().startsWith(QLatin1String("354")))
        failure.maybeDone = true;
    if (failure.problem == Problem::Refused)
        failure.text += QStringLiteral(" Destinatario: ") + mail.to.join(QStringLiteral(", "));
}

} // namespace

bool SmtpSender::send(const Mail &mail)
{
    m_failure = {};
    if (mail.to.isEmpty()) {
        m_failure = localFailure(QStringLiteral("Nessun destinatario"));
        return false;
    }
    const std::optional<QList<QByteArray>> contents = attachmentsOf(mail, m_failure);
    if (!contents)
        return false;

    Endpoint endpoint = m_endpoint;
    if (endpoint.port <= 0)
        endpoint.port = 25;
    CurlHandle handle;
    handle.prepare(endpoint, urlOf(QStringLiteral("smtp"), endpoint));
    CURL *curl = handle.get();
    if (endpoint.user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, nullptr);
        curl_easy_setopt(curl, CURLOPT_PASSWORD, nullptr);
    }
    MailParts parts;
    envelopeAndHeader(curl, mail, parts);
    compose(curl, mail, *contents, parts);
    m_failure = handle.perform();
    readFailure(m_failure, handle, mail);
    return !m_failure;
}

} // namespace net
