#pragma once

#include "orders/orderstore.h"
#include "sending/marking.h"

#include <optional>
#include <QList>
#include <QStringList>

class Database;

// A sending that arrived, settled in the store before its marking: compared with the store as
// riscontro.h reads it.
namespace sending {

// A carried line whose stored content differs from what went: it is recorded as it went, and what
// is ordered beyond that waits as a new line.
struct Cambio
{
    LineKey riga;
    orders::Line andata;
    std::optional<orders::Line> attesa;
};

// The settling of a sending that reached the distributor, against what is stored now: what is
// marked as it went, the lines recorded as they went, and what the clerk is told.
struct Assestamento
{
    SentOrders daSegnare;
    QList<Cambio> cambi;
    // The orders not marked, and why.
    QStringList nonSegnati;
    // What is marked as it went and differs from what is stored now, or went and is gone.
    QStringList diversi;
};

// Read in the marking's transaction. `inviati`: the sending without the lines marked since. Every
// field a carried line carried is compared (contenuto.h), and what went is what is recorded as
// sent. A change of what is ordered waits as a new line: another article or unit the whole line
// as it is now, a larger quantity the difference; a smaller one is named for the distributor. A
// change of how the line is described or priced is named and sends nothing again; so is a changed
// site. The catalogue's words a line took since (a totalling's copy) are no change, and the line is
// recorded with those it went with. An order or line deleted since is named for the clerk to tell
// the distributor, and one written under its number goes as a new one.
Assestamento assesta(Database &db, const SentOrders &inviati, const Avanzamento &avanzamento = {});

} // namespace sending
