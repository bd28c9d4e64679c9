/*
 * Turns the lines of a promotion that have a quantity into a customer order. creo_off fills a
 * draft with header and lines, has the order store write it, and clears the quantities in the same
 * transaction; the caller gets year, number and line count, or nothing when no line qualifies.
 */
#include "promotions/creooff.h"

#include "orders/linetotal.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "platform/vb/vb.h"

namespace promozioni {

QString tipoOrdine(const QString &tipo)
{
    return orders::tipoOrdine(tipo);
}

std::optional<OrdineCreato> creo_off(Database &db, const Promozione &p, const ClienteOrdine &cliente,
                                     const QDate &oggi)
{
    orders::OrderDraft draft;
    orders::Header &h = draft.header;
    h.anno = oggi.year();
    h.dataor = oggi;
    h.dsccliente = vb::fixed(cliente.nome, 35);
    h.cliente = cliente.codice;
    h.codlis = vb::fixed(cliente.listino, 2);
    h.codsede = 0;
    h.fl3ts = QStringLiteral("I");

    // A NULL sel fails "sel > 0", so lines without a quantity drop out. EXISTS only tests for the
    // article and, unlike a join, cannot repeat a line. The order's lines follow bns.
    QSqlQuery q = db.exec(QStringLiteral("SELECT m.articoli, m.imballo, m.sel, m.iva, m.costof, m.unitam, "
                                         "m.eanrig, m.descrizione, m.desgru, m.bflag1 FROM locmo m "
                                         "WHERE m.bnumer = ? AND m.bannoc = ? AND m.sel > 0 "
                                         "AND EXISTS (SELECT 1 FROM articolo a WHERE a.codart = "
                                         "CAST(m.articoli AS INTEGER)) ORDER BY m.bnumer, m.bns"),
                          {p.numero, p.anno});
    while (q.next()) {
        orders::Line l;
        l.bdator = oggi;
        // The code is held as text and read as a number, so "000123" becomes 123, matching the
        // CAST in the query.
        l.articoli = vb::cLng(vb::val(q.value(0).toString()));
        l.imballo = q.value(1).toDouble();
        l.quantita = q.value(2).toDouble();
        l.iva = vb::cLng(vb::val(q.value(3).toString()));
        // Kept unrounded beside prezzo: a cost of 1.234 gives a price of 1.23, while the total
        // below starts from 1.234.
        const Currency costo = Currency::fromDouble(q.value(4).toDouble());
        l.prezzo = costo.roundTo(2);
        l.unitam = q.value(5).toString();
        l.eanrig = q.value(6).toString();
        // Must precede totrig, which is worked out from colli.
        l.colli = orders::pezziCartoni(l.unitam, l.quantita, l.imballo);
        l.descrizione = vb::left(q.value(7).toString(), 35);
        // The cost as offered: the store's rule keeps it on a line of a unit other than "CT" and
        // "PZ", and gives those two the rounded price's total, as the editor's totalling does.
        l.totrig = orders::totale::pezziAlCosto(l.colli, costo);
        l.desgru = vb::left(q.value(8).toString(), 20);
        l.bflag1 = q.value(9).toDouble();
        draft.lines.push_back(std::move(l));
    }
    // Leaves before the transaction, so an empty selection writes nothing.
    if (draft.lines.empty())
        return std::nullopt;

    const QString tipo =
        db.scalar(QStringLiteral("SELECT tipo FROM locte WHERE numero = ? AND anno = ?"), {p.numero, p.anno})
            .toString();
    h.ordine_tipo = vb::left(tipoOrdine(tipo), 15);
    // Kept by its number: its lines go on its own form, whatever other promotion lists them.
    h.promozione = {p.anno, p.numero};
    h.data1 = dataBreve(p.inizio);
    h.data2 = dataBreve(p.fine);
    Transaction tx(db);
    const qint32 numero = orders::writeOrder(db, draft);
    // Committed together with the order, so a second run does not find the same quantities and
    // order them again.
    db.exec(QStringLiteral("UPDATE locmo SET sel = NULL WHERE bnumer = ? AND bannoc = ? AND sel > 0"),
            {p.numero, p.anno});
    tx.commit();
    return OrdineCreato{h.anno, numero, int(draft.lines.size())};
}

} // namespace promozioni
