#pragma once

#include "platform/vb/currency.h"

#include <optional>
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

// The pieces a quantity of a unit counts where a pack says them: a carton its pack, a piece one.
// Nothing for a carton without a pack, or any other unit (a blister, a form, a pallet): no pack
// says what it holds.
std::optional<double> pezziDellUnita(const QString &unita, double quantita, double imballo);
// Those pieces as a quantity of `unita`: cartons of `imballo` when they fill whole ones, pieces as
// they are. Nothing when they make no whole quantity of it.
std::optional<double> quantitaDaPezzi(double pezzi, const QString &unita, double imballo);
// A quantity asked in `da` (cartons of `imballoDa` pieces) as a quantity of a line in `a` (of
// `imballoA`): as asked in the same unit; else the same pieces, when they make a whole quantity
// of `a` (2 cartons of 8 are 16 pieces; 16 pieces are 2 cartons of 8, 12 are none). Nothing when
// they do not: what was asked then goes as a line of its own unit.
std::optional<double> quantitaInUnita(const QString &da, double quantita, double imballoDa, const QString &a,
                                      double imballoA);

} // namespace orders
