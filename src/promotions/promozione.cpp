/*
 * Converts dates to day numbers and back, and formats day numbers as text.
 */
#include "promotions/promozione.h"

#include "platform/vb/dates.h"

namespace promozioni {

namespace {
const QDate zero(1899, 12, 30);
}

QDate giorno(qint32 numero)
{
    return zero.addDays(numero);
}

qint32 numeroGiorno(const QDate &data)
{
    // Day 0 stands for 30/12/1899 as well as for no date.
    return data.isValid() ? qint32(zero.daysTo(data)) : 0;
}

QString dataBreve(qint32 numero)
{
    return giorno(numero).toString(QStringLiteral("dd/MM/yyyy"));
}

QString dataDb(qint32 numero)
{
    return vb::toDbText(giorno(numero));
}

} // namespace promozioni
