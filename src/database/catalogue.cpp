#include "database/catalogue.h"

#include "platform/db/database.h"

#include <QSqlRecord>

namespace catalogo {

std::optional<qint32> articoloDelBarcode(Database &db, const QString &eanare)
{
    const auto r = db.seek(QStringLiteral("codean"), QStringLiteral("keyean"), {eanare});
    if (!r)
        return std::nullopt;
    return r->value(QStringLiteral("codare")).toInt();
}

std::optional<QString> barcodeDellArticolo(Database &db, qint32 codare)
{
    const auto r = db.seek(QStringLiteral("codean"), QStringLiteral("codare"), {codare});
    if (!r)
        return std::nullopt;
    return r->value(QStringLiteral("eanare")).toString();
}

} // namespace catalogo
