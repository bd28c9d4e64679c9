#include "orders/linetotal.h"
#include "orders/orderstore.h"
#include "orders/ordertotals.h"
#include "orders/quantita.h"
#include "platform/db/database.h"

// The editor grid's own changes of a line: its unit and its quantity, the header's totals with them.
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

// The line's new fields, and the header's totals trading its old amounts for the new ones in the
// same transaction.
void updateLine(Database &db, const Line &prima, const Line &dopo, const QVariantMap &values)
{
    SommeRighe totali = somme(db, prima.bannoc, prima.bnumer);
    db.update(QStringLiteral("movimenti"), values, QStringLiteral("bannoc = ? AND bnumer = ? AND bns = ?"),
              {prima.bannoc, prima.bnumer, prima.bns});
    totali.togli(prima);
    totali.aggiungi(dopo);
    registraTotali(db, prima.bannoc, prima.bnumer, totali);
    noteChange(db, OrderChange::Lines, prima.bannoc, prima.bnumer, prima.bns);
}

} // namespace

std::optional<Currency> cambiaUnita(Database &db, qint32 anno, qint32 numero, qint32 bns, const QString &unit)
{
    Transaction tx(db);
    const auto line = rigaDaCambiare(db, anno, numero, bns);
    if (!line)
        return std::nullopt;
    Line dopo = *line;
    if (unit != QLatin1String("  ")) {
        QVariantMap values{{QStringLiteral("unitam"), unit}};
        if (line->imballo > 0) {
            dopo.totrig = totale::cambioUnita(unit, line->quantita, line->imballo, line->prezzo);
            values.insert(QStringLiteral("totrig"), dopo.totrig.toDouble());
        }
        updateLine(db, *line, dopo, values);
    }
    tx.commit();
    return dopo.totrig;
}

std::optional<Currency> cambiaQuantita(Database &db, qint32 anno, qint32 numero, qint32 bns,
                                       const QString &typed)
{
    Transaction tx(db);
    const auto line = rigaDaCambiare(db, anno, numero, bns);
    if (!line)
        return std::nullopt;
    Line dopo = *line;
    // Only a whole quantity the order record can carry is stored; anything else is refused aloud,
    // never cut to its whole part.
    const std::optional<qint32> intera = quantitaIntera(typed);
    if (!intera)
        throw Refused(msgQuantitaIntera.toStdString());
    const double quantita = *intera;
    if (quantita != 0) {
        // Not rounded to cents here: the next full totalling rounds "CT" and "PZ" lines.
        dopo.quantita = quantita;
        dopo.totrig = totale::veloce(line->unitam, quantita, line->imballo, line->prezzo);
        updateLine(db, *line, dopo,
                   {{QStringLiteral("quantita"), quantita},
                    {QStringLiteral("colli"), pezziRiga(quantita, line->imballo)},
                    {QStringLiteral("totrig"), dopo.totrig.toDouble()}});
    }
    tx.commit();
    return dopo.totrig;
}

} // namespace orders
