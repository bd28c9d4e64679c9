#pragma once

#include "platform/net/curlhandle.h"
#include "sending/incorso.h"
#include "sending/transport.h"

#include <optional>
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

// The names a file may go up under, so that a file on the server is never replaced: its own, or the
// next free minute's where the program itself stored a file under it (`primo`; `nostri`, the names of
// its sendings' records), and after each name the server, asked for it by name as the file goes up,
// says it holds, the next free minute's (`scelta`).
struct NomiSulServer
{
    QString primo;
    net::FtpSession::Naming scelta;
};
NomiSulServer nomiSulServer(const QString &proprio, const QStringList &nostri);

// The clerk's words for a file the distributor took from the server as soon as it had its name.
QString giaPreso(const QString &file);

// Whether the server may still hold a file under the name: all but a name it says is free (`nostri`:
// the names this program itself stored there, held whatever it says).
bool forseAncora(Uploader &ftp, const QString &name, const QStringList &nostri);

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

// What the server said of an upload's names while arrivo() asked: its file (present once read back)
// and its passing file (asked where the file was not handed back; absent where the upload had none).
// `perOra`: what left the answer unknown was a "not now" (a 4xx, a line cut, silence), which a later
// question may answer.
struct Visto
{
    net::Presence file = net::Presence::Unknown;
    net::Presence parte = net::Presence::Unknown;
    bool perOra = false;
};

// The file is read back by its name; the folder is never listed for it (a listing's silence is no
// absence, and a server may refuse listings). A file not handed back is Ignoto unless the server says
// the name is free (Uploader::presence, its name and its passing name against a name that cannot be
// there, `nostri` held): then it is absent when its passing file is still there (the rename never
// came), else possibly collected (Sparito). A file found under its name has arrived when it is the file
// sent: it ends with the order file's closing line and holds what was built (its SHA-256 where the
// record keeps it, else its length where the record knows the size), whatever the server's SIZE answer
// says. The name alone proves nothing, and a file that cannot be read back is not taken as whole.
// `visto` takes what the server said of the names; `copia`, when given, the file read; `perche`, why
// the server could not tell (Ignoto), in the clerk's words.
Arrivo arrivo(Uploader &ftp, const InvioInCorso &r, const QStringList &nostri, Visto *visto = nullptr,
              QByteArray *copia = nullptr, QString *perche = nullptr);

// Why a file on the server could not be read back, in the clerk's words: a server that refuses to hand
// a file back, or has it busy, is named as such with its reply, not as a missing file.
QString motivoIgnoto(const net::Failure &lettura);

// What the clerk must do about a cut file the server keeps under the name the distributor reads.
QString tagliatoRimasto(const QString &file, const QString &motivo, const QString &cartella);

} // namespace sending
