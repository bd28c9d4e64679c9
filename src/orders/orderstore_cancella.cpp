#include "orders/orderstore.h"

#include "database/ordinisql.h"
#include "orders/ordertotals.h"
#include "platform/db/database.h"

#include <QSqlQuery>
#include <QStringList>

// The deletions of orders and of lines.
namespace orders {

namespace {

const QString testeDellIntervallo = QStringLiteral("anno = ? AND numero >= ? AND numero <= ?");
const QString righeDellIntervallo = QStringLiteral("bannoc = ? AND bnumer >= ? AND bnumer <= ?");

// The one deletion of orders, in the caller's transaction: the lines, then the headers, then what
// points at them (the keys of the reading files and workbooks imported into them), then the note that tells
// the windows once the deletion commits (open lists drop the orders, an editor on one lets it go).
ConteggioOrdini cancella(Database &db, const IntervalloOrdini &i)
{
    const QVariantList intervallo{i.anno, i.dal, i.al};
    QSqlQuery numeri =
        db.exec(QStringLiteral("SELECT numero FROM testa WHERE ") + testeDellIntervallo +
                    QStringLiteral(" UNION SELECT bnumer FROM movimenti WHERE ") + righeDellIntervallo,
                intervallo + intervallo);
    QList<qint32> cancellati;
    while (numeri.next())
        cancellati << numeri.value(QStringLiteral("numero")).toInt();
    ConteggioOrdini c;
    c.righe = db.remove(QStringLiteral("movimenti"), righeDellIntervallo, intervallo);
    c.testate = db.remove(QStringLiteral("testa"), testeDellIntervallo, intervallo);
    db.remove(QStringLiteral("fogli_importati"), testeDellIntervallo, intervallo);
    for (const qint32 numero : std::as_const(cancellati))
        noteChange(db, OrderChange::Deleted, i.anno, numero);
    return c;
}

} // namespace

ConteggioOrdini contaIntervallo(Database &db, const IntervalloOrdini &i)
{
    const QVariantList intervallo{i.anno, i.dal, i.al};
    ConteggioOrdini c;
    c.testate =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM testa WHERE ") + testeDellIntervallo, intervallo)
            .toInt();
    c.righe =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM movimenti WHERE ") + righeDellIntervallo, intervallo)
            .toInt();
    return c;
}

namespace {

// The orders of the range still to send one of whose lines went: no deletion takes them, a line the
// distributor has stays with its order. Why, naming them, with what was not done; empty when none.
QString inviatiInParte(Database &db, const IntervalloOrdini &i, const QString &nonFatto)
{
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT t.numero FROM testa t WHERE t.anno = ? AND t.numero >= ? AND "
                               "t.numero <= ? AND %1 AND EXISTS (SELECT 1 FROM movimenti m WHERE "
                               "m.bannoc = t.anno AND m.bnumer = t.numero AND %2) ORDER BY t.numero")
                    .arg(ordinisql::ordineDaInviare(QStringLiteral("t")),
                         ordinisql::rigaInviata(QStringLiteral("m"))),
                {i.anno, i.dal, i.al});
    QStringList ordini;
    while (q.next())
        ordini << QStringLiteral("%1/%2").arg(q.value(QStringLiteral("numero")).toInt()).arg(i.anno);
    if (ordini.isEmpty())
        return {};
    const QString chi = ordini.size() == 1
                            ? QStringLiteral("L'ordine %1 è già stato inviato in parte").arg(ordini.front())
                            : QStringLiteral("Gli ordini %1 sono già stati inviati in parte")
                                  .arg(ordini.join(QStringLiteral(", ")));
    return QStringLiteral("%1: %2. Le righe non ancora inviate si eliminano una per una.").arg(chi, nonFatto);
}

// The same, refused (Refused, nothing deleted).
void rifiutaInviatiInParte(Database &db, const IntervalloOrdini &i, const QString &nonFatto)
{
    const QString motivo = inviatiInParte(db, i, nonFatto);
    if (!motivo.isEmpty())
        throw Refused(motivo.toStdString());
}

const QString nessunoEliminato = QStringLiteral("nessun ordine è stato eliminato");

bool haRighe(Database &db, qint32 anno, qint32 numero)
{
    return db
        .first(QStringLiteral("SELECT 1 FROM movimenti WHERE bannoc = ? AND bnumer = ? LIMIT 1"),
               {anno, numero})
        .has_value();
}

} // namespace

void eliminaOrdine(Database &db, qint32 anno, qint32 numero)
{
    Transaction tx(db);
    // Read in the deletion's transaction: an order a sending marked meanwhile stays.
    if (const QString motivo = rifiutoEliminazione(db, anno, numero); !motivo.isEmpty())
        throw Refused(motivo.toStdString());
    cancella(db, {anno, numero, numero});
    tx.commit();
}

QString rifiutoEliminazione(Database &db, qint32 anno, qint32 numero)
{
    const QString nonFatto = QStringLiteral("non è stato eliminato");
    if (const auto stato = statoOrdine(db, anno, numero); stato && !daInviare(*stato))
        return rifiuto(db, anno, numero, nonFatto).value_or(QString());
    return inviatiInParte(db, {anno, numero, numero}, nonFatto);
}

bool eliminaTestataVuota(Database &db, qint32 anno, qint32 numero)
{
    Transaction tx(db);
    if (haRighe(db, anno, numero))
        return false;
    const bool eliminata = cancella(db, {anno, numero, numero}).testate > 0;
    tx.commit();
    return eliminata;
}

ConteggioOrdini cancellaIntervallo(Database &db, const IntervalloOrdini &intervallo)
{
    // All or nothing: an interruption never leaves lines without header.
    Transaction tx(db);
    // Sent and cancelled orders go, as every order still to send none of whose lines went.
    rifiutaInviatiInParte(db, intervallo, nessunoEliminato);
    const ConteggioOrdini c = cancella(db, intervallo);
    tx.commit();
    return c;
}

QString rifiutoIntervallo(Database &db, const IntervalloOrdini &intervallo)
{
    return inviatiInParte(db, intervallo, nessunoEliminato);
}

int eliminaOrdiniVuoti(Database &db)
{
    Transaction tx(db);
    QSqlQuery vuoti = db.exec(QStringLiteral("SELECT anno, numero FROM testa t WHERE %1 AND NOT EXISTS "
                                             "(SELECT 1 FROM movimenti m WHERE m.bannoc = t.anno AND "
                                             "m.bnumer = t.numero) ORDER BY anno, numero")
                                  .arg(ordinisql::ordineDaInviare(QStringLiteral("t"))));
    QList<OrderKey> ordini;
    while (vuoti.next())
        ordini.append(
            {vuoti.value(QStringLiteral("anno")).toInt(), vuoti.value(QStringLiteral("numero")).toInt()});
    for (const OrderKey &o : std::as_const(ordini))
        cancella(db, {o.anno, o.numero, o.numero});
    tx.commit();
    return int(ordini.size());
}

bool eliminaRiga(Database &db, qint32 anno, qint32 numero, qint32 bns, Eliminazione chi)
{
    Transaction tx(db);
    const auto riga = importiRiga(db, anno, numero, bns);
    if (!riga) {
        tx.commit();
        return false;
    }
    const QString nonEliminata = QStringLiteral("la riga %1 non è stata eliminata").arg(bns);
    // A sending that marked the order meanwhile is seen here, as by the writers of lines.
    if (chi == Eliminazione::DaInviare)
        richiediDaInviare(db, anno, numero, nonEliminata);
    // A line that went stays as the distributor has it.
    if (const auto motivo = rigaInviata(db, anno, numero, bns, QStringLiteral("non è stata eliminata")))
        throw Refused(motivo->toStdString());
    SommeRighe s = somme(db, anno, numero);
    db.remove(QStringLiteral("movimenti"), QStringLiteral("bannoc = ? AND bnumer = ? AND bns = ?"),
              {anno, numero, bns});
    s.togli(*riga);
    registraTotali(db, anno, numero, s);
    chiudiSeInviato(db, anno, numero);
    noteChange(db, OrderChange::Lines, anno, numero, bns);
    tx.commit();
    return true;
}

} // namespace orders
