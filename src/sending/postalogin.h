#pragma once

#include "sending/transport.h"

class Session;

namespace sending {

// The shop's mail account for one sending: the mail server's trust settings (the "server_posta"
// group of server.ini) and, when the server refuses the login, the password asked of the user and
// tried again. A password that works is kept in the keyring; without one it serves this sending
// and the user is told it could not be kept. Null with the reason when the trust settings are not
// valid.
std::unique_ptr<MailSender> postaConLogin(Session &session, const Transport &transport,
                                          net::Endpoint endpoint, QString *error);

} // namespace sending
