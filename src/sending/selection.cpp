#include "sending/selection.h"

#include "platform/db/database.h"

#include <QSqlQuery>

namespace sending {

namespace {

QString orderBy(LineOrder order)
{
    // Rows equal on the named keys keep the order in which they were entered.
    switch (order) {
    case LineOrder::TypeGroup:
        return QStringLiteral("m.tipart, m.codgru");
    case LineOrder::Group:
        return QStringLiteral("m.codgru");
    case LineOrder::GroupSubgroupDescription:
        return QStringLiteral("m.codgru, m.dessot, m.descrizione");
    case LineOrder::TypeGroupName:
        return QStringLiteral("m.tipart, m.desgru");
    }
    return {};
}

} // namespace

Selection chosenOrders(Database &db, LineOrder order)
{
    Selection s;
    QSqlQuery h = db.exec(QStringLiteral("SELECT anno, numero FROM testa WHERE fl3ts = 'I' AND sel = 'X' "
                                         "ORDER BY anno, numero"));
    while (h.next())
        s.orders.append({h.value(0).toInt(), h.value(1).toInt()});

    // The few chosen headers lead the join; the lines are found through their key.
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT t.anno, t.numero, m.bns, t.codsede, m.articoli, m.eanrig, m.descrizione, "
                       "m.unitam, m.imballo, m.prezzo, m.quantita, m.totrig, m.iva, m.tipoff, m.tipart, "
                       "m.codgru, m.desgru, m.dessot, m.note, a.codart, a.desa50, a.tipoff, a.tipart, "
                       "a.data1, a.data2 "
                       "FROM testa t CROSS JOIN movimenti m ON t.anno = m.bannoc AND t.numero = m.bnumer "
                       "LEFT JOIN articolo a ON a.codart = m.articoli "
                       "WHERE t.fl3ts = 'I' AND t.sel = 'X' ORDER BY ") +
        orderBy(order) + QStringLiteral(", m.bannoc, m.bnumer, m.bns"));
    while (q.next()) {
        SelectedLine l;
        l.key = {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()};
        l.codsede = static_cast<qint16>(q.value(3).toInt());
        l.articoli = q.value(4).toInt();
        l.eanrig = q.value(5);
        l.descrizione = q.value(6);
        l.unitam = q.value(7);
        l.imballo = q.value(8).toDouble();
        l.prezzo = q.value(9).toDouble();
        l.quantita = q.value(10).toDouble();
        l.totrig = q.value(11).toDouble();
        l.iva = q.value(12);
        l.tipoff = q.value(13);
        l.tipart = q.value(14);
        l.codgru = q.value(15);
        l.desgru = q.value(16);
        l.dessot = q.value(17);
        l.note = q.value(18);
        l.articoloTrovato = !q.value(19).isNull();
        l.desa50 = q.value(20);
        l.tipoffArticolo = q.value(21);
        l.tipartArticolo = q.value(22);
        l.data1 = q.value(23);
        l.data2 = q.value(24);
        s.lines.append(l);
    }
    return s;
}

} // namespace sending
