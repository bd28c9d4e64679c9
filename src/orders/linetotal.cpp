/*
 * Computes line amounts and converts between a line's quantity and its pieces, where "CT"
 * multiplies by the packing and "PZ" counts single pieces. The functions keep no state.
 * destinazione builds on quantitaDaPezzi to find the line that can take a request.
 */
#include "orders/linetotal.h"

#include "platform/vb/vb.h"

namespace orders::totale {

Currency pezzi(double quantita, double imballo, Currency prezzo)
{
    return prezzo * (quantita * imballo);
}

Currency veloce(const QString &unita, double quantita, double imballo, Currency prezzo)
{
    return unita == QLatin1String("CT") ? prezzo * (quantita * imballo) : prezzo * quantita;
}

Currency cambioUnita(const QString &unita, double quantita, double imballo, Currency prezzo)
{
    // Any unit other than "PZ" is multiplied by the packing, whereas veloce does so for "CT"
    // alone.
    return unita == QLatin1String("PZ") ? prezzo.times(quantita, 2) : prezzo.times(quantita * imballo, 2);
}

Currency pezziAlCentesimo(double pezzi, Currency prezzo)
{
    return prezzo.times(pezzi, 2);
}

Currency pezziAlCosto(double pezzi, Currency costo)
{
    return costo * pezzi;
}

Currency ricalcolo(const QString &unita, double quantita, double imballo, Currency prezzo,
                   Currency memorizzato)
{
    // For 2 at a packing of 6 and a price of 1,50, "CT" gives 18,00 and "PZ" 3,00; another unit
    // keeps the stored amount.
    if (unita == QLatin1String("CT") || unita == QLatin1String("PZ"))
        return cambioUnita(unita, quantita, imballo, prezzo);
    return memorizzato;
}

} // namespace orders::totale

namespace orders {

double pezziRiga(double quantita, double imballo)
{
    return quantita * imballo;
}

double pezziCartoni(const QString &unita, double quantita, double imballo)
{
    return unita == QLatin1String("CT") ? quantita * imballo : quantita;
}

namespace {

const QLatin1String siglaCartoni("CT");
const QLatin1String siglaPezzi("PZ");

} // namespace

std::optional<double> pezziDellUnita(const QString &unita, double quantita, double imballo)
{
    const QString u = unita.trimmed();
    if (u == siglaPezzi)
        return quantita;
    // A packing of 0 or less gives no answer instead of 0 pieces.
    if (u == siglaCartoni && imballo > 0)
        return quantita * imballo;
    return std::nullopt;
}

std::optional<double> quantitaDaPezzi(double pezzi, const QString &unita, double imballo)
{
    const QString u = unita.trimmed();
    if (u == siglaPezzi)
        return pezzi;
    if (u != siglaCartoni || imballo <= 0)
        return std::nullopt;
    const double quanti = pezzi / imballo;
    // Only whole cartons count: at a packing of 12, 24 pieces give 2, while 30 give 2.5 and no
    // result.
    if (!vb::isWhole(quanti))
        return std::nullopt;
    return quanti;
}

Destinazione destinazione(const Chiesta &chiesta, size_t quante, const std::function<UnitaRiga(size_t)> &riga)
{
    const QString unita = chiesta.unita.trimmed();
    // A line with the same or a blank unit wins over an earlier one that would need converting, so
    // all lines are tried here first.
    for (size_t i = 0; i < quante; ++i)
        if (const QString sua = riga(i).unita.trimmed(); sua == unita || sua.isEmpty())
            return {i, std::nullopt, chiesta.unita};
    // Conversion needs the request's pieces; the result then carries the line's own unit and the
    // converted quantity.
    if (chiesta.pezzi)
        for (size_t i = 0; i < quante; ++i) {
            const UnitaRiga r = riga(i);
            if (const auto q = quantitaDaPezzi(*chiesta.pezzi, r.unita, r.imballo))
                return {i, q, r.unita};
        }
    return {};
}

} // namespace orders
