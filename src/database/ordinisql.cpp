/*
 * Composes SQL text and runs nothing. Arguments go into the text unquoted, so callers pass
 * aliases, column names, SQL expressions or placeholders, not raw values.
 */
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
    // Without coalesce a null flag would satisfy neither this condition nor rigaInviata's.
    return QStringLiteral("coalesce(%1, 0) = 0").arg(colonna(riga, "bflag3"));
}

QString rigaInviata(const QString &riga)
{
    return QStringLiteral("coalesce(%1, 0) <> 0").arg(colonna(riga, "bflag3"));
}

// The ORDER BY term is 0 for the named site and 1 for the shop's own, so LIMIT 1 takes the named
// one when both rows match.
QString sedeNominata(const QString &colonne, const QString &cliente, const QString &codsede)
{
    // The site itself first, else the shop's own; the order names no outer column, which a
    // correlated subquery's may not.
    return QStringLiteral("SELECT %1 FROM sedi WHERE (codcliente = %2 AND codsede = %3) OR (codcliente = 1 "
                          "AND codsede = 0) ORDER BY codcliente = 1 AND codsede = 0 LIMIT 1")
        .arg(colonne, cliente, codsede);
}

QString nomeSede(const QString &cliente, const QString &codsede)
{
    return sedeNominata(QStringLiteral("dscsede"), cliente, codsede);
}

} // namespace ordinisql
