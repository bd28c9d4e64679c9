#include "sending/postalogin.h"

#include "core/servers.h"
#include "core/session.h"
#include "platform/files/errorlog.h"
#include "sending/shopmail.h"

namespace sending {
namespace {

const QString gruppoPosta = QStringLiteral("server_posta");

class PostaConLogin : public MailSender
{
public:
    PostaConLogin(Session &session, const Transport &transport, net::Endpoint endpoint)
        : m_s(session), m_transport(transport), m_endpoint(std::move(endpoint)),
          m_mailer(m_transport.mailer(m_endpoint))
    {}

    bool send(const net::Mail &mail) override
    {
        bool chiesta = false;
        while (!m_mailer->send(mail)) {
            const net::Failure failure = m_mailer->lastFailure();
            // Asked once a sending: a user who gave none is not asked again for the next mail.
            if (failure.problem != net::Problem::Login || m_rinuncia)
                return false;
            const std::optional<QString> password = m_s.messages().askPassword(
                failure.text + QStringLiteral("\nPassword dell'utente %1 sul server di posta %2:")
                                   .arg(m_endpoint.user, m_endpoint.host));
            if (!password) {
                m_rinuncia = true;
                return false;
            }
            m_endpoint.password = *password;
            m_mailer = m_transport.mailer(m_endpoint);
            chiesta = true;
        }
        QString keyError;
        if (chiesta && !storeMailPassword(m_endpoint.user, m_endpoint.host, m_endpoint.password, &keyError)) {
            appendErrorLog(m_s.dati.logFile(), gruppoPosta, keyError, servers::passwordNonConservata());
            m_s.messages().inform(servers::passwordNonConservata(), msg::Icon::Exclamation);
        }
        return true;
    }
    QString lastError() const override { return m_mailer->lastError(); }
    net::Failure lastFailure() const override { return m_mailer->lastFailure(); }

private:
    Session &m_s;
    const Transport &m_transport;
    net::Endpoint m_endpoint;
    std::unique_ptr<MailSender> m_mailer;
    bool m_rinuncia = false;
};

} // namespace

std::unique_ptr<MailSender> postaConLogin(Session &session, const Transport &transport,
                                          net::Endpoint endpoint, QString *error)
{
    if (!servers::settings(session).trust(gruppoPosta, &endpoint, error))
        return nullptr;
    return std::make_unique<PostaConLogin>(session, transport, std::move(endpoint));
}

} // namespace sending
