#pragma once

#include "platform/net/curlhandle.h"
#include "sending/incorso.h"
#include "sending/transport.h"

#include <QString>
#include <QStringList>

// The order file on the distributor's server: the name it goes up under, and what the server holds
// under the name of an upload in flight.
namespace sending {

// The file name of a program path ("C:\tarvek\ORD....TXT").
QString fileName(const QString &programPath);

// Where a failed upload was going, for the message.
QString nellaCartella(const QString &folder);

// An upload the server plainly refused left no file under its name; any other failure (a reply
// that never came) may hide a file that arrived.
bool nessunFileArrivato(net::Problem problem);

// The name a file goes up under: its own or, when the server holds it, the next free one, so that a
// file on the server is never replaced. Empty with the reason when the folder could not be listed.
QString nomeSulServer(Uploader &ftp, const QString &proprio, QString *motivo);

// Whether the server still lists the name (a listing that fails counts as yes).
bool elencaAncora(Uploader &ftp, const QString &name);

// What the server holds under the name of an upload in flight.
enum class Arrivo
{
    Assente,
    Intero,
    Tagliato,
    Ignoto // the server could not tell
};

// A file found under its name is whole only when it ends with the order file's closing line and its
// length is the size sent (where the record knows it): a size alone may match a file whose end
// was lost and padded, and the name alone proves nothing.
Arrivo arrivo(Uploader &ftp, const InvioInCorso &r, const QStringList &nomi);

// What the clerk must do about a cut file the server keeps under the name the distributor reads.
QString tagliatoRimasto(const QString &file, const QString &motivo, const QString &cartella);

} // namespace sending
