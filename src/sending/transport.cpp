/*
 * Adapts the platform's FTP session and SMTP sender to the Uploader and MailSender interfaces, and
 * gathers them with process start and program lookup in one Transport. The adapters add no logic:
 * results, last error and last failure come straight from the wrapped object. Because that object
 * is a member, its state lives exactly as long as the adapter.
 */
#include "sending/transport.h"

#include "platform/net/ftpsession.h"
#include "platform/process/processservice.h"

#include <QStandardPaths>

namespace sending {
namespace {

class FtpUploader : public Uploader
{
public:
    bool connect(const net::Endpoint &endpoint) override { return m_ftp.connect(endpoint); }
    bool changeFolder(const QString &folder) override { return m_ftp.changeFolder(folder); }
    bool put(const QString &localPath, const QString &remoteName,
             const net::FtpSession::Naming &naming) override
    {
        return m_ftp.put(localPath, remoteName, naming);
    }
    // This and the overrides below replace base defaults meant for an uploader that cannot tell.
    bool takenAway() const override { return m_ftp.takenAway(); }
    bool storeSent() const override { return m_ftp.storeSent(); }
    bool remove(const QString &remoteName) override { return m_ftp.remove(remoteName); }
    bool size(const QString &remoteName, qint64 *bytes) override { return m_ftp.size(remoteName, bytes); }
    QList<net::Presence> presence(const QStringList &names, const QStringList &ours) override
    {
        // `ours` must stay the third argument; the second is deliberately left empty.
        return m_ftp.presence(names, {}, ours);
    }
    bool get(const QString &remoteName, const QString &localPath) override
    {
        return m_ftp.readBack(remoteName, localPath);
    }
    net::YesNo directUpload() const override { return m_ftp.directUpload(); }
    void disconnect() override { m_ftp.disconnect(); }
    QString lastError() const override { return m_ftp.lastError(); }
    net::Failure lastFailure() const override { return m_ftp.lastFailure(); }

private:
    net::FtpSession m_ftp;
};

class SmtpMailer : public MailSender
{
public:
    // The endpoint is fixed at construction, whereas an uploader gets it in connect(); hence only
    // the mailer factory takes one.
    explicit SmtpMailer(const net::Endpoint &endpoint) : m_smtp(endpoint) {}
    bool send(const net::Mail &mail) override { return m_smtp.send(mail); }
    QString lastError() const override { return m_smtp.lastError(); }
    net::Failure lastFailure() const override { return m_smtp.lastFailure(); }

private:
    net::SmtpSender m_smtp;
};

} // namespace

Transport Transport::standard()
{
    Transport t;
    t.uploader = [] { return std::make_unique<FtpUploader>(); };
    t.mailer = [](const net::Endpoint &e) { return std::make_unique<SmtpMailer>(e); };
    t.start = &ProcessService::startDetached;
    // findExecutable() returns an empty string when nothing matches, which is the answer `find`
    // promises for a missing program.
    t.find = [](const QString &program) { return QStandardPaths::findExecutable(program); };
    return t;
}

} // namespace sending
