/*
 * Records a reading's keys against the order it was imported into, and adjusts that order's lines
 * by a reading's quantity. completaRiga and togliLettura share one path: rigaDellIdentita finds
 * the line, aggiungi changes it in memory, then rewriteQuantity or eliminaRiga stores the result,
 * inside a Transaction opened before the line is read. registraAcquisizione opens none of its own.
 */
#include "orders/acquisizioni.h"

#include "orders/linetotal.h"
#include "orders/orderstore.h"
#include "orders/ordertotals.h"
#include "platform/db/database.h"

namespace orders {

using fogliimportati::Acquisizione;

void registraAcquisizione(Database &db, const Acquisizione &run, qint32 anno, qint32 numero,
                          const QString &file, const QDateTime &quando)
{
    if (run.chiavi.empty())
        return;
    // Values bind by position: the five fixed ones first, then valori, which must keep the order
    // of colonne.
    db.exec(QStringLiteral("INSERT INTO fogli_importati (impronta, anno, numero, file, quando, %1) "
                           "VALUES (?, ?, ?, ?, ?, %2)")
                .arg(fogliimportati::colonne, fogliimportati::parametri()),
            QVariantList{run.tipo, anno, numero, file, quando.toString(QStringLiteral("dd/MM/yyyy hh:mm"))} +
                fogliimportati::valori(run));
}

namespace {

// The order's line of that identity, with every field; nothing when it has none.
std::optional<Line> rigaDellIdentita(Database &db, qint32 anno, qint32 numero, qint64 identita)
{
    const QVariant bns = db.scalar(
        QStringLiteral("SELECT bns FROM movimenti WHERE bannoc = ? AND bnumer = ? AND identita = ?"),
        {anno, numero, identita});
    return bns.isValid() ? rigaIntera(db, anno, numero, bns.toInt()) : std::nullopt;
}

// The line with `quanto` more of its unit (less, below 0), as the reading's short form was added.
void aggiungi(Line &line, double quanto)
{
    line.quantita += quanto;
    line.colli += pezziRiga(quanto, line.imballo);
    // Computed from the whole new quantity, so it must follow that addition; colli moves only by
    // the pieces of the change.
    line.totrig = totale::pezzi(line.quantita, line.imballo, line.prezzo);
}

} // namespace

// Without a line of that identity nothing is written and the result is empty.
std::optional<qint64> completaRiga(Database &db, qint32 anno, qint32 numero, qint64 identita, double aggiunta)
{
    Transaction tx(db);
    std::optional<Line> line = rigaDellIdentita(db, anno, numero, identita);
    std::optional<qint64> holder;
    if (line) {
        aggiungi(*line, aggiunta);
        holder = rewriteQuantity(db, *line);
    }
    tx.commit();
    return holder;
}

bool togliLettura(Database &db, qint32 anno, qint32 numero, qint64 identita, double breve)
{
    Transaction tx(db);
    std::optional<Line> line = rigaDellIdentita(db, anno, numero, identita);
    if (!line) {
        tx.commit();
        return false;
    }
    richiediDaInviare(db, anno, numero, QStringLiteral("la riga %1 non è stata cambiata").arg(line->bns));
    if (const auto inviata = rigaInviata(db, anno, numero, line->bns, QStringLiteral("non è stata cambiata")))
        throw Refused(inviata->toStdString());
    aggiungi(*line, -breve);
    // With 10 stored, taking back 4 rewrites the line at 6; taking back 10 leaves 0 and deletes
    // it.
    if (line->quantita <= 0)
        eliminaRiga(db, anno, numero, line->bns, Eliminazione::DaInviare);
    else
        rewriteQuantity(db, *line);
    tx.commit();
    return true;
}

} // namespace orders
