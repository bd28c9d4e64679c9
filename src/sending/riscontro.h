#pragma once

#include "orders/orderstore.h"
#include "sending/marking.h"

#include <optional>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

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

// A record that keeps the keys only: what its carried lines held, taken from the stored lines when
// the order file read back from the server holds the same records (article, quantity, price), in
// any order. False, noting nothing, when they differ: some order changed, and the file cannot say
// which.
bool contenutoDalFile(Database &db, SentOrders &inviati, const QByteArray &file);

// A record that kept of each line its article, quantity and price only (of an earlier version): what
// each carried line that named no article carried besides (its barcode, description, pack, unit and
// VAT rate), read from the order file as it reached the server, where the file's records of that
// article, quantity and price all carry the same. A line the file cannot tell keeps none.
void senzaArticoloDalFile(SentOrders &inviati, const QByteArray &file);

// Of such a record, a carried line that named no article and names one now, whose barcode that went
// nothing tells: whether the same product went is the clerk's question.
struct Dubbio
{
    LineKey riga;
    qint32 articolo = 0; // the article it names now
    QString descrizione; // its words now
};
QList<Dubbio> dubbi(Database &db, const SentOrders &inviati);
// What the clerk said of them: the product each names now is the one that went.
void stessoProdottoDetto(SentOrders &inviati, const QList<Dubbio> &dubbi);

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
