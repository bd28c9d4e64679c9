#include "orders/archive/ord16logic.h"

#include "database/barcode.h"
#include "database/ordinisql.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"

#include <algorithm>
#include <QSqlError>
#include <vector>

namespace orders {

namespace {

// "?, ?, ?" for an IN list of bound values.
QString segnaposti(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

QSqlQuery prepara(Database &db, const QString &sql, const QVariantList &params)
{
    QSqlQuery q(db.connection());
    if (!q.prepare(sql))
        throw DbError(q.lastError().text().toStdString());
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec())
        throw DbError(q.lastError().text().toStdString());
    return q;
}

QVariantList parametriRighe(qint32 anno, qint32 numero, const QList<qint32> &righe)
{
    QVariantList params{anno, numero};
    for (qint32 bns : righe)
        params << bns;
    return params;
}

} // namespace

QSqlQuery queryOrdiniInviati(Database &db)
{
    return prepara(
        db,
        QStringLiteral("SELECT dataor AS Data, numero AS Num, dsccliente AS RagioneSociale, "
                       "dscsede AS Sede, cliente, codsede, codlis, fl1ts, fl2ts, anno FROM testa WHERE ") +
            ordinisql::stato() + QStringLiteral(" = 'T' ORDER BY anno DESC, numero DESC"),
        {});
}

QList<qint32> righeMancanti(Database &db, qint32 anno, qint32 numero)
{
    // Any of the barcode's rows, sought by its key as the one look-up seeks it.
    QSqlQuery q = db.exec(QStringLiteral("SELECT m.bns FROM movimenti m WHERE m.bannoc = ? AND m.bnumer = ? "
                                         "AND NOT EXISTS (SELECT 1 FROM variatil v INNER JOIN codean c "
                                         "ON c.codare = v.codart WHERE c.eanare = %1) ORDER BY m.bns")
                              .arg(barcode::chiaveSql(QStringLiteral("m.eanrig"))),
                          {anno, numero});
    QList<qint32> righe;
    while (q.next())
        righe << q.value(0).toInt();
    return righe;
}

QString testoRigheMancanti(const QList<qint32> &righe)
{
    QStringList parts;
    for (qint32 bns : righe)
        parts << QString::number(bns);
    return parts.join(QStringLiteral(", "));
}

QString didascaliaMancanti(int quante)
{
    return QStringLiteral("Articoli non in fattura: ") + QString::number(quante);
}

QSqlQuery queryRigheMancanti(Database &db, qint32 anno, qint32 numero, const QList<qint32> &righe)
{
    return prepara(db,
                   QStringLiteral("SELECT descrizione AS Descrizione, eanrig AS EAN, prezzo AS Prezzo, "
                                  "colli AS Colli, totrig AS Totale FROM movimenti WHERE bannoc = ? AND "
                                  "bnumer = ? AND bns IN (%1) ORDER BY bns")
                       .arg(segnaposti(righe.size())),
                   parametriRighe(anno, numero, righe));
}

qint32 creaRiordino(Database &db, qint32 anno, qint32 numero, const QList<qint32> &righe, const QDate &oggi)
{
    const std::optional<TestataSalvata> scelto = testataSalvata(db, anno, numero);
    if (!scelto)
        throw DbError("ordine scelto non trovato");

    OrderDraft draft;
    Header &h = draft.header;
    h.anno = oggi.year();
    h.numero = 0; // the next free number of the year, taken inside the transaction
    h.dataor = oggi;
    h.cliente = scelto->cliente;
    h.dsccliente = scelto->dsccliente;
    h.codsede = scelto->codsede;
    h.codlis = scelto->codlis;
    h.fl1ts = scelto->merce;
    h.fl2ts = scelto->fl2ts;
    h.fl3ts = QStringLiteral("I");
    // The same client of a workbook as the order it copies.
    h.cliente_nome = scelto->cliente_nome;
    h.cliente_indirizzo = scelto->cliente_indirizzo;

    // Read first, then write: the lines are copied as they stood, with the fields a re-order
    // takes (the catalogue's grouping and offer fields come back with the next totalling).
    QList<qint32> scelte = righe;
    std::sort(scelte.begin(), scelte.end());
    scelte.erase(std::unique(scelte.begin(), scelte.end()), scelte.end());
    for (const qint32 bns : std::as_const(scelte)) {
        if (std::optional<Line> riga = rigaIntera(db, anno, numero, bns)) {
            Line &l = *riga;
            l.bdator = oggi;
            l.bflag3 = false; // a new order's lines are not sent yet
            l.codgru = 0;
            l.dessot = l.des50 = l.tipoff = l.tipart = l.sel = QString();
            draft.lines.push_back(std::move(l));
        }
    }
    return writeOrder(db, draft);
}

} // namespace orders
