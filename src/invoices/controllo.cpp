/*
 * Holds the current selection of variatil rows as a list of SQL conditions plus an order, and does
 * the check window's work on just those rows. Searches reset or extend the list; sql() and
 * params() turn it into one query, whose placeholders and values must agree in number and order.
 * The bulk operations read the selected rows first, then write row by row by rowid inside a
 * transaction. The totals and the rows for the back-office file share one column list and read it
 * by alias.
 */
#include "invoices/controllo.h"

#include "database/catalogue.h"
#include "platform/db/database.h"
#include "platform/db/textmatch.h"
#include "platform/vb/dates.h"
#include "platform/vb/vb.h"

namespace invoices {

namespace {

// The name is joined into the SQL text itself, so it comes from this fixed list; what the user
// types is bound as a parameter instead.
const char *campo(Ricerca box)
{
    switch (box) {
    case Ricerca::Descrizione:
        return "desart";
    case Ricerca::Ean:
        return "ea1art";
    case Ricerca::Fornitore:
        return "desfor";
    case Ricerca::Codice:
        return "codart";
    }
    return "desart";
}

// The clause starts with a space because sql() puts it straight after where(). Rows of the same
// supplier are sorted by desart; the other boxes sort on their own column alone.
QString ordinePer(Ricerca box)
{
    switch (box) {
    case Ricerca::Descrizione:
        return QStringLiteral(" ORDER BY desart");
    case Ricerca::Ean:
        return QStringLiteral(" ORDER BY ea1art");
    case Ricerca::Fornitore:
        return QStringLiteral(" ORDER BY desfor, desart");
    case Ricerca::Codice:
        return QStringLiteral(" ORDER BY codart");
    }
    return {};
}

// Copies out all the records before the first call of f, so f may update or delete variatil rows
// without disturbing a result still being read. The selected columns start at index 0; f finds the
// rowid by name.
template <class F> void perOgniRiga(Database &db, const VistaControllo &vista, const QString &select, F f)
{
    QSqlQuery q = db.exec(vista.sql(select), vista.params());
    std::vector<QSqlRecord> righe;
    while (q.next())
        righe.push_back(q.record());
    for (const QSqlRecord &r : righe)
        f(r);
}

} // namespace

void VistaControllo::cerca(Ricerca box, const QString &text)
{
    // A new search starts over: earlier narrowing goes, and so does the marked-rows filter.
    m_condizioni.clear();
    if (box == Ricerca::Codice)
        m_condizioni.emplace_back(QStringLiteral("codart >= ?"), vb::cLng(leggiNumero(text)));
    else // from where the column's order reaches the text, whatever its case
        m_condizioni.emplace_back(QString::fromLatin1(campo(box)) + QStringLiteral(" >= ?"),
                                  textmatch::firstSpelling(text));
    m_ordine = ordinePer(box);
}

void VistaControllo::contiene(Ricerca box, const QString &text)
{
    if (text.isEmpty()) {
        // Empty text for the description drops all the conditions, the marked-rows one included;
        // for the other boxes it keeps them and changes only the order.
        if (box == Ricerca::Descrizione)
            m_condizioni.clear();
    } else {
        // Adds to what is there: cerca(Fornitore, "AB") and then contiene(Descrizione, "12")
        // select desfor >= ? AND desart LIKE ?, the second value being %12%, and the order passes
        // to desart.
        m_condizioni.emplace_back(QString::fromLatin1(campo(box)) + QStringLiteral(" LIKE ? ESCAPE '\\'"),
                                  QLatin1Char('%') + escapeLike(text) + QLatin1Char('%'));
    }
    m_ordine = ordinePer(box);
}

void VistaControllo::soloSelezionati()
{
    // This condition has no placeholder. The invalid QVariant says so, and params() skips it; a
    // valid value here would leave one value too many for the query.
    m_condizioni.emplace_back(QStringLiteral("sel = 'X'"), QVariant());
}

void VistaControllo::azzera()
{
    m_condizioni.clear();
    m_ordine = QStringLiteral(" ORDER BY numero, bns");
}

QString VistaControllo::where() const
{
    QStringList parts;
    for (const auto &c : m_condizioni)
        parts << c.first;
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

QVariantList VistaControllo::params() const
{
    QVariantList p;
    for (const auto &c : m_condizioni)
        if (c.second.isValid())
            p << c.second;
    return p;
}

QString VistaControllo::sql(const QString &select) const
{
    // select must name at least one column, since the rowid is joined on after a comma.
    return QStringLiteral("SELECT ") + select + QStringLiteral(", rowid FROM variatil") + where() + m_ordine;
}

const QString &selectControllo()
{
    // caltot and righeFA look values up by these aliases (Ean, CostoN, PrezzoN, Iva and others),
    // so an alias renamed here must be renamed there too.
    static const QString s =
        QStringLiteral("sel, ea1art AS Ean, desart AS Descrizione, colli AS Q_ta, umart AS UM, przvec AS "
                       "CostoV, przart AS CostoN, "
                       "perc AS P_Var, rica AS MargV, ricart AS RicV, ivart AS Iva, prezpubv AS PrezzoV, "
                       "prezpub AS PrezzoN, "
                       "offerta AS Offerta, prezoff AS PrezOff, codafo AS CodiceF, margc AS MargC, desfor AS "
                       "Fornitore, desgru, "
                       "codart, dessot, bns, numero, datval, imbart, \"quantità\", fl1art, codfor");
    return s;
}

std::optional<EsitoTotali> caltot(Database &db, const VistaControllo &vista)
{
    std::vector<QSqlRecord> righe;
    {
        // The query lives only in this block, so it is gone before the updates below write to the
        // same table.
        QSqlQuery q = db.exec(vista.sql(selectControllo()), vista.params());
        while (q.next())
            righe.push_back(q.record());
    }
    if (righe.empty())
        return std::nullopt;
    EsitoTotali e;
    std::vector<RigaTotali> calcolo;
    for (const QSqlRecord &r : righe) {
        RigaTotali t;
        const QVariant q = r.value(QStringLiteral("quantità"));
        t.haQuantita = !q.isNull();
        t.quantita = q.toDouble();
        t.costo = Currency::fromDouble(r.value(QStringLiteral("CostoN")).toDouble());
        t.iva = vb::cLng(leggiNumero(r.value(QStringLiteral("Iva")).toString()));
        t.prezzo = Currency::fromDouble(r.value(QStringLiteral("PrezzoN")).toDouble());
        t.prezzoOfferta = Currency::fromDouble(r.value(QStringLiteral("PrezOff")).toDouble());
        calcolo.push_back(t);
        // Overwritten at each row: the result carries the number of the last row in the view's
        // order, and the last date that could be read.
        e.numero = r.value(QStringLiteral("numero")).toInt();
        if (const auto d = vb::fromDbText(r.value(QStringLiteral("datval")).toString()))
            e.data = d->date();
    }
    e.totali = totali(calcolo);
    Transaction tx(db);
    // Margins are matched to rows by position, so calcolo must hold one entry for each record, in
    // the same order; skipping a row above would give margins to the wrong rows.
    for (size_t i = 0; i < righe.size(); ++i)
        db.exec(QStringLiteral("UPDATE variatil SET margc = ? WHERE rowid = ?"),
                {vb::toSingle(e.totali.margini[i]), righe[i].value(QStringLiteral("rowid"))});
    tx.commit();
    return e;
}

void invertiSelezioni(Database &db, const VistaControllo &vista)
{
    Transaction tx(db);
    perOgniRiga(db, vista, QStringLiteral("sel"), [&](const QSqlRecord &r) {
        // NULL and empty text both count as unmarked.
        const bool vuoto = r.value(0).toString().isEmpty();
        db.exec(QStringLiteral("UPDATE variatil SET sel = ? WHERE rowid = ?"),
                {vuoto ? QStringLiteral("X") : QString(), r.value(QStringLiteral("rowid"))});
    });
    tx.commit();
}

bool invertiSelezione(Database &db, qint64 rowid)
{
    // The mark is read from the table, not from the grid. An unmarked row becomes X and the result
    // is true; a marked one is emptied and the result is false.
    const bool vuoto =
        db.scalar(QStringLiteral("SELECT sel FROM variatil WHERE rowid = ?"), {rowid}).toString().isEmpty();
    db.exec(QStringLiteral("UPDATE variatil SET sel = ? WHERE rowid = ?"),
            {vuoto ? QStringLiteral("X") : QString(), rowid});
    return vuoto;
}

void ricalcolaPrezzi(Database &db, const VistaControllo &vista, double markup)
{
    Transaction tx(db);
    perOgniRiga(db, vista, QStringLiteral("przart, ivart"), [&](const QSqlRecord &r) {
        // The price is worked out from the new cost, the VAT and the markup. The sale price in
        // place is not read, so repeated runs do not pile one markup on another.
        const int iva = vb::cLng(leggiNumero(r.value(1).toString()));
        const Currency prezzo = ricalcolo(Currency::fromDouble(r.value(0).toDouble()), iva, markup);
        db.exec(QStringLiteral("UPDATE variatil SET rica = ?, prezpub = ?, sel = 'X' WHERE rowid = ?"),
                {vb::toSingle(markup), vb::toSingle(prezzo.toDouble()), r.value(QStringLiteral("rowid"))});
    });
    tx.commit();
}

int inviaBarcode(Database &db, const VistaControllo &vista)
{
    int n = 0;
    Transaction tx(db);
    perOgniRiga(db, vista, QStringLiteral("ea1art"), [&](const QSqlRecord &r) {
        // Rows whose barcode is not found are passed over. The count adds up updates, so a barcode
        // that stands on two rows of the view is counted twice.
        if (const std::optional<qint64> riga = catalogo::rigaDelBarcode(db, r.value(0).toString()))
            n += db.exec(QStringLiteral("UPDATE codean SET flagean = 'S' WHERE rowid = ?"), {*riga})
                     .numRowsAffected();
    });
    tx.commit();
    return n;
}

void eliminaVista(Database &db, const VistaControllo &vista)
{
    Transaction tx(db);
    // bns is selected only to put a column before the rowid, which is what the deletion uses.
    perOgniRiga(db, vista, QStringLiteral("bns"), [&](const QSqlRecord &r) {
        db.exec(QStringLiteral("DELETE FROM variatil WHERE rowid = ?"), {r.value(QStringLiteral("rowid"))});
    });
    tx.commit();
}

void eliminaRiga(Database &db, qint64 rowid)
{
    db.exec(QStringLiteral("DELETE FROM variatil WHERE rowid = ?"), {rowid});
}

bool giaCaricato(Database &db, qint32 codiceUtente, qint32 numero, int anno, qint32 codiceFornitore)
{
    // All four values must match: the same number can come back in another year or from another
    // supplier.
    return db
        .first(QStringLiteral(
                   "SELECT * FROM testaof WHERE codutente = ? AND numfa = ? AND annofa = ? AND codfor = ?"),
               {codiceUtente, numero, anno, codiceFornitore})
        .has_value();
}

std::vector<RigaFA> righeFA(Database &db, const VistaControllo &vista)
{
    std::vector<RigaFA> out;
    // Rows leave here in the view's order; fileFA sorts them itself.
    perOgniRiga(db, vista, selectControllo(), [&](const QSqlRecord &r) {
        RigaFA f;
        f.numero = r.value(QStringLiteral("numero")).toInt();
        f.bns = r.value(QStringLiteral("bns")).toInt();
        f.codiceFornitore = r.value(QStringLiteral("CodiceF")).toString();
        f.ean = r.value(QStringLiteral("Ean")).toString();
        f.descrizione = r.value(QStringLiteral("Descrizione")).toString();
        f.quantita = r.value(QStringLiteral("quantità")).toDouble();
        f.costo = r.value(QStringLiteral("CostoN")).toDouble();
        f.iva = vb::cLng(leggiNumero(r.value(QStringLiteral("Iva")).toString()));
        f.prezzo = r.value(QStringLiteral("PrezzoN")).toDouble();
        out.push_back(f);
    });
    return out;
}

} // namespace invoices
