#include "orders/dainviare.h"

#include "platform/db/database.h"

#include <QSqlQuery>

namespace orders {

QString righeDaInviare(const QString &join)
{
    // trim() as daInviare reads the state; a line never flagged (null) waits.
    return QStringLiteral(
               " FROM testa t CROSS JOIN movimenti m ON m.bannoc = t.anno AND m.bnumer = t.numero ") +
           join + QStringLiteral(" WHERE t.sel = 'X' AND trim(t.fl3ts) = 'I' AND coalesce(m.bflag3, 0) = 0 ");
}

QList<OrderKey> ordiniDaInviare(Database &db)
{
    QList<OrderKey> ordini;
    QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT t.anno, t.numero") + righeDaInviare() +
                          QStringLiteral("ORDER BY t.anno, t.numero"));
    while (q.next())
        ordini.append({q.value(0).toInt(), q.value(1).toInt()});
    return ordini;
}

} // namespace orders
