/*
 * Wraps the FTP steps shared by the download routines: connecting by role, entering a folder,
 * wording a failure and fetching files that are then deleted on the server. Callers connect first,
 * since the other functions work on the session's current state and last error.
 */
#include "download/collegamento.h"

#include "core/servers.h"
#include "core/session.h"
#include "platform/files/rootmap.h"

#include <QDir>

namespace download {

bool collega(const Session &s, const net::ServerRole &role, net::FtpSession &ftp, QString *cartella,
             QString *errore)
{
    return servers::collega(s, role, ftp, cartella, errore);
}

bool entraCartella(const Session &s, const net::ServerRole &role, net::FtpSession &ftp,
                   const QString &cartella, QString *errore)
{
    if (ftp.changeFolder(cartella))
        return true;
    *errore = ftp.lastError() + QStringLiteral(" Cartella: \"%1\", indicata da folder nel gruppo [%2] di %3.")
                                    .arg(cartella, role.name, QDir::toNativeSeparators(servers::fileIni(s)));
    return false;
}

QString motivoScarico(const net::FtpSession &ftp, const QString &cartellaMancante)
{
    // With no folder failure the text is the file's error alone, without an empty first line.
    return cartellaMancante.isEmpty() ? ftp.lastError() : cartellaMancante + u'\n' + ftp.lastError();
}

int scaricaEdElimina(net::FtpSession &ftp, const QString &pattern, const QString &cartella,
                     const Stato &stato, QString *errore)
{
    // Keeps the first failure only: later ones find the text already set. The caller must
    // therefore pass an empty string.
    const auto fallito = [&ftp, errore] {
        if (errore && errore->isEmpty())
            *errore = ftp.lastError();
    };
    QStringList nomi, saltati;
    if (!ftp.list(&nomi, &saltati)) {
        fallito();
        return 0;
    }
    for (const QString &nome : saltati)
        avvisa(stato, QStringLiteral("Nome di file non valido, non scaricato: ") + nome);
    // Fetches in a fixed order, whatever order the server lists the names in.
    std::sort(nomi.begin(), nomi.end(), RootMap::nameLess);
    QDir().mkpath(cartella);
    int scaricati = 0;
    for (const QString &nome : nomi) {
        if (!RootMap::wildcardMatch(pattern, nome))
            continue;
        // A document not whole here stays on the server for the next run; the label says why.
        if (!ftp.get(nome, QDir(cartella).filePath(nome))) {
            fallito();
            avvisa(stato, ftp.lastError());
            continue;
        }
        // Counted before the deletion, so a file that stays on the server still counts as fetched.
        ++scaricati;
        // A failed deletion only means the document comes again next time.
        ftp.remove(nome);
    }
    return scaricati;
}

void avvisa(const Stato &stato, const QString &testo)
{
    if (stato)
        stato(testo);
}

} // namespace download
