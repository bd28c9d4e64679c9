#include "orders/linetotal.h"
#include "orders/orderstore.h"
#include "orders/quantita.h"
#include "platform/db/database.h"

// The editor grid's own changes of a line: its unit and its quantity. The grid's totalling run
// (caltot2) brings the header's totals after them.
namespace orders {

namespace {

// The line as stored, once it may change: nothing when it is not there; Refused when it was sent.
// (The grid also edits a cancelled order's lines.)
std::optional<Line> rigaDaCambiare(Database &db, qint32 anno, qint32 numero, qint32 bns)
{
    auto line = rigaIntera(db, anno, numero, bns);
    if (!line)
        return std::nullopt;
    if (const auto motivo = rigaInviata(db, anno, numero, bns, QStringLiteral("non è stata cambiata")))
        throw Refused(motivo->toStdString());
    return line;
}

void updateLine(Database &db, qint32 anno, qint32 numero, qint32 bns, const QVariantMap &values)
{
    db.update(QStringLiteral("movimenti"), values, QStringLiteral("bannoc = ? AND bnumer = ? AND bns = ?"),
              {anno, numero, bns});
    noteChange(db, OrderChange::Lines, anno, numero, bns);
}

} // namespace

std::optional<Currency> cambiaUnita(Database &db, qint32 anno, qint32 numero, qint32 bns, const QString &unit)
{
    Transaction tx(db);
    const auto line = rigaDaCambiare(db, anno, numero, bns);
    if (!line)
        return std::nullopt;
    Currency totrig = line->totrig;
    if (unit != QLatin1String("  ")) {
        QVariantMap values{{QStringLiteral("unitam"), unit}};
        if (line->imballo > 0) {
            totrig = totale::cambioUnita(unit, line->quantita, line->imballo, line->prezzo);
            values.insert(QStringLiteral("totrig"), totrig.toDouble());
        }
        updateLine(db, anno, numero, bns, values);
    }
    tx.commit();
    return totrig;
}

std::optional<Currency> cambiaQuantita(Database &db, qint32 anno, qint32 numero, qint32 bns,
                                       const QString &typed)
{
    Transaction tx(db);
    const auto line = rigaDaCambiare(db, anno, numero, bns);
    if (!line)
        return std::nullopt;
    Currency totrig = line->totrig;
    // Only a whole quantity the order record can carry is stored.
    const double quantita = quantitaIntera(typed).value_or(0);
    if (quantita != 0) {
        // Not rounded to cents here: the next full totalling rounds "CT" and "PZ" lines.
        totrig = totale::veloce(line->unitam, quantita, line->imballo, line->prezzo);
        updateLine(db, anno, numero, bns,
                   {{QStringLiteral("quantita"), quantita},
                    {QStringLiteral("colli"), pezziRiga(quantita, line->imballo)},
                    {QStringLiteral("totrig"), totrig.toDouble()}});
    }
    tx.commit();
    return totrig;
}

} // namespace orders
