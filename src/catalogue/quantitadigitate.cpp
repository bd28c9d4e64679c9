/*
 * Moves quantities between `articolo` and `quantita_sospese` and turns what became of them into
 * lines for the clerk. prendiQuantita() runs before an import and riportaQuantita() after it; both
 * open a transaction and call riportaSospese(), which compares the kept rows with the articles now
 * under their codes and then empties the table. The outcome travels in an EffettoSulleQuantita,
 * whose messaggio() builds the text. leggi() reads both tables by position, so a kept row and a
 * present one can be compared field by field.
 */
#include "catalogue/quantitadigitate.h"

#include "database/articolowriter.h"
#include "orders/dainviare.h"
#include "platform/db/database.h"
#include "platform/vb/format.h"

#include <QSqlQuery>
#include <vector>

namespace catalogo {

namespace {

// An article with a quantity as it stands: taken from `articolo`, or kept in `quantita_sospese`.
struct Sospesa
{
    qint32 codart = 0;
    QString descrizione;
    double colli = 0;
    double prezzo = 0; // the line's price: the offer's when there is one
    double imballo = 0;
    QString unita;
    // Kept as a variant, so a Null rate stays distinct from 0 when it is compared.
    QVariant iva;
};

// The columns of both tables, in the order leggi() takes them.
const QString sceltaArticolo = QStringLiteral("codart, trim(desart), colli, CASE WHEN przoff > 0 THEN przoff "
                                              "ELSE przart END, imbart, trim(umart), ivart");
// Matches sceltaArticolo position for position: prendiQuantita() inserts the one into the other. A
// column added here needs the same place there and in leggi().
const QString sceltaSospese = QStringLiteral("codart, desart, colli, prezzo, imbart, umart, ivart");

Sospesa leggi(const QSqlQuery &q)
{
    return {q.value(0).toInt(),
            q.value(1).toString(),
            q.value(2).toDouble(),
            q.value(3).toDouble(),
            q.value(4).toDouble(),
            q.value(5).toString(),
            q.value(6)};
}

QString nome(const Sospesa &a)
{
    return QStringLiteral("%1 (cod. %2)").arg(a.descrizione).arg(a.codart);
}

// Its rounding also decides whether a price counts as changed: 1.20001 and 1.20002 give the same
// text, so no change is reported.
QString prezzo(double valore)
{
    return vb::format(valore, QStringLiteral("#,##0.00##"));
}

// A list of articles as the message shows it: the first twenty and how many more.
QString elenco(const QStringList &voci)
{
    // With 23 entries the text shows twenty and then "e altri 3".
    constexpr int mostrate = 20;
    QString testo = voci.mid(0, mostrate).join(u'\n');
    if (voci.size() > mostrate)
        testo += QStringLiteral("\ne altri %1").arg(voci.size() - mostrate);
    return testo;
}

// Gives back what the table holds, inside the caller's transaction.
EffettoSulleQuantita riportaSospese(Database &db)
{
    EffettoSulleQuantita out;
    std::vector<Sospesa> prima;
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT %1 FROM quantita_sospese ORDER BY desart, codart").arg(sceltaSospese));
    // The rows are all read before the loop starts writing, so no reading of the table is still
    // under way when it is emptied.
    while (q.next())
        prima.push_back(leggi(q));
    for (const Sospesa &a : prima) {
        const QString quantita = nome(a) + QStringLiteral(": quantità ") + vb::numberText(a.colli);
        QSqlQuery ora = db.exec(
            QStringLiteral("SELECT %1 FROM articolo WHERE codart = ?").arg(sceltaArticolo), {a.codart});
        // No article is left to carry the quantity, so it survives only as a line of the message.
        if (!ora.next()) {
            out.tolte << quantita;
            continue;
        }
        const Sospesa adesso = leggi(ora);
        // The code now names another product: the quantity was meant for the old one.
        const QStringList altro =
            orders::altroProdotto({a.descrizione, a.iva}, {adesso.descrizione, adesso.iva});
        if (!altro.isEmpty()) {
            // prendiQuantita() copies colli without clearing it, so the row under this code may
            // still carry the number typed for the old product.
            quantitaDigitata::togli(db, a.codart);
            out.altre << quantita + QStringLiteral(", ") + altro.join(QStringLiteral(", "));
            continue;
        }
        // Written back even when nothing else changed, since the import may have rewritten the row
        // without its quantity.
        quantitaDigitata::riporta(db, a.codart, a.colli);
        QStringList cambi;
        // Prices as the grids show them.
        if (prezzo(adesso.prezzo) != prezzo(a.prezzo))
            cambi << QStringLiteral("prezzo da %1 a %2").arg(prezzo(a.prezzo), prezzo(adesso.prezzo));
        // Pack and unit are compared exactly as stored, unlike the price.
        if (adesso.imballo != a.imballo)
            cambi << QStringLiteral("imballo da %1 a %2")
                         .arg(vb::numberText(a.imballo), vb::numberText(adesso.imballo));
        if (adesso.unita != a.unita)
            cambi << QStringLiteral("unità da %1 a %2").arg(a.unita, adesso.unita);
        // An article that came back as it was adds no line, so the clerk hears only of
        // differences.
        if (!cambi.isEmpty())
            out.cambiate << nome(a) + QStringLiteral(": ") + cambi.join(QStringLiteral(", "));
    }
    // Belongs to the same transaction as the writes above. Rows left behind would be given back a
    // second time by the next call, over whatever had been typed since.
    db.exec(QStringLiteral("DELETE FROM quantita_sospese"));
    return out;
}

} // namespace

// The give-back must come before the copy: the returned quantities are then in colli again and
// enter the new copy. In the other order the DELETE in riportaSospese() would wipe the copy just
// made.
EffettoSulleQuantita prendiQuantita(Database &db)
{
    Transaction tx(db);
    EffettoSulleQuantita rimaste = riportaSospese(db);
    // A Null colli fails the comparison and is left out, like 0.
    db.exec(QStringLiteral("INSERT INTO quantita_sospese (%1) SELECT %2 FROM articolo WHERE colli <> 0")
                .arg(sceltaSospese, sceltaArticolo));
    tx.commit();
    return rimaste;
}

EffettoSulleQuantita riportaQuantita(Database &db)
{
    Transaction tx(db);
    EffettoSulleQuantita out = riportaSospese(db);
    tx.commit();
    return out;
}

void EffettoSulleQuantita::aggiungi(const EffettoSulleQuantita &altro)
{
    tolte += altro.tolte;
    this->altre += altro.altre;
    cambiate += altro.cambiate;
}

QString EffettoSulleQuantita::messaggio() const
{
    // Callers take an empty text to mean there is nothing to say, so the heading must not appear
    // alone.
    if (vuoto())
        return {};
    QString m = QStringLiteral("Il listino è cambiato sotto le quantità digitate e non ancora confermate.");
    if (!tolte.isEmpty())
        m += QStringLiteral("\n\nTolte, l'articolo non è più nel listino:\n") + elenco(tolte);
    if (!altre.isEmpty())
        m += QStringLiteral("\n\nTolte, l'articolo del codice è cambiato:\n") + elenco(altre);
    if (!cambiate.isEmpty())
        m += QStringLiteral("\n\nCambiate, la quantità resta e va nell'ordine ai valori nuovi:\n") +
             elenco(cambiate);
    return m;
}

} // namespace catalogo
