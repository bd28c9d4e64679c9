#pragma once

#include "platform/net/ftpsession.h"

#include <functional>
#include <QString>

class Session;
namespace net {
struct ServerRole;
}

// What the download routines share: the FTP connection to a server by its role, with the
// installation's values (password from the keyring), and the documents' fetch-then-delete.
namespace download {

// Connects to the server (asking for the password when the login is refused); the role's folder
// (the installation's value) in cartella. False with the reason in the user's words in errore.
bool collega(const Session &s, const net::ServerRole &role, net::FtpSession &ftp, QString *cartella,
             QString *errore);

// Enters the role's folder on the server (the installation's value). False with the reason naming
// the folder and where it is set, so that whoever looks after the installation can mend it. The
// download roads whose folder change is not tested go on in the current folder and keep the
// reason for their failure (motivoScarico).
bool entraCartella(const Session &s, const net::ServerRole &role, net::FtpSession &ftp,
                   const QString &cartella, QString *errore);

// The status label of the window, when there is one.
using Stato = std::function<void(const QString &)>;
void avvisa(const Stato &stato, const QString &testo);

// Every file of the current remote folder matching the pattern into the local folder; each is
// deleted on the server only once its local copy is complete. A listed name that is no plain file
// name is left on the server and named in the status. The number fetched; the first failure (the
// listing's, or a file's the server did not hand over) in errore.
int scaricaEdElimina(net::FtpSession &ftp, const QString &pattern, const QString &cartella,
                     const Stato &stato, QString *errore = nullptr);

// Why a download failed in the clerk's words: the folder that could not be entered first (the
// download then ran in the folder the server opened at login), then the file's failure.
QString motivoScarico(const net::FtpSession &ftp, const QString &cartellaMancante);

} // namespace download
