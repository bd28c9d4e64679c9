#pragma once

#include "sending/selection.h"

#include <optional>
#include <QDateTime>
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

    // Every line of the selection but those left out went.
    static SentOrders from(const Selection &selection, const QSet<LineKey> &leftOut = {});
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

// The common form.
Marcatura segnoTrasmessi(Database &db, const SentOrders &sent);

// Read again under the archive's lock before anything goes out: the first order that is no longer
// to send (sent meanwhile, from another program or another window, or its carried lines sent,
// changed away or deleted); nothing when every order and line is still to send.
std::optional<OrderKey> nonPiuDaInviare(Database &db, const SentOrders &sent);

// The mail variant: marks as the common form and also writes the XXX copy of the order record
// file at localPath with every line flagged for it ("X" in movimenti.sel), then clears the flags.
// The copy is written only when the marking stands; a copy that cannot be written leaves the
// lines flagged for the next one.
struct XxxCopy
{
    QString localPath;
    QDate oggi;
    qint64 codiceFile = 0;
    bool written = false;
    QString error;
};
Marcatura segnoTrasmessiPosta(Database &db, const SentOrders &sent, XxxCopy &copy);

} // namespace sending
