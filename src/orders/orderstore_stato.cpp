#include "orders/orderstore.h"

#include "database/ordinisql.h"
#include "platform/db/database.h"

// The header's site, the sending mark, an order's state and its lines' sent flags: a flagged line
// went to the distributor, whoever writes the flag.
namespace orders {

namespace {

const QString suOrdine = QStringLiteral("anno = ? AND numero = ?");
const QString righeOrdine = QStringLiteral("bannoc = ? AND bnumer = ?");

int righeInAttesa(Database &db, qint32 anno, qint32 numero)
{
    return db
        .scalar(QStringLiteral("SELECT count(*) FROM movimenti WHERE bannoc = ? AND bnumer = ? AND ") +
                    ordinisql::rigaDaInviare(),
                {anno, numero})
        .toInt();
}

} // namespace

bool scriviSede(Database &db, qint32 anno, qint32 numero, qint16 codsede, const QString &dscsede)
{
    Transaction tx(db);
    // Read in the write's transaction: a sending that marked the order meanwhile is seen here.
    if (const auto motivo = testataBloccata(db, anno, numero, QStringLiteral("la sede non è stata cambiata")))
        throw Refused(motivo->toStdString());
    const bool scritta =
        db.update(QStringLiteral("testa"),
                  {{QStringLiteral("dscsede"), dscsede}, {QStringLiteral("codsede"), codsede}}, suOrdine,
                  {anno, numero}) > 0;
    if (scritta)
        noteChange(db, OrderChange::Written, anno, numero);
    tx.commit();
    return scritta;
}

std::optional<QString> cambiaSelezione(Database &db, qint32 anno, qint32 numero)
{
    Transaction tx(db);
    const auto row = db.first(QStringLiteral("SELECT sel, fl3ts FROM testa WHERE anno = ? AND numero = ?"),
                              {anno, numero});
    if (!row || !daInviare(row->value(1).toString()))
        return std::nullopt;
    // Removing the mark writes an empty text, as the sending windows expect.
    const QString mark =
        row->value(0).toString() == QLatin1String("X") ? QString(QLatin1String("")) : QStringLiteral("X");
    db.update(QStringLiteral("testa"), {{QStringLiteral("sel"), mark}}, suOrdine, {anno, numero});
    noteChange(db, OrderChange::Written, anno, numero);
    tx.commit();
    return mark;
}

bool riattiva(Database &db, qint32 anno, qint32 numero)
{
    Transaction tx(db);
    const auto stato = statoOrdine(db, anno, numero);
    if (!stato)
        return false;
    const QString s = stato->trimmed();
    if (s != QLatin1String("T") && s != QLatin1String("A")) {
        // An order still to send goes as it is: its lines that went never go again.
        const QString ordine = QStringLiteral("L'ordine %1/%2").arg(numero).arg(anno);
        if (!daInviare(s))
            throw Refused(QStringLiteral("%1 non è né trasmesso né annullato: non è stato riattivato.")
                              .arg(ordine)
                              .toStdString());
        if (inviatoInParte(db, anno, numero))
            throw Refused(QStringLiteral("%1 è trasmesso in parte: non è stato riattivato. Le righe già "
                                         "inviate non partono di nuovo, le altre partono con il prossimo "
                                         "invio.")
                              .arg(ordine)
                              .toStdString());
        throw Refused(
            QStringLiteral("%1 è già da trasmettere: non è stato riattivato.").arg(ordine).toStdString());
    }
    db.update(QStringLiteral("testa"), {{QStringLiteral("fl3ts"), QStringLiteral("I")}}, suOrdine,
              {anno, numero});
    // Its lines go again with it: a line left flagged as sent would never go, and would stop the
    // order at the sending.
    db.update(QStringLiteral("movimenti"), {{QStringLiteral("bflag3"), 0}}, righeOrdine, {anno, numero});
    noteChange(db, OrderChange::Written, anno, numero);
    noteChange(db, OrderChange::Lines, anno, numero);
    tx.commit();
    return true;
}

EsitoInvio registraInvio(Database &db, qint32 anno, qint32 numero, const QList<qint32> &andate, bool perCopia,
                         const QString &segnoAttesa)
{
    db.requireTransaction("registraInvio");
    EsitoInvio esito;
    if (!andate.isEmpty()) {
        QVariantMap valori{{QStringLiteral("bflag3"), 1}};
        if (perCopia)
            valori.insert(QStringLiteral("sel"), QStringLiteral("X"));
        for (const qint32 bns : andate)
            esito.andate +=
                db.update(QStringLiteral("movimenti"), valori,
                          QStringLiteral("bannoc = ? AND bnumer = ? AND bns = ?"), {anno, numero, bns});
        // Told once the sending commits: an editor on the order reloads it.
        noteChange(db, OrderChange::Written, anno, numero);
        // The lines that stay behind are told apart.
        esito.inAttesa =
            db.update(QStringLiteral("movimenti"), {{QStringLiteral("sel"), segnoAttesa}},
                      righeOrdine + QStringLiteral(" AND ") + ordinisql::rigaDaInviare(), {anno, numero});
    } else {
        esito.inAttesa = righeInAttesa(db, anno, numero);
    }
    esito.inviato = esito.inAttesa == 0 && chiudiSeInviato(db, anno, numero);
    return esito;
}

bool chiudiSeInviato(Database &db, qint32 anno, qint32 numero)
{
    db.requireTransaction("chiudiSeInviato");
    if (!daInviare(db, anno, numero))
        return false;
    const auto righe =
        db.first(QStringLiteral("SELECT count(*), count(CASE WHEN %1 THEN 1 END) FROM movimenti "
                                "WHERE bannoc = ? AND bnumer = ?")
                     .arg(ordinisql::rigaDaInviare()),
                 {anno, numero});
    // An order without lines has sent nothing; one whose lines all went waits for nothing.
    if (!righe || righe->value(0).toInt() == 0 || righe->value(1).toInt() > 0)
        return false;
    db.update(QStringLiteral("testa"),
              {{QStringLiteral("fl3ts"), QStringLiteral("T")}, {QStringLiteral("sel"), QStringLiteral(" ")}},
              suOrdine, {anno, numero});
    noteChange(db, OrderChange::Written, anno, numero);
    return true;
}

void segnaCopiata(Database &db, qint32 anno, qint32 numero, qint32 bns)
{
    db.requireTransaction("segnaCopiata");
    // The line went with its sending, flagged then; the copy takes only its mark away.
    db.update(QStringLiteral("movimenti"), {{QStringLiteral("sel"), QString(QLatin1String(""))}},
              QStringLiteral("bannoc = ? AND bnumer = ? AND bns = ?"), {anno, numero, bns});
}

SistemaOrdini sistemaOrdini(Database &db)
{
    Transaction tx(db);
    SistemaOrdini esito;
    const QString diOrdini = QStringLiteral(
        " FROM movimenti m WHERE %1 AND EXISTS (SELECT 1 FROM testa t WHERE t.anno = m.bannoc AND "
        "t.numero = m.bnumer AND %2)");
    const auto lasciati =
        db.first(QStringLiteral("SELECT count(DISTINCT m.bannoc || '/' || m.bnumer), count(*)") +
                 diOrdini.arg(ordinisql::rigaDaInviare(QStringLiteral("m")),
                              ordinisql::ordineDaInviare(QStringLiteral("t"))));
    if (lasciati) {
        esito.ordiniLasciati = lasciati->value(0).toInt();
        esito.righeLasciate = lasciati->value(1).toInt();
    }
    // One statement: every line of an order no longer to send (or without a header), or none.
    esito.righeSegnate =
        db.exec(QStringLiteral("UPDATE movimenti AS m SET bflag3 = 1 WHERE %1 AND NOT EXISTS (SELECT 1 FROM "
                               "testa t WHERE t.anno = m.bannoc AND t.numero = m.bnumer AND %2)")
                    .arg(ordinisql::rigaDaInviare(QStringLiteral("m")),
                         ordinisql::ordineDaInviare(QStringLiteral("t"))))
            .numRowsAffected();
    // Told once the marking commits, once for every order: not order by order.
    if (esito.righeSegnate > 0)
        noteChange(db, OrderChange::Lines, 0, 0);
    tx.commit();
    return esito;
}

} // namespace orders
