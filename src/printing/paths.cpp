/*
 * Joins drive, data folder and name as plain text, so the folder must bring its own backslash at
 * both ends, as the default one does.
 */
#include "printing/paths.h"

#include "core/session.h"

namespace printing {

QString cartellaDati(const Session &s)
{
    return s.cartella_dati.isEmpty() ? QStringLiteral("\\tarvek\\") : s.cartella_dati;
}

QString suC(const Session &s, const QString &name)
{
    return QStringLiteral("C:") + cartellaDati(s) + name;
}

QString suUnita(const Session &s, const QString &name)
{
    const QString unita = s.unita_disco.text().isEmpty() ? QStringLiteral("C:") : s.unita_disco.text();
    return unita + cartellaDati(s) + name;
}

} // namespace printing
