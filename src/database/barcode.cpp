/*
 * Drops a barcode's trailing blanks, in memory or through SQL text, and fits the result to the
 * printed field.
 */
#include "database/barcode.h"

namespace barcode {

QString chiave(QStringView testo)
{
    qsizetype n = testo.size();
    // Only the space goes, as with rtrim(): a tab stays, and a text all blanks gives an empty key.
    while (n > 0 && testo.at(n - 1) == u' ')
        --n;
    return testo.left(n).toString();
}

QString chiave(const QString &testo)
{
    if (testo.isEmpty() || testo.back() != u' ')
        return testo;
    return chiave(QStringView(testo));
}

QString chiaveSql(const QString &espressione)
{
    return QStringLiteral("rtrim(%1)").arg(espressione);
}

QString nonChiaveSql(const QString &colonna)
{
    // A NULL barcode compares as NULL, so a WHERE passes it over.
    return QStringLiteral("%1 <> rtrim(%1)").arg(colonna);
}

QString stampato(QStringView testo)
{
    constexpr qsizetype campo = 13;
    const QString k = chiave(testo);
    // Without this, an empty key would be padded to 13 blanks.
    if (k.isEmpty())
        return k;
    return k.size() >= campo ? k.left(campo) : k.leftJustified(campo, u' ');
}

} // namespace barcode
