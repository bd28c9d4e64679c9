#include "orders/orderstore.h"
#include "platform/db/database.h"

// The header's site, the sending mark, an order's state and its lines' sent flags.
namespace orders {

namespace {

const QString suOrdine = QStringLiteral("anno = ? AND numero = ?");
const QString suRiga = QStringLiteral("bannoc = ? AND bnumer = ? AND bns = ?");

} // namespace

bool scriviSede(Database &db, qint32 anno, qint32 numero, qint16 codsede, const QString &dscsede)
{
    Transaction tx(db);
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
    const bool riattivato =
        db.update(QStringLiteral("testa"), {{QStringLiteral("fl3ts"), QStringLiteral("I")}}, suOrdine,
                  {anno, numero}) > 0;
    if (riattivato) {
        // Its lines go again with it: a line left flagged as sent would never go, and would stop
        // the order at the sending.
        db.update(QStringLiteral("movimenti"), {{QStringLiteral("bflag3"), 0}},
                  QStringLiteral("bannoc = ? AND bnumer = ?"), {anno, numero});
        noteChange(db, OrderChange::Written, anno, numero);
        noteChange(db, OrderChange::Lines, anno, numero);
    }
    tx.commit();
    return riattivato;
}

void segnaRigheInviate(Database &db, qint32 anno, qint32 numero, const QList<qint32> &righe, bool perCopia)
{
    QVariantMap valori{{QStringLiteral("bflag3"), 1}};
    if (perCopia)
        valori.insert(QStringLiteral("sel"), QStringLiteral("X"));
    for (const qint32 bns : righe)
        db.update(QStringLiteral("movimenti"), valori, suRiga, {anno, numero, bns});
    noteChange(db, OrderChange::Written, anno, numero);
}

void rimettiInAttesa(Database &db, qint32 anno, qint32 numero, const QList<qint32> &righe, const QString &sel)
{
    for (const qint32 bns : righe)
        db.update(QStringLiteral("movimenti"), {{QStringLiteral("bflag3"), 0}, {QStringLiteral("sel"), sel}},
                  suRiga, {anno, numero, bns});
    noteChange(db, OrderChange::Written, anno, numero);
}

void chiudiInviato(Database &db, qint32 anno, qint32 numero)
{
    db.update(QStringLiteral("testa"),
              {{QStringLiteral("fl3ts"), QStringLiteral("T")}, {QStringLiteral("sel"), QStringLiteral(" ")}},
              suOrdine, {anno, numero});
    noteChange(db, OrderChange::Written, anno, numero);
}

void segnaCopiata(Database &db, qint32 anno, qint32 numero, qint32 bns)
{
    db.update(QStringLiteral("movimenti"),
              {{QStringLiteral("bflag3"), 1}, {QStringLiteral("sel"), QString(QLatin1String(""))}}, suRiga,
              {anno, numero, bns});
}

int sistemaOrdini(Database &db)
{
    Transaction tx(db);
    // One statement: every line is marked, or none.
    const int righe = db.update(QStringLiteral("movimenti"), {{QStringLiteral("bflag3"), 1}}, QString());
    // Told once the marking commits, once for every order: not order by order.
    if (righe > 0)
        noteChange(db, OrderChange::Lines, 0, 0);
    tx.commit();
    return righe;
}

} // namespace orders
