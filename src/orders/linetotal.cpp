#include "orders/linetotal.h"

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
    return unita == QLatin1String("PZ") ? prezzo.times(quantita, 2) : prezzo.times(quantita * imballo, 2);
}

Currency pezziAlCentesimo(double pezzi, Currency prezzo)
{
    return prezzo.times(pezzi, 2);
}

Currency ricalcolo(const QString &unita, double quantita, double imballo, Currency prezzo,
                   Currency memorizzato)
{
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

} // namespace orders
