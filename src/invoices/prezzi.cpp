/*
 * Works out sale prices, percentages and totals in functions that keep no state. Amounts are held
 * as Currency with 4 decimals and rounded to 2 at set steps, so moving a rounding can change the
 * last cent. A zero price stands for a missing one and is tested before it is used as a divisor.
 */
#include "invoices/prezzi.h"

#include "platform/vb/vb.h"

namespace invoices {

double leggiNumero(const QString &text)
{
    QString cifre;
    bool separatore = false;
    bool inizio = true;
    for (QChar c : text) {
        if (c == QLatin1Char(' '))
            continue;
        if (inizio && (c == QLatin1Char('-') || c == QLatin1Char('+'))) {
            cifre += c;
            inizio = false;
            continue;
        }
        inizio = false;
        if (c.isDigit() && c.unicode() < 128) {
            cifre += c;
        } else if ((c == QLatin1Char(',') || c == QLatin1Char('.')) && !separatore) {
            separatore = true;
            cifre += QLatin1Char('.');
        } else {
            break;
        }
    }
    bool ok = false;
    // "12,5 kg" arrives here as 12.5, while an empty text or a lone sign fails the conversion and
    // gives 0.
    const double v = cifre.toDouble(&ok);
    return ok ? v : 0;
}

Currency prezzoPubblico(Currency costo, int iva, double margine)
{
    // With cost 7, margin 30 and VAT 22: 7 / 0.7 = 10, VAT 2.20, price 12.20.
    const Currency netto = Currency::fromDouble(costo.toDouble() / (1 - margine / 100));
    const Currency imposta = netto * (iva / 100.0);
    return (netto + imposta).roundTo(2);
}

double variazione(Currency costo, Currency precedente)
{
    if (precedente == Currency())
        return 100;
    if (costo == precedente)
        return 0;
    return vb::roundHalfEven((costo - precedente).toDouble() / precedente.toDouble() * 100, 2);
}

Currency ricalcolo(Currency costo, int iva, double markup)
{
    const Currency base = (iva == 0 || iva >= 50) ? costo : (costo + costo * (iva / 100.0)).roundTo(2);
    return (base + base * (markup / 100)).roundTo(2);
}

Totali totali(const std::vector<RigaTotali> &righe)
{
    Totali t;
    for (const RigaTotali &r : righe) {
        // Also pushed for a line without a quantity, so that margini keeps the same positions as
        // righe.
        double margine = 0;
        Currency costo;
        if (r.haQuantita) {
            costo = r.costo.times(r.quantita, 2);
            t.quantita += r.quantita;
            if (r.iva < 50) {
                t.imposta += costo.times(r.iva / 100.0, 2);
                // An offer price other than zero replaces the normal price.
                const Currency prezzo = r.prezzoOfferta == Currency() ? r.prezzo : r.prezzoOfferta;
                const Currency vendita = prezzo.times(r.quantita, 2);
                // The price includes VAT, which is taken out here: 12.20 at 22 becomes 10.00.
                const Currency netto =
                    Currency::fromDouble(vb::roundHalfEven(vendita.toDouble() / (1 + r.iva / 100.0), 2));
                t.venditaNetta += netto;
                if (netto != Currency())
                    margine = vb::roundHalfEven((netto - costo).toDouble() / netto.toDouble() * 100, 2);
            }
        }
        t.costo += costo;
        t.margini.push_back(margine);
    }
    if (t.venditaNetta != Currency()) {
        t.haMargine = true;
        t.margine =
            vb::roundHalfEven((t.venditaNetta - t.costo).toDouble() / t.venditaNetta.toDouble() * 100, 2);
    }
    return t;
}

} // namespace invoices
