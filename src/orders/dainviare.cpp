#include "orders/dainviare.h"

#include "database/ordinisql.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"

#include <QSqlQuery>

namespace orders {

QString righeDaInviare(const QString &join)
{
    // The store's own spelling of an order and a line still to send.
    return QStringLiteral(
               " FROM testa t CROSS JOIN movimenti m ON m.bannoc = t.anno AND m.bnumer = t.numero ") +
           join +
           QStringLiteral(" WHERE t.sel = 'X' AND %1 AND %2 ")
               .arg(ordinisql::ordineDaInviare(QStringLiteral("t")),
                    ordinisql::rigaDaInviare(QStringLiteral("m")));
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
