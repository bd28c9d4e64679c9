#include "catalogue/quantitadigitate.h"

#include "platform/db/database.h"
#include "platform/vb/format.h"

#include <QSqlQuery>

namespace download {

namespace {

const QString scelta = QStringLiteral(
    "SELECT codart, desart, colli, CASE WHEN przoff > 0 THEN przoff ELSE przart END, imbart, umart "
    "FROM articolo");

QuantitaDigitata leggi(const QSqlQuery &q)
{
    return {q.value(0).toInt(),    q.value(1).toString().trimmed(), q.value(2).toDouble(),
            q.value(3).toDouble(), q.value(4).toDouble(),           q.value(5).toString().trimmed()};
}

QString nome(const QuantitaDigitata &a)
{
    return QStringLiteral("%1 (cod. %2)").arg(a.descrizione).arg(a.codart);
}

QString prezzo(double valore)
{
    return vb::format(valore, QStringLiteral("#,##0.00##"));
}

// A list of articles as the message shows it: the first twenty and how many more.
QString elenco(const QStringList &voci)
{
    constexpr int mostrate = 20;
    QString testo = voci.mid(0, mostrate).join(u'\n');
    if (voci.size() > mostrate)
        testo += QStringLiteral("\ne altri %1").arg(voci.size() - mostrate);
    return testo;
}

} // namespace

std::vector<QuantitaDigitata> quantitaDigitate(Database &db)
{
    std::vector<QuantitaDigitata> out;
    QSqlQuery q = db.exec(scelta + QStringLiteral(" WHERE colli <> 0 ORDER BY desart, codart"));
    while (q.next())
        out.push_back(leggi(q));
    return out;
}

EffettoSulleQuantita riportaQuantita(Database &db, const std::vector<QuantitaDigitata> &prima)
{
    EffettoSulleQuantita out;
    Transaction tx(db);
    for (const QuantitaDigitata &a : prima) {
        QSqlQuery q = db.exec(scelta + QStringLiteral(" WHERE codart = ?"), {a.codart});
        if (!q.next()) {
            out.tolte << nome(a) + QStringLiteral(": quantità ") + vb::numberText(a.colli);
            continue;
        }
        db.exec(QStringLiteral("UPDATE articolo SET colli = ? WHERE codart = ? AND colli IS NOT ?"),
                {a.colli, a.codart, a.colli});
        const QuantitaDigitata ora = leggi(q);
        QStringList cambi;
        // Prices as the grids show them.
        if (prezzo(ora.prezzo) != prezzo(a.prezzo))
            cambi << QStringLiteral("prezzo da %1 a %2").arg(prezzo(a.prezzo), prezzo(ora.prezzo));
        if (ora.imballo != a.imballo)
            cambi << QStringLiteral("imballo da %1 a %2")
                         .arg(vb::numberText(a.imballo), vb::numberText(ora.imballo));
        if (ora.unita != a.unita)
            cambi << QStringLiteral("unità da %1 a %2").arg(a.unita, ora.unita);
        if (!cambi.isEmpty())
            out.cambiate << nome(a) + QStringLiteral(": ") + cambi.join(QStringLiteral(", "));
    }
    tx.commit();
    return out;
}

QString EffettoSulleQuantita::messaggio() const
{
    if (vuoto())
        return {};
    QString m = QStringLiteral("Il listino è cambiato sotto le quantità digitate e non ancora confermate.");
    if (!tolte.isEmpty())
        m += QStringLiteral("\n\nTolte, l'articolo non è più nel listino:\n") + elenco(tolte);
    if (!cambiate.isEmpty())
        m += QStringLiteral("\n\nCambiate, la quantità resta e va nell'ordine ai valori nuovi:\n") +
             elenco(cambiate);
    return m;
}

} // namespace download
