#include "sending/marking.h"

#include "platform/db/database.h"
#include "sending/orderfile.h"

#include <QSqlQuery>

namespace sending {

SentOrders SentOrders::from(const Selection &selection, const QSet<LineKey> &leftOut)
{
    return {selection.orders, leftOut};
}

namespace {

// Marks inside the caller's transaction; flagLines also puts "X" in the lines' sel for the copy.
qint32 mark(Database &db, const SentOrders &sent, bool flagLines)
{
    qint32 last = 0;
    for (const OrderKey &o : sent.orders) {
        QList<qint32> righe;
        int total = 0;
        QSqlQuery q = db.exec(QStringLiteral("SELECT bns FROM movimenti WHERE bannoc = ? AND bnumer = ?"),
                              {o.anno, o.numero});
        while (q.next()) {
            ++total;
            const qint32 bns = q.value(0).toInt();
            if (!sent.leftOut.contains({o.anno, o.numero, bns}))
                righe << bns;
        }
        // An order whose every line was left out went nowhere: it stays to send.
        if (righe.isEmpty() && total > 0)
            continue;
        db.exec(QStringLiteral("UPDATE testa SET fl3ts = 'T', sel = ' ' WHERE anno = ? AND numero = ?"),
                {o.anno, o.numero});
        const QString set = flagLines ? QStringLiteral("UPDATE movimenti SET bflag3 = 1, sel = 'X' ")
                                      : QStringLiteral("UPDATE movimenti SET bflag3 = 1 ");
        for (qint32 bns : std::as_const(righe))
            db.exec(set + QStringLiteral("WHERE bannoc = ? AND bnumer = ? AND bns = ?"),
                    {o.anno, o.numero, bns});
        last = o.numero;
    }
    return last;
}

} // namespace

qint32 segnoTrasmessi(Database &db, const SentOrders &sent)
{
    Transaction tx(db);
    const qint32 last = mark(db, sent, false);
    tx.commit();
    return last;
}

qint32 segnoTrasmessiPosta(Database &db, const SentOrders &sent, XxxCopy &copy)
{
    Transaction tx(db);
    const qint32 last = mark(db, sent, true);

    QSet<qint32> anni;
    for (const OrderKey &o : sent.orders)
        anni.insert(o.anno);
    RecordContext context;
    context.oggi = copy.oggi;
    context.codiceFile = copy.codiceFile;
    context.numeroOrdine = last;
    QStringList records;
    QList<LineKey> written;
    for (qint32 anno : std::as_const(anni)) {
        QSqlQuery q =
            db.exec(QStringLiteral(
                        "SELECT bannoc, bnumer, bns, articoli, eanrig, descrizione, unitam, imballo, prezzo, "
                        "quantita, iva FROM movimenti WHERE bannoc = ? AND sel = 'X' "
                        "ORDER BY codgru, dessot, descrizione, bnumer, bns"),
                    {anno});
        while (q.next()) {
            SelectedLine l;
            l.key = {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()};
            l.articoli = q.value(3).toInt();
            l.eanrig = q.value(4);
            l.descrizione = q.value(5);
            l.unitam = q.value(6);
            l.imballo = q.value(7).toDouble();
            l.prezzo = q.value(8).toDouble();
            l.quantita = q.value(9).toDouble();
            l.iva = q.value(10);
            records << orderRecord(OrderFileKind::Xxx, context, l);
            written << l.key;
        }
    }
    copy.written = writeRecordFile(copy.localPath, records, &copy.error);
    if (copy.written) {
        for (const LineKey &k : std::as_const(written))
            db.exec(QStringLiteral("UPDATE movimenti SET bflag3 = 1, sel = '' "
                                   "WHERE bannoc = ? AND bnumer = ? AND bns = ?"),
                    {k.anno, k.numero, k.bns});
    }
    tx.commit();
    return last;
}

} // namespace sending
