#pragma once

#include "platform/net/serversettings.h"

#include <functional>
#include <optional>
#include <QHash>

class Session;

// The servers the shop reaches, by role, with the values the program starts with. Hosts, users
// and folders are installation settings; passwords live in the keyring.
namespace servers {

// The distributor's order server.
const net::ServerRole &ordini();
// The maker's update and exchange server.
const net::ServerRole &aggiornamenti();
// The supplier-documents server.
const net::ServerRole &documenti();
// The distributor's order server with the supplier-documents account (documents per site).
const net::ServerRole &documentiSedi();
// The consortium's order server, where the shop's received orders are listed.
const net::ServerRole &consorzio();

// The local path of the installation's server settings (server.ini).
QString fileIni(const Session &session);

// The installation's server settings, kept beside the program's settings database; the
// technical side of failures goes to the error log, transfers are followed on screen.
net::ServerSettings settings(const Session &session);

// The public key (base64) that signs the program's releases: the setting "chiave_firma" of the
// update server's group, else the maker's key the program ships with. None, with the reason,
// when server.ini is there but cannot be read.
std::optional<QString> chiaveRelease(const Session &session, QString *rifiuto = nullptr);

// Said when a password typed after a refused login could not be kept in the keyring: it is used
// for this run only.
QString passwordNonConservata();

// One sending or download, while it lives: a password the user typed after a refused login serves
// the run's later connections to the same account first, so that the user is asked once a run,
// also without a keyring to keep it. Kept in memory only, until the run ends; a run begun within
// another is part of it.
class Giro
{
public:
    explicit Giro(Session &session);
    ~Giro();
    Giro(const Giro &) = delete;
    Giro &operator=(const Giro &) = delete;

private:
    Session &m_session;
    QHash<QString, QString> m_passwords;
    bool m_primo; // this run began here, not within another
};

// Connects to the role's server by `connect` (the failure, none when connected). When the server
// refuses the login, the user is asked for the password (typed unseen) and the login is tried
// again; a password that works is kept in the keyring for the role (without a keyring it serves
// this connection and the rest of the run, see Giro, and the user is told it could not be kept).
// False with the reason in the user's words; the role's folder in folder.
using Connect = std::function<net::Failure(const net::Endpoint &)>;
bool collegaCon(const Session &session, const net::ServerRole &role, const Connect &connect, QString *folder,
                QString *error);

// The same for an FTP session or anything with its connect() and lastFailure().
template <class Ftp>
bool collega(const Session &session, const net::ServerRole &role, Ftp &ftp, QString *folder, QString *error)
{
    return collegaCon(
        session, role,
        [&ftp](const net::Endpoint &e) { return ftp.connect(e) ? net::Failure{} : ftp.lastFailure(); },
        folder, error);
}

} // namespace servers
