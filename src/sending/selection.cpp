#include "sending/selection.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"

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

    // An order whose other lines wait after a sending brings only the lines not sent yet.
    // The few chosen headers lead the join; the lines are found through their key. One prepared
    // statement read column by column: the file of thousands of lines is built in a blink.
    Statement q(
        db, QStringLiteral("SELECT t.anno, t.numero, m.bns, t.codsede, m.articoli, m.eanrig, m.descrizione, "
                           "m.unitam, m.imballo, m.prezzo, m.quantita, m.totrig, m.iva, m.tipoff, m.tipart, "
                           "m.codgru, m.desgru, m.dessot, m.note, a.codart, a.desa50, a.tipoff, a.tipart, "
                           "a.data1, a.data2 "
                           "FROM testa t CROSS JOIN movimenti m ON t.anno = m.bannoc AND t.numero = m.bnumer "
                           "LEFT JOIN articolo a ON a.codart = m.articoli "
                           "WHERE t.fl3ts = 'I' AND t.sel = 'X' AND NOT (coalesce(m.bflag3, 0) = 1 AND "
                           "EXISTS (SELECT 1 FROM movimenti w WHERE w.bannoc = m.bannoc AND "
                           "w.bnumer = m.bnumer AND w.sel = '") +
                QString(rigaInAttesa) + QStringLiteral("' AND coalesce(w.bflag3, 0) = 0)) ORDER BY ") +
                orderBy(order) + QStringLiteral(", m.bannoc, m.bnumer, m.bns"));
    // Whole numbers and numbers as the generic query layer converts them.
    const auto whole = [&q](int c) { return q.isNull(c) ? 0 : q.value(c).toInt(); };
    const auto number = [&q](int c) { return q.isNull(c) ? 0.0 : q.value(c).toDouble(); };
    while (q.step()) {
        SelectedLine l;
        l.key = {whole(0), whole(1), whole(2)};
        l.codsede = static_cast<qint16>(whole(3));
        l.articoli = whole(4);
        l.eanrig = q.value(5);
        l.descrizione = q.value(6);
        l.unitam = q.value(7);
        l.imballo = number(8);
        l.prezzo = number(9);
        l.quantita = number(10);
        l.totrig = number(11);
        l.iva = q.value(12);
        l.tipoff = q.value(13);
        l.tipart = q.value(14);
        l.codgru = q.value(15);
        l.desgru = q.value(16);
        l.dessot = q.value(17);
        l.note = q.value(18);
        l.articoloTrovato = !q.isNull(19);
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
