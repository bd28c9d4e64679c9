#include "orders/orderstore.h"

#include "platform/db/database.h"
#include "platform/vb/dates.h"

#include <iterator>
#include <QSqlError>
#include <QStringList>

namespace orders {

QString dateText(const QDate &date)
{
    // Dates are stored as ISO text; a missing date is the date zero.
    return vb::toDbText(date.isValid() ? QDateTime(date, QTime(0, 0)) : vb::dateZero());
}

qint32 nextNumber(Database &db, qint32 anno)
{
    const QVariant last = db.scalar(QStringLiteral("SELECT MAX(numero) FROM testa WHERE anno = ?"), {anno});
    return last.isNull() ? 1 : last.toInt() + 1;
}

qint16 nextLine(Database &db, qint32 anno, qint32 numero)
{
    const QVariant last = db.scalar(
        QStringLiteral("SELECT MAX(bns) FROM movimenti WHERE bannoc = ? AND bnumer = ?"), {anno, numero});
    return last.isNull() ? qint16(1) : qint16(last.toInt() + 1);
}

static bool headerExists(Database &db, qint32 anno, qint32 numero)
{
    return db.first(QStringLiteral("SELECT numero FROM testa WHERE anno = ? AND numero = ?"), {anno, numero})
        .has_value();
}

void insertHeader(Database &db, Header &header)
{
    // The number shown when the creator loaded is only a proposal: take the next free one when
    // it was taken in the meantime. The savepoint keeps look-up and insert together.
    Transaction tx(db);
    if (header.numero == 0 || headerExists(db, header.anno, header.numero))
        header.numero = nextNumber(db, header.anno);
    db.insert(QStringLiteral("testa"), {
                                           {QStringLiteral("anno"), header.anno},
                                           {QStringLiteral("numero"), header.numero},
                                           {QStringLiteral("dataor"), dateText(header.dataor)},
                                           {QStringLiteral("cliente"), header.cliente},
                                           {QStringLiteral("dsccliente"), header.dsccliente},
                                           {QStringLiteral("codsede"), header.codsede},
                                           {QStringLiteral("dscsede"), header.dscsede},
                                           {QStringLiteral("codlis"), header.codlis},
                                           {QStringLiteral("fl1ts"), header.fl1ts},
                                           {QStringLiteral("fl3ts"), header.fl3ts},
                                       });
    tx.commit();
}

LineWriter::LineWriter(Database &db) : m_insert(db.connection())
{
    static const char *const columns[] = {
        "bannoc", "bnumer",   "bns",    "bdator", "articoli", "eanrig", "descrizione", "unitam", "imballo",
        "prezzo", "quantita", "colli",  "totrig", "iva",      "desgru", "codgru",      "dessot", "des50",
        "tipoff", "tipart",   "desfor", "note",   "bflag1",   "bflag2", "bflag3",      "sel"};
    QStringList names;
    for (const char *c : columns)
        names << QLatin1String(c);
    const QString sql = QStringLiteral("INSERT INTO movimenti (%1) VALUES (%2)")
                            .arg(names.join(u','), QStringList(names.size(), QStringLiteral("?")).join(u','));
    if (!m_insert.prepare(sql))
        throw DbError(m_insert.lastError().text().toStdString());
}

void LineWriter::write(const Line &l)
{
    const QVariant values[] = {l.bannoc,         l.bnumer, l.bns,         dateText(l.bdator),
                               l.articoli,       l.eanrig, l.descrizione, l.unitam,
                               l.imballo,        l.prezzo, l.quantita,    l.colli,
                               l.totrig,         l.iva,    l.desgru,      l.codgru,
                               l.dessot,         l.des50,  l.tipoff,      l.tipart,
                               l.desfor,         l.note,   l.bflag1,      l.bflag2,
                               l.bflag3 ? 1 : 0, l.sel};
    for (int i = 0; i < int(std::size(values)); ++i)
        m_insert.bindValue(i, values[i]);
    if (!m_insert.exec())
        throw DbError(m_insert.lastError().text().toStdString());
}

void insertLine(Database &db, const Line &line)
{
    LineWriter(db).write(line);
}

} // namespace orders
