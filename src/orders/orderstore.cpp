#include "orders/orderstore.h"

#include "platform/db/database.h"
#include "platform/vb/dates.h"

namespace orders {

QString dateText(const QDate &date)
{
    // Dates are stored as ISO text; a missing date is the date zero.
    return vb::toDbText(date.isValid() ? QDateTime(date, QTime(0, 0)) : vb::dateZero());
}

qint32 nextNumber(Database &db, qint32 anno)
{
    const QVariant last = db.scalar(QStringLiteral("SELECT MAX(numero) FROM testa WHERE anno = ?"), {anno});
    return last.isNull() ? 1 : last.toInt() + 1;
}

qint16 nextLine(Database &db, qint32 anno, qint32 numero)
{
    const QVariant last = db.scalar(
        QStringLiteral("SELECT MAX(bns) FROM movimenti WHERE bannoc = ? AND bnumer = ?"), {anno, numero});
    return last.isNull() ? qint16(1) : qint16(last.toInt() + 1);
}

static bool headerExists(Database &db, qint32 anno, qint32 numero)
{
    return db.first(QStringLiteral("SELECT numero FROM testa WHERE anno = ? AND numero = ?"), {anno, numero})
        .has_value();
}

void insertHeader(Database &db, Header &header)
{
    // The number shown when the creator loaded is only a proposal: take the next free one when
    // it was taken in the meantime. The savepoint keeps look-up and insert together.
    Transaction tx(db);
    if (header.numero == 0 || headerExists(db, header.anno, header.numero))
        header.numero = nextNumber(db, header.anno);
    db.insert(QStringLiteral("testa"), {
                                           {QStringLiteral("anno"), header.anno},
                                           {QStringLiteral("numero"), header.numero},
                                           {QStringLiteral("dataor"), dateText(header.dataor)},
                                           {QStringLiteral("cliente"), header.cliente},
                                           {QStringLiteral("dsccliente"), header.dsccliente},
                                           {QStringLiteral("codsede"), header.codsede},
                                           {QStringLiteral("dscsede"), header.dscsede},
                                           {QStringLiteral("codlis"), header.codlis},
                                           {QStringLiteral("fl1ts"), header.fl1ts},
                                           {QStringLiteral("fl3ts"), header.fl3ts},
                                       });
    tx.commit();
}

void insertLine(Database &db, const Line &line)
{
    db.insert(QStringLiteral("movimenti"), {
                                               {QStringLiteral("bannoc"), line.bannoc},
                                               {QStringLiteral("bnumer"), line.bnumer},
                                               {QStringLiteral("bns"), line.bns},
                                               {QStringLiteral("bdator"), dateText(line.bdator)},
                                               {QStringLiteral("articoli"), line.articoli},
                                               {QStringLiteral("eanrig"), line.eanrig},
                                               {QStringLiteral("descrizione"), line.descrizione},
                                               {QStringLiteral("unitam"), line.unitam},
                                               {QStringLiteral("imballo"), line.imballo},
                                               {QStringLiteral("prezzo"), line.prezzo},
                                               {QStringLiteral("quantita"), line.quantita},
                                               {QStringLiteral("colli"), line.colli},
                                               {QStringLiteral("totrig"), line.totrig},
                                               {QStringLiteral("iva"), line.iva},
                                               {QStringLiteral("desgru"), line.desgru},
                                               {QStringLiteral("codgru"), line.codgru},
                                               {QStringLiteral("dessot"), line.dessot},
                                               {QStringLiteral("des50"), line.des50},
                                               {QStringLiteral("tipoff"), line.tipoff},
                                               {QStringLiteral("tipart"), line.tipart},
                                               {QStringLiteral("desfor"), line.desfor},
                                               {QStringLiteral("note"), line.note},
                                               {QStringLiteral("bflag1"), line.bflag1},
                                               {QStringLiteral("bflag2"), line.bflag2},
                                               {QStringLiteral("bflag3"), line.bflag3 ? 1 : 0},
                                               {QStringLiteral("sel"), line.sel},
                                           });
}

} // namespace orders
