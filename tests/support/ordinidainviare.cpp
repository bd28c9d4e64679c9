/*
 * Lists the orders to send, once each however many of their lines match.
 */
#include "support/ordinidainviare.h"

#include "orders/dainviare.h"
#include "platform/db/database.h"

#include <QSqlQuery>

namespace orders {

QList<OrderKey> ordiniDaInviare(Database &db)
{
    QList<OrderKey> ordini;
    // righeDaInviare() has to bring the alias t and its own spacing at both ends.
    QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT t.anno, t.numero") + righeDaInviare() +
                          QStringLiteral("ORDER BY t.anno, t.numero"));
    while (q.next())
        ordini.append({q.value(0).toInt(), q.value(1).toInt()});
    return ordini;
}

} // namespace orders
