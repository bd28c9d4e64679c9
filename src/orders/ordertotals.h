#pragma once

#include "core/currentorder.h"
#include "platform/vb/currency.h"

#include <optional>

class Database;
class Session;

// What every writer of order lines uses of an order besides its lines: the header and the totals
// stored in it.
namespace orders {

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

enum class TotalMode
{
    Full,       // caltot: barcode look-up, every catalogue field, "CT"/"PZ" totals recomputed
    GridChange, // caltot2: stored totals kept, only tipoff, tipart, desgru, codgru refreshed
};

// Refreshes the order's lines from the catalogue, sums them and stores the rounded totals in the
// header when it exists. Nothing when the order has no line: the header keeps its totals.
std::optional<OrderTotals> totalizza(Database &db, qint32 anno, qint32 numero, TotalMode mode);

// The two routines on the session's current order (an order's own: totalizza).
std::optional<OrderTotals> caltot(Session &session);
std::optional<OrderTotals> caltot2(Session &session);

// Writes or creates the header of the order from the session's customer, site and price list;
// nothing when codice_cliente or the order's number is 0.
void testata(Session &session, const OrderKey &ordine);
// The same for the session's current order.
void testata(Session &session);

// Deletes one line of the order (the editor's Del, quick entry's "ELIMINA"). False when the line
// is not in the order.
bool eliminaRiga(Database &db, qint32 anno, qint32 numero, qint32 bns);

} // namespace orders
