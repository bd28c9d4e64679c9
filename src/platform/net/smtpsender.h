#pragma once

#include "platform/net/curlhandle.h"

#include <QString>
#include <QStringList>

namespace net {

struct Mail
{
    QString from;
    QStringList to;
    QString subject;
    QString body;
    // Full paths of the files to attach.
    QStringList attachments;
};

// Sends mail by SMTP on libcurl: STARTTLS whenever the server offers it, login when a user is
// given. A refused sender, recipient, login or message comes back as an error with the server's
// reply; nothing failed is reported as sent.
class SmtpSender
{
public:
    explicit SmtpSender(Endpoint endpoint) : m_endpoint(std::move(endpoint)) {}

    bool send(const Mail &mail);
    const QString &lastError() const { return m_lastError; }

private:
    Endpoint m_endpoint;
    QString m_lastError;
};

} // namespace net
