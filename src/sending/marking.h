#pragma once

#include "sending/contenuto.h"
#include "sending/selection.h"

#include <optional>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

class Database;

// Marking orders as sent (segno_trasmessi): header state "T", not chosen any more, lines flagged
// as sent. Only the orders that a sending took, only after it succeeded, all in one transaction.
// An order is sent only when all its lines went: otherwise its lines that went are flagged, the
// lines that wait are marked apart and the order stays to send with them alone.
namespace sending {

struct SentOrders
{
    QList<OrderKey> orders;
    // The lines the file or document carried.
    QSet<LineKey> carried;
    // Lines of those orders that the document left out: they wait, and so does their order.
    QSet<LineKey> leftOut;
    // Of those, the promotion lines: they go out with the flyer workbooks.
    QSet<LineKey> perVolantini;
    // And those without a goods type, left out with the frozen goods under the minimum.
    QSet<LineKey> senzaTipo;
    // Of the carried lines, what the file or document holds, as the selection read it, and which
    // of those fields the document carries (those compared with what is stored; all of them until
    // a document says which).
    QHash<LineKey, Contenuto> contenuto;
    Campi campi = Campi::tutti();
    // Of each order, the header field the file or document carries: its delivery site, as the
    // selection read it.
    QHash<OrderKey, qint16> sede;
    // The identities of the carried lines and of their orders, as the selection read them: a line
    // or order stored later under the same number is another one. A record of an earlier version
    // has none.
    QHash<LineKey, qint64> identita;
    QHash<OrderKey, qint64> identitaOrdine;

    // Every line of the selection but those left out went, in that document.
    static SentOrders from(const Selection &selection, Documento documento,
                           const QSet<LineKey> &leftOut = {});
    // Notes what the document holds of each carried line of the selection.
    void annota(const Selection &selection, Documento documento);
    // The same sending without these orders.
    SentOrders senza(const QSet<OrderKey> &esclusi) const;
};

struct Marcatura
{
    qint32 ultimo = 0;        // the last order whose lines went (0 when none did)
    int completi = 0;         // orders now sent
    QList<OrderKey> inAttesa; // orders some of whose lines went while others wait
    int righeInAttesa = 0;    // the lines that wait in those orders
    bool nonSegnato = false;  // the marking failed after the orders went
    bool nulla() const { return ultimo == 0; }
};

// The common form. `avanzamento` hears how far it is, in percent, between statements.
Marcatura segnoTrasmessi(Database &db, const SentOrders &sent, const Avanzamento &avanzamento = {});
// A mail of the main window settled by the next sending: the common form with every line that went
// flagged "X", as segnoTrasmessiPosta flags it, so that the next XXX copy carries it.
Marcatura segnoTrasmessiPerCopia(Database &db, const SentOrders &sent, const Avanzamento &avanzamento = {});

// An order of the sending that must not go as the file holds it.
struct Rifiuto
{
    enum class Motivo
    {
        NonDaInviare,  // sent or cancelled meanwhile, from this or another program
        Cancellato,    // deleted meanwhile
        Sede,          // its delivery site changed since the build
        Cambiato,      // a field the document carries of a line changed, or the line was sent or deleted
        AltroProdotto, // a carried line's code names another product in the catalogue now
        SenzaArticolo  // a carried line names no article the catalogue has
    };
    OrderKey ordine;
    Motivo motivo = Motivo::Cambiato;
    LineKey riga;        // the first line that changed
    qint16 sedeFile = 0; // the site the file carries, and the order's site now
    qint16 sedeOra = 0;
    QList<Campo> campi; // what changed of that line (none: it was sent or deleted)
    // Cambiato: each carried line that changed, by number, the first one included.
    struct RigaCambiata
    {
        LineKey riga;
        QList<Campo> campi; // none: sent or deleted (inviata tells which)
        bool inviata = false;
    };
    QList<RigaCambiata> cambiate;
    QString stato; // NonDaInviare: the order's state now (fl3ts)
};

// Read again under the archive's lock before anything goes out: each order of the sending that is
// no longer to send, or gone, or whose site or carried lines are no longer what the file holds, by
// year and number. Lines added since the build are not in the file: they wait, and do not stop
// their order. A line or order whose content the sending does not know is not compared.
// An order deleted since, or whose number another order holds now, is Cancellato; a carried line
// deleted since, or whose number another line holds now, changes its order.
// `avanzamento` hears how far the reading is, in percent, between statements.
QList<Rifiuto> nonPiuDaInviare(Database &db, const SentOrders &sent, const Avanzamento &avanzamento = {});
struct Riscontro;
// The same over the sending as stored now, already read; `stessoProdotto` is the catalogue's.
QList<Rifiuto> nonPiuDaInviare(const SentOrders &sent, const Riscontro &ora,
                               const StessoProdotto &stessoProdotto);
// The catalogue's rule of the same product, on the database.
StessoProdotto stessoProdottoDi(Database &db);
// Why the order does not go, in the clerk's words ("l'ordine 2/2024 è cambiato ...").
QString perche(const Rifiuto &rifiuto);

// The mail variant: marks as the common form and also writes the XXX copy of the order record
// file at localPath with every line flagged for it ("X" in movimenti.sel). The copy is written only
// when the marking stands. The flags stay until the copy is on the site (segnaCopiate): a copy that
// cannot be written, or does not reach the site, leaves its lines for the next one.
struct XxxCopy
{
    QString localPath;
    QDate oggi;
    qint64 codiceFile = 0;
    bool written = false;
    QString error;
    SentOrders righe; // the lines written, and their orders
};
// The lines of a copy that is on the site lose their flag, in the caller's transaction.
void segnaCopiate(Database &db, const SentOrders &righe);
Marcatura segnoTrasmessiPosta(Database &db, const SentOrders &sent, XxxCopy &copy,
                              const Avanzamento &avanzamento = {});

} // namespace sending
