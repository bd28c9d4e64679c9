#pragma once

#include "platform/vb/currency.h"

#include <QString>
#include <vector>

// The price arithmetic of the supplier invoices: sale price from cost and margin, the change of
// cost in percent, the markup recompute and the invoice totals with the line margins.
namespace invoices {

// The number a user typed, the Italian way or not: blanks are skipped, "," or "." is the decimal
// separator ("12,5" and "12.5" are 12.5), reading stops at the first other character; 0 when the
// text does not start with a number.
double leggiNumero(const QString &text);

// Sale price with VAT at a margin of r percent of the price before VAT: cost / (1 - r/100) held
// with 4 decimals, plus its VAT held with 4 decimals, rounded to 2 decimals (halves to even).
Currency prezzoPubblico(Currency costo, int iva, double margine = 30);

// The change from the previous cost to the cost in percent: 100 when there was none, 0 when equal
// (at 4 decimals), else rounded to 2 decimals.
double variazione(Currency costo, Currency precedente);

// The recompute with a markup m: on the cost (VAT code 0 or 50 and above) or on the cost with VAT
// rounded to 2 decimals, plus m percent, rounded to 2 decimals.
Currency ricalcolo(Currency costo, int iva, double markup);

// One line as the totals read it.
struct RigaTotali
{
    bool haQuantita = true;
    double quantita = 0;
    Currency costo;
    int iva = 0; // the VAT code: 50 and above carries no VAT
    Currency prezzo;
    Currency prezzoOfferta;
};

struct Totali
{
    Currency costo, imposta, venditaNetta;
    double quantita = 0;
    std::vector<double> margini; // per line, in percent of the net sale value
    double margine = 0;          // overall
    bool haMargine = false;

    Currency totale() const { return costo + imposta; }
};

Totali totali(const std::vector<RigaTotali> &righe);

} // namespace invoices
