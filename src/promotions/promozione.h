#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

namespace promozioni {

// The promotion in hand: the one the offers window picked (or the import read last) and the
// promotion lines window shows, with its sell-out dates as day numbers (0: not given).
struct Promozione
{
    qint32 anno = 0;
    qint32 numero = 0;
    qint32 inizio = 0;
    qint32 fine = 0;
    bool operator==(const Promozione &) const = default;
};

// Day numbers count whole days from 30/12/1899.
QDate giorno(qint32 numero);
qint32 numeroGiorno(const QDate &data);
// A day number as the system's short date, dd/mm/yyyy.
QString dataBreve(qint32 numero);
// A day number as a date field of the database ("YYYY-MM-DD 00:00:00").
QString dataDb(qint32 numero);

} // namespace promozioni
