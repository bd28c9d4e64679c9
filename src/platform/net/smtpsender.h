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
// given. A refused sender, recipient, login or message comes back as an error in the user's words
// (the server's reply goes to the log); nothing failed is reported as sent.
class SmtpSender
{
public:
    explicit SmtpSender(Endpoint endpoint) : m_endpoint(std::move(endpoint)) {}

    bool send(const Mail &mail);
    const QString &lastError() const { return m_failure.text; }
    const Failure &lastFailure() const { return m_failure; }

private:
    Endpoint m_endpoint;
    Failure m_failure;
};

} // namespace net
