#pragma once

#include "platform/net/serversettings.h"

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

// The installation's server settings, kept beside the program's settings database.
net::ServerSettings settings(const Session &session);

// The public key (base64) that signs the program's releases: the setting "chiave_firma" of the
// update server's group, else the maker's key the program ships with.
QString chiaveRelease(const Session &session);

} // namespace servers
