#include "orders/dainviare.h"

#include "database/ordinisql.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/vb/format.h"

#include <QSqlQuery>

namespace orders {

QString righeDaInviare(const QString &join)
{
    // The store's own spelling of an order and a line still to send.
    return QStringLiteral(
               " FROM testa t CROSS JOIN movimenti m ON m.bannoc = t.anno AND m.bnumer = t.numero ") +
           join +
           QStringLiteral(" WHERE t.sel = 'X' AND %1 AND %2 ")
               .arg(ordinisql::ordineDaInviare(QStringLiteral("t")),
                    ordinisql::rigaDaInviare(QStringLiteral("m")));
}

QList<OrderKey> ordiniDaInviare(Database &db)
{
    QList<OrderKey> ordini;
    QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT t.anno, t.numero") + righeDaInviare() +
                          QStringLiteral("ORDER BY t.anno, t.numero"));
    while (q.next())
        ordini.append({q.value(0).toInt(), q.value(1).toInt()});
    return ordini;
}

namespace {

QString aliquotaMostrata(const QVariant &iva)
{
    return iva.isNull() ? QStringLiteral("nessuna") : vb::numberText(iva.toDouble());
}

// The shortest description a writer of lines cuts to its field: a line's description that long or
// longer may be the article's cut.
constexpr qsizetype campoPiuCorto = 30;

// A VAT rate as a line carries it: none is 0.
QVariant ivaDellaRiga(const QVariant &iva)
{
    return iva.isNull() ? QVariant(0.0) : QVariant(iva.toDouble());
}

} // namespace

QStringList altroProdotto(const Prodotto &prima, const Prodotto &ora, qsizetype campo)
{
    QStringList cambi;
    const QString adesso = campo > 0 ? ora.descrizione.left(campo) : ora.descrizione;
    if (prima.descrizione.simplified().compare(adesso.simplified(), Qt::CaseInsensitive) != 0)
        cambi << QStringLiteral("ora %1").arg(ora.descrizione.trimmed());
    if (prima.iva.isNull() != ora.iva.isNull() || prima.iva.toDouble() != ora.iva.toDouble())
        cambi << QStringLiteral("IVA da %1 a %2").arg(aliquotaMostrata(prima.iva), aliquotaMostrata(ora.iva));
    return cambi;
}

QStringList cambiDellaRiga(const QVariant &descrizione, const QVariant &iva, const QVariant &desart,
                           const QVariant &ivart)
{
    if (desart.isNull())
        return {};
    // A line written without a description or a rate (0) says nothing of the product's.
    const QString scritta =
        descrizione.toString().trimmed().isEmpty() ? desart.toString() : descrizione.toString();
    const QVariant ivaOra = ivaDellaRiga(ivart);
    const QVariant ivaScritta = ivaDellaRiga(iva).toDouble() == 0 ? ivaOra : ivaDellaRiga(iva);
    return altroProdotto({scritta, ivaScritta}, {desart.toString(), ivaOra},
                         scritta.size() >= campoPiuCorto ? scritta.size() : 0);
}

const QString comeSbloccare = QStringLiteral(
    "Per ribatterla: nell'ordine, \"Inserimento Veloce\", il suo codice e la quantità battuti di nuovo "
    "(o un clic sul codice della riga, poi CONFERMA); la riga prende l'articolo com'è ora. "
    "Per cancellarla: il tasto Canc sulla riga.");

std::optional<qint32> rigaDiAltroProdotto(Database &db, const OrderKey &ordine, qint32 articolo)
{
    // Asked at every line the quick entry writes: prepared once, read through the index of the
    // lines still to send by article, a line written as the article stands passed over in SQL.
    Statement &q = keptStatement(
        db, QStringLiteral("SELECT m.bns, m.descrizione, m.iva, a.desart, a.ivart "
                           "FROM testa t CROSS JOIN movimenti m ON m.bannoc = t.anno AND m.bnumer = t.numero "
                           "JOIN articolo a ON a.codart = m.articoli "
                           "WHERE t.anno = ? AND t.numero = ? AND m.articoli = ? AND %1 AND %2 "
                           "AND NOT (m.descrizione IS a.desart AND m.iva IS a.ivart) ORDER BY m.bns")
                .arg(ordinisql::ordineDaInviare(QStringLiteral("t")),
                     ordinisql::rigaDaInviare(QStringLiteral("m"))));
    q.bind(0, ordine.anno);
    q.bind(1, ordine.numero);
    q.bind(2, articolo);
    std::optional<qint32> trovata;
    while (!trovata && q.step())
        if (!cambiDellaRiga(q.value(1), q.value(2), q.value(3), q.value(4)).isEmpty())
            trovata = qint32(q.integer(0));
    q.reset();
    return trovata;
}

QList<RigaDiAltroProdotto> righeDiAltroProdotto(Database &db)
{
    QList<RigaDiAltroProdotto> out;
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT t.anno, t.numero, m.bns, m.articoli, m.descrizione, m.iva, a.desart, a.ivart "
                       "FROM testa t CROSS JOIN movimenti m ON m.bannoc = t.anno AND m.bnumer = t.numero "
                       "JOIN articolo a ON a.codart = m.articoli WHERE %1 AND %2 "
                       "ORDER BY t.anno, t.numero, m.bns")
            .arg(ordinisql::ordineDaInviare(QStringLiteral("t")),
                 ordinisql::rigaDaInviare(QStringLiteral("m"))));
    while (q.next()) {
        QStringList cambi = cambiDellaRiga(q.value(4), q.value(5), q.value(6), q.value(7));
        if (!cambi.isEmpty())
            out.append({{q.value(0).toInt(), q.value(1).toInt()},
                        q.value(2).toInt(),
                        q.value(3).toInt(),
                        q.value(4).toString().trimmed(),
                        std::move(cambi)});
    }
    return out;
}

QString messaggioAltroProdotto(const QList<RigaDiAltroProdotto> &righe)
{
    if (righe.isEmpty())
        return {};
    constexpr qsizetype mostrate = 20;
    QString testo =
        QStringLiteral(
            "Queste righe da inviare hanno un codice che il listino dà ora a un altro prodotto: il "
            "loro ordine NON viene inviato finché la riga non è ribattuta o cancellata. ") +
        comeSbloccare;
    for (qsizetype i = 0; i < righe.size() && i < mostrate; ++i) {
        const RigaDiAltroProdotto &r = righe.at(i);
        testo += QStringLiteral("\nOrdine %1/%2, riga %3, articolo %4 %5: %6")
                     .arg(r.ordine.numero)
                     .arg(r.ordine.anno)
                     .arg(r.bns)
                     .arg(r.articolo)
                     .arg(r.descrizione, r.cambi.join(QStringLiteral(", ")));
    }
    if (righe.size() > mostrate)
        testo += QStringLiteral("\n... e altre %1 righe.").arg(righe.size() - mostrate);
    return testo;
}

} // namespace orders
