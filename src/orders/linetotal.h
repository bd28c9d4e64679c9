#pragma once

#include "platform/vb/currency.h"

#include <cstddef>
#include <functional>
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

// Pieces already counted at the price, rounded half-even to the cent: the spreadsheet readings and
// the order sheets.
Currency pezziAlCentesimo(double pezzi, Currency prezzo);

// Pieces already counted at the promotion's cost as offered, not rounded (4 decimals): the
// promotion's order. A line of a unit other than "CT" and "PZ" keeps it (ricalcolo); those two
// take the rounded price's total.
Currency pezziAlCosto(double pezzi, Currency costo);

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

// The one merge rule of every road that adds to an order's lines (a workbook's rows, a terminal's
// readings): what is asked keeps its unit. What a row or reading asks of its article: a quantity
// in a unit, and the pieces it counts where a pack says them (pezziDellUnita; a layout that counts
// pieces gives them itself).
struct Chiesta
{
    QString unita;
    double quantita = 0;
    std::optional<double> pezzi;
};
// A line of the article that may take it: its unit and pack.
struct UnitaRiga
{
    const QString &unita;
    double imballo = 0;
};
// Where it goes among the article's lines (`riga(i)` for i below `quante`, in the order's line
// order): the first line of the unit asked in, or of none (a line that names no unit says no
// other), as asked; else the first whose unit takes its pieces whole, `convertita` in that unit
// (2 cartons of 8 into a line of pieces as 16; 16 pieces into a line of cartons of 8 as 2, 12 into
// none). Nothing: it makes a line of its own unit.
struct Destinazione
{
    std::optional<size_t> riga;
    std::optional<double> convertita;
    // The unit the line counts what it takes in: its own, or the one asked where it names none.
    QString unita;
};
Destinazione destinazione(const Chiesta &chiesta, size_t quante,
                          const std::function<UnitaRiga(size_t)> &riga);

} // namespace orders
