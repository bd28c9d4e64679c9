/*
 * Reads and writes clienti rows and looks up price lists through the database handed in by the
 * caller; the functions keep no state between calls.
 */
#include "shop/cli01logic.h"

#include "platform/db/database.h"

namespace shop::cliente {

std::vector<std::pair<QString, QString>> listini(Database &db)
{
    std::vector<std::pair<QString, QString>> out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT codlis, dsclistino FROM listini ORDER BY codlis"));
    while (q.next())
        out.emplace_back(q.value(QStringLiteral("codlis")).toString(),
                         q.value(QStringLiteral("dsclistino")).toString());
    return out;
}

std::optional<QSqlRecord> leggi(Database &db, qint32 codcliente)
{
    return db.first(QStringLiteral("SELECT * FROM clienti WHERE codcliente = ?"), {codcliente});
}

std::optional<QString> listino(Database &db, const QString &codice)
{
    const auto row = db.seek(QStringLiteral("listini"), QStringLiteral("codlis"), {codice});
    if (!row)
        return std::nullopt;
    return row->value(QStringLiteral("codlis")).toString();
}

void scrivi(Database &db, qint32 codcliente, QVariantMap campi)
{
    Transaction tx(db);
    // The update goes first and its row count decides: 0 means no row has this customer code, so
    // one is inserted. campi is a by-value copy, so the key added for the insert stays out of the
    // caller's map.
    if (db.update(QStringLiteral("clienti"), campi, QStringLiteral("codcliente = ?"), {codcliente}) == 0) {
        campi.insert(QStringLiteral("codcliente"), codcliente);
        db.insert(QStringLiteral("clienti"), campi);
    }
    tx.commit();
}

} // namespace shop::cliente
