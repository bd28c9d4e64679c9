#pragma once

#include "sending/selection.h"

#include <QDateTime>
#include <QSet>
#include <QString>

class Database;

// Marking orders as sent (segno_trasmessi): header state "T", not chosen any more, lines flagged
// as sent. Only the orders that a sending took, only after it succeeded, all in one transaction.
namespace sending {

struct SentOrders
{
    QList<OrderKey> orders;
    // Lines of those orders that the document left out: they stay unsent, and an order whose lines
    // were all left out stays to send.
    QSet<LineKey> leftOut;

    static SentOrders from(const Selection &selection, const QSet<LineKey> &leftOut = {});
};

// The common form. Returns the number of the last order marked (0 when none was).
qint32 segnoTrasmessi(Database &db, const SentOrders &sent);

// The mail variant: marks as the common form and also writes the XXX copy of the order record
// file at localPath with every line flagged for it ("X" in movimenti.sel), then clears the flags.
// The copy is written only when the marking stands; a copy that cannot be written leaves the
// lines flagged for the next one. Returns the last order marked.
struct XxxCopy
{
    QString localPath;
    QDate oggi;
    qint64 codiceFile = 0;
    bool written = false;
    QString error;
};
qint32 segnoTrasmessiPosta(Database &db, const SentOrders &sent, XxxCopy &copy);

} // namespace sending
