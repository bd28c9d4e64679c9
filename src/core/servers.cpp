#include "core/servers.h"

#include "core/session.h"
#include "platform/files/errorlog.h"
#include "platform/files/rootmap.h"
#include "platform/files/settingsfile.h"

namespace servers {
namespace {

// The site folder at the top of the maker's server trees (the site's domain name).
const QString cartellaSito = QStringLiteral("tarvek.it");

} // namespace

QString fileIni(const Session &session)
{
    // Beside the settings database, which is always \tarvek\client.db on the program's drive.
    return session.local(QStringLiteral("C:\\tarvek\\server.ini"));
}

const net::ServerRole &ordini()
{
    static const net::ServerRole role{
        QStringLiteral("server_ordini"), QStringLiteral("ordini.tarvek.it"), 21,
        QStringLiteral("ordini"),        QStringLiteral("W7kbx4#2"),         cartellaSito};
    return role;
}

const net::ServerRole &aggiornamenti()
{
    static const net::ServerRole role{
        QStringLiteral("server_aggiornamenti"), QStringLiteral("ftp.tarvek.it"), 21,
        QStringLiteral("negozi@tarvek.it"),     QStringLiteral("k7pq2mzw"),      cartellaSito};
    return role;
}

const net::ServerRole &documenti()
{
    static const net::ServerRole role{
        QStringLiteral("server_documenti"), QStringLiteral("documenti.tarvek.it"), 21,
        QStringLiteral("quastel"),          QStringLiteral("quastel5261"),         cartellaSito};
    return role;
}

const net::ServerRole &documentiSedi()
{
    static const net::ServerRole role{
        QStringLiteral("server_ordini_documenti"), ordini().host, 21, documenti().user, documenti().password,
        QStringLiteral("BOLLAELETTRONICA")};
    return role;
}

const net::ServerRole &consorzio()
{
    // The order files lie in the folder the server opens at login.
    static const net::ServerRole role{
        QStringLiteral("server_consorzio"), QStringLiteral("ordini.consorzio.it"), 21,
        QStringLiteral("ordini"),           QStringLiteral("bralcon7316!"),        QString()};
    return role;
}

net::ServerSettings settings(const Session &session)
{
    MessageService &messages = session.messages();
    return net::ServerSettings(fileIni(session), session.dati.logFile(),
                               [&messages](const QString &server) { return messages.transferWatch(server); });
}

std::optional<QString> chiaveRelease(const Session &session, QString *rifiuto)
{
    // The maker's release key. Its private half is kept by whoever signs the releases, never
    // with the sources.
    const QString fornita = QStringLiteral("GD0ua43bj3ZcgGzkS+te7qe2Sqf9YZogArde1499P9g=");
    const files::SettingsFile ini(fileIni(session));
    if (!ini.readable()) {
        if (rifiuto)
            *rifiuto = ini.refusal();
        return std::nullopt;
    }
    return ini.value(aggiornamenti().name + QStringLiteral("/chiave_firma"), fornita).toString();
}

QString passwordNonConservata()
{
    return QStringLiteral("La password scritta vale solo per questo invio o scaricamento: il portachiavi "
                          "del sistema non è disponibile e non può conservarla, quindi sarà chiesta di "
                          "nuovo la prossima volta.");
}

Giro::Giro(Session &session) : m_session(session), m_primo(session.passwordDelGiro() == nullptr)
{
    if (m_primo)
        m_session.setPasswordDelGiro(&m_passwords);
}

Giro::~Giro()
{
    if (m_primo)
        m_session.setPasswordDelGiro(nullptr);
}

bool collegaCon(const Session &session, const net::ServerRole &role, const Connect &connect, QString *folder,
                QString *error)
{
    const net::ServerSettings impostazioni = settings(session);
    net::Endpoint endpoint;
    if (!impostazioni.endpoint(role, &endpoint, folder, error))
        return false;
    // The server's folder is a setting: one that steps up a folder names none, before any connection.
    if (folder && RootMap::climbs(*folder)) {
        *error = RootMap::climbText(*folder);
        return false;
    }
    // A password typed earlier in this run goes first: the user is not asked twice for one account.
    QHash<QString, QString> *digitate = session.passwordDelGiro();
    const QString account = net::accountKey(role.name, endpoint.user, endpoint.host);
    if (digitate && digitate->contains(account))
        endpoint.password = digitate->value(account);
    bool chiesta = false;
    for (;;) {
        const net::Failure failure = connect(endpoint);
        if (!failure)
            break;
        std::optional<QString> password;
        if (failure.problem == net::Problem::Login)
            password = session.messages().askPassword(
                failure.text +
                QStringLiteral("\nPassword dell'utente %1 sul server %2:").arg(endpoint.user, endpoint.host));
        if (!password) {
            *error = failure.text;
            return false;
        }
        endpoint.password = *password;
        chiesta = true;
    }
    if (chiesta && digitate)
        digitate->insert(account, endpoint.password);
    QString keyError;
    if (chiesta && !impostazioni.storePassword(role, endpoint.password, &keyError)) {
        appendErrorLog(session.dati.logFile(), role.name, keyError, passwordNonConservata());
        session.messages().inform(passwordNonConservata(), msg::Icon::Exclamation);
    }
    return true;
}

} // namespace servers
