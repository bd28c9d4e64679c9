#pragma once

#include "core/currentorder.h"
#include "platform/vb/currency.h"

#include <functional>
#include <optional>
#include <QDate>
#include <QString>
#include <vector>

class Database;

// What every writer of order lines uses of an order besides its lines: the header and the totals
// stored in it.
namespace orders {

struct Line;

// Lines per page of the editor's grid.
constexpr int righePerPagina = 19;

// Running sums of a totalling run. The total is taxable + VAT, unrounded.
struct OrderTotals
{
    Currency imponibile;
    Currency iva;
    Currency totale;
    double quantita = 0;
    qint32 numeroArticoli = 0;
};

// The sums of an order's lines as a totalling run forms them, exact: each line's stored total,
// total × VAT rate, quantity; the VAT is divided by 100 once, at the end.
struct SommeRighe
{
    Currency imponibile;
    Currency ivaPerCento;
    double quantita = 0;
    qint32 righe = 0;

    void aggiungi(const Line &line);
    void togli(const Line &line);
    OrderTotals totali() const;
};

enum class TotalMode
{
    Full,       // caltot: barcode look-up, every catalogue field, "CT"/"PZ" totals recomputed
    GridChange, // caltot2: stored totals kept, only tipoff, tipart, desgru, codgru refreshed
};

// Refreshes the order's lines from the catalogue, sums them and stores the rounded totals in the
// header when it exists; the windows are told after the commit. An order without lines gives
// nothing, and a header that holds totals gets zeros.
std::optional<OrderTotals> totalizza(Database &db, qint32 anno, qint32 numero, TotalMode mode);

// The sums the order's header totals were last stored from, while nothing was written since;
// otherwise read from the order's lines. What the writers of lines start from.
SommeRighe somme(Database &db, qint32 anno, qint32 numero);

// Writes the lines after the order's last line, in the caller's transaction, once the order's
// bound is checked (Refused, writing nothing, past righeMassime); the sums take each line, and
// perLine is told the index of each line written. Returns the number of the first line written.
qint32 accoda(Database &db, qint32 anno, qint32 numero, std::vector<Line> &lines, SommeRighe &totali,
              const std::function<void(size_t)> &perLine = {});

// The total a line is written with by every import and append (writeOrder, appendLines,
// unisciRighe): the editor's totalling rule (a "CT" or "PZ" line from its unit, quantity, pack and
// price; any other its own), so that a list shows the total the editor shows once it opens the
// order. A line rewritten keeps the total its writer gives (a quick entry's is this rule; a
// line put back as it went keeps what went).
Currency totaleDellaRiga(const Line &line);

// Stores the sums' totals in the order's header, each rounded to the cent, as a totalling run
// does (zeros for no line), and remembers the sums for the next writer. The totals; nothing when
// there is no line. In the caller's transaction.
std::optional<OrderTotals> registraTotali(Database &db, qint32 anno, qint32 numero, const SommeRighe &somme);

// The sums the order's header totals were last stored from, while nothing was written since;
// nothing otherwise. A write that leaves the totals as they were (the header's customer and site)
// remembers them again after it (ricorda).
std::optional<SommeRighe> ricordate(Database &db, qint32 anno, qint32 numero);
void ricorda(Database &db, qint32 anno, qint32 numero, const SommeRighe &somme);

// The order's totals as its header holds them (exact): remembered from the last write, or summed
// from its lines and stored when something else wrote since. Nothing when it has no line.
std::optional<OrderTotals> totaliOrdine(Database &db, qint32 anno, qint32 numero);

// What a window writes into an order's header: the customer, the site (by its code: the store
// writes its name) and the price list, and a new header's date.
struct Intestazione
{
    qint32 cliente = 0;
    QString dsccliente; // cut to 35 characters
    QString codlis;
    qint16 codsede = 0;
    QDate oggi;
};

// Writes or creates the header of the order with those values; nothing when the customer or the
// order's number is 0. A header that went to the distributor (testataBloccata) stays as it went.
void testata(Database &db, const OrderKey &ordine, const Intestazione &valori);

// Who deletes a line: quick entry's "ELIMINA" keeps the order's rule, the editor's grid (its Del)
// edits a sent order too, as it does the quantities and units.
enum class Eliminazione
{
    DaInviare,
    DallaGriglia,
};

// Deletes one line of the order; the header's totals lose the line's amounts and the windows are
// told after the commit. False when the line is not in the order; Refused, deleting nothing, when
// `DaInviare` and the order is no longer to send.
bool eliminaRiga(Database &db, qint32 anno, qint32 numero, qint32 bns, Eliminazione chi);

} // namespace orders
