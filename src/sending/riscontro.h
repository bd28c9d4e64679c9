#pragma once

#include "orders/orderstore.h"
#include "sending/marking.h"

#include <QHash>
#include <QList>
#include <QSet>

class Database;

// What a sending carried, against what is stored now: each carried order and line is known by its
// identity, so that an order or line deleted since and another written under its number are told
// apart. One statement per order.
namespace sending {

// A carried line as stored now.
struct RigaOra
{
    qint64 identita = 0;
    bool inviata = false; // flagged as sent
    // What the documents would carry of it now: of the fields the sending carries, read only when
    // asked.
    Contenuto contenuto;
    // Its code names another product in the catalogue now, or no article the catalogue has (read
    // only when asked).
    bool altroProdotto = false;
    bool senzaArticolo = false;
};

struct Riscontro
{
    // The carried orders whose header is still the one that went, as stored now.
    QHash<OrderKey, orders::TestataSalvata> testate;
    // The carried orders whose number another order holds now (the carried one was deleted).
    QSet<OrderKey> altriOrdini;
    // The carried lines still stored, as stored now.
    QHash<LineKey, RigaOra> righe;
    // The carried lines whose number another line holds now (the carried one was deleted).
    QSet<LineKey> altreRighe;
};

// How much of each stored line is read: who it is and whether it went (each carried order's lines),
// or also what it holds of the fields the sending carries (each carried line by its key), and also
// whether its code names another product now, or none.
enum class Lettura
{
    Chiavi,
    Intera,
    ConProdotto
};

// The carried orders and lines of the sending as stored now. A carried order or line whose
// identity the sending does not know (a record of an earlier version) is the one stored under its
// number. `avanzamento` hears how far the reading is, in percent, when no statement runs.
Riscontro riscontra(Database &db, const SentOrders &inviati, Lettura lettura = Lettura::Intera,
                    const Avanzamento &avanzamento = {});

// The same sending without the lines marked since (and the orders left without any). A line gone
// is kept: the comparison before the marking names its order.
SentOrders senzaGiaSegnate(Database &db, const SentOrders &inviati);
// Every carried line was marked since (none carried: false). Stops at the first that was not,
// reading each order's lines once.
bool tutteSegnate(Database &db, const SentOrders &inviati);

} // namespace sending
