#pragma once

#include "sending/transport.h"

#include <functional>

class Session;

namespace sending {

// Where the mail sender's own steps run when a sending holds the order archive while its mails go
// out: no box is ever shown under that lock. Unset, each runs at once.
struct FuoriDalBlocco
{
    // Runs the password question with the archive free; false when it was not asked or the
    // archive could not be taken back (the mail fails and no further mail goes).
    std::function<bool(const std::function<void()> &domanda)> domanda;
    // Runs what follows a mail that went (keeping the typed password, telling it could not be
    // kept) once the archive is free.
    std::function<void(std::function<void()> passo)> dopo;
};

// The shop's mail account for one sending: the mail server's trust settings (the "server_posta"
// group of server.ini) and, when the server refuses the login, the password asked of the user and
// tried again. A password that works is kept in the keyring; without one it serves this sending
// and the user is told it could not be kept. Null with the reason when the trust settings are not
// valid.
std::unique_ptr<MailSender> postaConLogin(Session &session, const Transport &transport,
                                          net::Endpoint endpoint, QString *error, FuoriDalBlocco fuori = {});

} // namespace sending
