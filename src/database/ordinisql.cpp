#include "database/ordinisql.h"

namespace ordinisql {

namespace {
QString colonna(const QString &alias, const char *nome)
{
    return alias.isEmpty() ? QLatin1String(nome) : alias + QLatin1Char('.') + QLatin1String(nome);
}
} // namespace

QString stato(const QString &testa)
{
    return QStringLiteral("trim(coalesce(%1, ''))").arg(colonna(testa, "fl3ts"));
}

QString ordineDaInviare(const QString &testa)
{
    return stato(testa) + QStringLiteral(" = 'I'");
}

QString rigaDaInviare(const QString &riga)
{
    return QStringLiteral("coalesce(%1, 0) = 0").arg(colonna(riga, "bflag3"));
}

QString rigaInviata(const QString &riga)
{
    return QStringLiteral("coalesce(%1, 0) <> 0").arg(colonna(riga, "bflag3"));
}

} // namespace ordinisql
