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
// file on the server is never replaced: a name is taken only when the server, asked for it by name,
// says nothing is there (the listing may leave a file out). Empty with the reason when the folder
// could not be listed or the server would not say of a name.
QString nomeSulServer(Uploader &ftp, const QString &proprio, QString *motivo);

// Whether the server still lists the name (a listing that fails counts as yes).
bool elencaAncora(Uploader &ftp, const QString &name);

// What the server holds under the name of an upload in flight.
enum class Arrivo
{
    Assente,
    Intero,
    Tagliato,
    Ignoto, // the server could not tell
    Sparito // neither listed nor handed back: never arrived, or arrived and collected
};

// Why a file neither listed nor read back is the clerk's question, in the clerk's words.
extern const QString motivoSparito;

// The file is read back by its name whether or not the listing shows it. A read the server refuses
// (busy, not allowed) is Ignoto: only a server that says the file is not there, and does not list
// it, makes it absent when its passing file is still listed (the rename never came), else
// possibly collected (Sparito). A file found under its name has arrived when it is the file sent: it ends
// with the order file's closing line and holds what was built (its SHA-256 where the record keeps it, else
// its length where the record knows the size), whatever the server's SIZE answer says. The name alone proves
// nothing, and a file that cannot be read back is not taken as whole. `copia`, when given, takes
// the file read.
Arrivo arrivo(Uploader &ftp, const InvioInCorso &r, const QStringList &nomi, QByteArray *copia = nullptr);

// Why the server could not tell (Arrivo::Ignoto), in the clerk's words: a server that refuses to
// hand a file back, or has it busy, is named as such with its reply, not as a missing file.
QString motivoIgnoto(const Uploader &ftp);

// What the clerk must do about a cut file the server keeps under the name the distributor reads.
QString tagliatoRimasto(const QString &file, const QString &motivo, const QString &cartella);

} // namespace sending
