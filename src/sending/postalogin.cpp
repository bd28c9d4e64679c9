/*
 * Wraps the transport's mailer so that a refused login becomes a question to the user and another
 * try, within the same call to send. The factory first applies the trust settings to the endpoint,
 * then hands it to the sender, which rebuilds its mailer whenever a new password is typed. What
 * the user answered to one mail holds for the following mails of the same sender.
 */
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
    PostaConLogin(Session &session, const Transport &transport, net::Endpoint endpoint, FuoriDalBlocco fuori)
        : m_s(session), m_transport(transport), m_endpoint(std::move(endpoint)),
          m_mailer(m_transport.mailer(m_endpoint)), m_fuori(std::move(fuori))
    {}

    bool send(const net::Mail &mail) override
    {
        // The mailer is not touched here, so lastFailure still tells why the earlier mail failed.
        if (m_fermo)
            return false;
        bool chiesta = false;
        // There is no limit on tries: each refused password brings a new question, until the mail
        // goes, the user gives none, or it fails for another reason.
        while (!m_mailer->send(mail)) {
            const net::Failure failure = m_mailer->lastFailure();
            // Asked once a sending: a user who gave none is not asked again for the next mail.
            if (failure.problem != net::Problem::Login || m_rinuncia)
                return false;
            std::optional<QString> password;
            bool domandata = false;
            const auto domanda = [&] {
                domandata = true;
                password = m_s.messages().askPassword(
                    failure.text + QStringLiteral("\nPassword dell'utente %1 sul server di posta %2:")
                                       .arg(m_endpoint.user, m_endpoint.host));
            };
            // Without a runner the question is asked at once and the comma expression yields true.
            const bool libero = m_fuori.domanda ? m_fuori.domanda(domanda) : (domanda(), true);
            if (!libero) {
                m_rinuncia = true;
                // Only a question that was really asked stops the following mails; if it never
                // was, they are still tried, but no password is asked for.
                m_fermo = domandata;
                return false;
            }
            if (!password) {
                m_rinuncia = true;
                return false;
            }
            // Kept in the endpoint, so the next mails use the new password without asking.
            m_endpoint.password = *password;
            m_mailer = m_transport.mailer(m_endpoint);
            chiesta = true;
        }
        // Reached only once a mail has gone with the typed password, so a refused one is never
        // stored.
        if (chiesta) {
            // Taken by value: the step may run after this sender is gone.
            auto conserva = [&s = m_s, e = m_endpoint] {
                QString keyError;
                if (storeMailPassword(e.user, e.host, e.password, &keyError))
                    return;
                // Failing to store the password does not undo the sending: it is logged and told,
                // and send still returns true.
                appendErrorLog(s.dati.logFile(), gruppoPosta, keyError, servers::passwordNonConservata());
                s.messages().inform(servers::passwordNonConservata(), msg::Icon::Exclamation);
            };
            if (m_fuori.dopo)
                m_fuori.dopo(std::move(conserva));
            else
                conserva();
        }
        return true;
    }
    QString lastError() const override { return m_mailer->lastError(); }
    net::Failure lastFailure() const override { return m_mailer->lastFailure(); }

private:
    Session &m_s;
    const Transport &m_transport;
    net::Endpoint m_endpoint;
    // Declared after the transport and the endpoint because it is built from them, and members are
    // initialised in order of declaration.
    std::unique_ptr<MailSender> m_mailer;
    FuoriDalBlocco m_fuori;
    bool m_rinuncia = false;
    bool m_fermo = false; // the archive was not taken back after the question
};

} // namespace

std::unique_ptr<MailSender> postaConLogin(Session &session, const Transport &transport,
                                          net::Endpoint endpoint, QString *error, FuoriDalBlocco fuori)
{
    // Must come before the move below, since it works on the endpoint through a pointer.
    if (!servers::settings(session).trust(gruppoPosta, &endpoint, error))
        return nullptr;
    return std::make_unique<PostaConLogin>(session, transport, std::move(endpoint), std::move(fuori));
}

} // namespace sending
