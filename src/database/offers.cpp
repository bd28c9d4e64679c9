#include "database/offers.h"

#include "platform/db/database.h"

#include <QTime>

namespace offers {

int controllo_art(Database &db, const QDate &today)
{
    // Dates are ISO texts: "before the start of today" is a text below today's "yyyy-MM-dd"
    // (a stored day alone, "yyyy-MM-dd", of today is not below it). An empty data2I keeps its offer.
    const QString startOfToday = today.toString(QStringLiteral("yyyy-MM-dd"));
    const QString dateZero = QStringLiteral("1899-12-30 00:00:00");
    QSqlQuery query =
        db.exec(QStringLiteral("UPDATE articolo SET fl1art = 0, przoff = 0, data1 = ?, data2 = ?, "
                               "data1I = ?, data2I = ?, tipoff = ?, numoff = 0 "
                               "WHERE numoff <> 0 AND trim(data2I) <> '' AND data2I < ?"),
                {dateZero, dateZero, dateZero, dateZero, QStringLiteral(" "), startOfToday});
    return query.numRowsAffected();
}

} // namespace offers
