#pragma once

#include "platform/vb/currency.h"

#include <QString>

// Line totals (movimenti.totrig) on the exact currency type. The creators of lines do not agree on
// the rule, on purpose (what the shop's staff sees has always been so): each rule is one function.
namespace orders::totale {

// Pieces at the price: quantity × pack × price, to the cent's hundredth (4 decimals).
// Article list "Confermi ", terminal readings, another point of sale's order file.
Currency pezzi(double quantita, double imballo, Currency prezzo);

// Quick entry (Ord01, Ord01b) and a quantity typed in the editor's grid: a "CT" line pays its
// pieces (quantity × pack), any other unit its quantity; 4 decimals.
Currency veloce(const QString &unita, double quantita, double imballo, Currency prezzo);

// A unit chosen in the editor's grid: "PZ" pays the quantity, any other unit the pieces; rounded
// half-even to 2 decimals.
Currency cambioUnita(const QString &unita, double quantita, double imballo, Currency prezzo);

// Pieces already counted at the price, rounded half-even to the cent: the promotion's order, the
// spreadsheet readings and the order sheets.
Currency pezziAlCentesimo(double pezzi, Currency prezzo);

// A full totalling run (caltot): "CT" and "PZ" lines as for a chosen unit, rounded to 2 decimals;
// other units keep the stored total.
Currency ricalcolo(const QString &unita, double quantita, double imballo, Currency prezzo,
                   Currency memorizzato);

} // namespace orders::totale

namespace orders {

// The pieces of a line (movimenti.colli): its quantity times its pack, whatever the unit. Every
// writer of a quantity keeps the pieces in step by this rule.
double pezziRiga(double quantita, double imballo);
// The pieces of a line made from a quantity in its unit (a list, a workbook, an offer): a carton
// is its quantity times its pack, any other unit counts pieces already.
double pezziCartoni(const QString &unita, double quantita, double imballo);

} // namespace orders
