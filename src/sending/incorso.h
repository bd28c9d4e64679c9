#pragma once

#include "sending/marking.h"
#include "sending/numerofile.h"
#include "sending/riscontro.h"

#include <optional>
#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

class Database;
class Session;

// The sending in flight: written beside the databases before the first byte of an upload or a mail
// leaves, and closed in the transaction that marks its orders (its id noted in invii_chiusi) before
// the file goes, so that a sending cut anywhere between the two (the program ended, the upload,
// the mail or the marking failed) is found by the next one, whatever its road. That one asks the
// server whether the file arrived, or the clerk whatever the server or the program cannot know,
// before anything goes (Invio::riprendiInterrotto).
namespace sending {

// A step of a sending beyond its first byte, written into its record before it is taken and updated
// once its end is known, so that the next sending asks only about what may have arrived.
struct Passo
{
    enum class Tipo
    {
        // A mail to the distributor, with the documents it carried.
        Messaggio,
        // The file under its own name removed by the program (read back cut, or not whole after the
        // server aborted its upload): what is missing there later was not collected.
        Tolto,
        // The file uploaded again after that removal.
        DiNuovo
    };
    enum class Stato
    {
        Iniziato, // taken, its end not known
        Fatto,    // a mail the server accepted, a file removed, an upload ended
        Fallito   // a mail that did not go, a removal the server refused
    };
    Tipo tipo = Tipo::Messaggio;
    Stato stato = Stato::Iniziato;
    // A mail's documents (local paths, in the clerk's words) and, when it did not carry every line
    // of the sending (a workbook), the lines it carried.
    QStringList documenti;
    std::optional<QSet<LineKey>> righe;
};

// The record of a sending in flight, "invio_in_corso.json" beside the main database: what the sending
// carries and each step it took (Passo), written before its first byte, until its orders are marked.
struct InvioInCorso
{
    QString ruolo;    // the server role's name
    QString cartella; // the folder on the server
    QString file;     // the remote file name
    QString parte;    // the passing name it goes up under ("NAME.part"), empty when it goes direct
    // The file's size: on the server under its name with this length, it arrived whole. Unset in a
    // record of an earlier version of the program.
    std::optional<qint64> dimensione;
    // The SHA-256 of the file sent, in hex: the file on the server is the one sent only with it.
    // Empty in a record of an earlier version.
    QByteArray impronta;
    // The orders and lines the file carries, with what each line carried (every field the document
    // carries, contenuto.h) and each order's site, and the identity of each, compared with what is
    // stored before they are marked. A record of an earlier version keeps the keys only, or the
    // article, quantity and price of each line, or no identities.
    SentOrders inviati;
    // Of a record read, its lines as the file keeps them, and whether they say what each line
    // carried: contenutiLetti() reads that for the settling, which compares it with what is stored
    // (the record of a sending of 30,000 lines is read before the clerk's question, which needs
    // the keys alone).
    QJsonValue righe;
    bool contenutiNelRegistro = false;
    // The code, year and number the file's records carry; unset in a record of an earlier version.
    std::optional<NumeroFile> numero;
    // Mailed documents, else an order file uploaded. A record of an earlier version is an upload.
    bool posta = false;
    // Its own name, noted by the marking's transaction: a record whose id is noted was marked.
    // Empty in a record of an earlier version.
    QString id;
    // The mail's recipients and the documents' local paths, in the clerk's words.
    QStringList destinatari;
    QStringList documenti;
    // Of a record of an earlier version without steps: the mail was accepted and only its marking
    // failed, the next sending marks it asking nothing.
    bool arrivato = false;
    // A mail of the main window: its marking flags the lines for the XXX copy. A record of an
    // earlier version did not say it: the document it mailed tells the window where it can (the
    // department document's fields, the order workbook), else the copy is not made
    // (copiaIgnota) and the clerk is told.
    bool copia = false;
    bool copiaIgnota = false;
    // What the sending did beyond its first byte, in order; unset in a record of an earlier version,
    // which did not say.
    std::optional<QList<Passo>> passi;
    // False until the server said `file` free and the file was about to take it: before that only the
    // passing file may have gone up, and `file` is the first name to be asked. A record of an earlier
    // version chose its name first.
    bool nomeLibero = true;

    // The record says what each carried line held.
    bool conContenuto() const;
};

// The last step of an upload after its first byte (a removal of the file or its new upload), or none.
const Passo *ultimoCaricamento(const InvioInCorso &record);
// The sending as far as these of its mails arrived (one flag per step, true where a mail arrived):
// the lines they carried, every other line of the sending left to wait.
SentOrders portatiDa(const SentOrders &inviati, const QList<Passo> &passi, const QList<bool> &arrivati);

// The record's local path, beside the main database, in the spelling the folder holds.
QString percorsoInvioInCorso(const Session &session);

// A new record's id.
QString nuovoId();
bool scriviInvioInCorso(const QString &localPath, const InvioInCorso &record, QString *error);
// The record with one more step, or with the end of its last one, written at once: false, with why,
// when it cannot be.
bool passoIniziato(const QString &localPath, InvioInCorso &record, const Passo &passo, QString *error);
bool passoFinito(const QString &localPath, InvioInCorso &record, Passo::Stato stato, QString *error);

// In the marking's transaction: the record with that id is closed.
void chiudiInvio(Database &db, const QString &id);
// The record's sending needs nothing more: its marking committed (its id is noted), or every line it
// carried was marked since, by whatever road.
bool invioChiuso(Database &db, const InvioInCorso &record);

} // namespace sending
