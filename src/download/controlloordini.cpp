/*
 * Connects to the order server, lists its files and turns the names that belong to the current
 * customer into readable lines; the names alone carry the data, and no file is opened.
 */
#include "download/controlloordini.h"

#include "core/servers.h"
#include "core/session.h"
#include "download/collegamento.h"
#include "download/documenti.h"

namespace download {

QString rigaOrdineRicevuto(const QString &nomeFile, const QString &code6)
{
    // The name is cut by position: six zeros, six digits of customer, eight characters of day,
    // four of time. Customer 1234 matches "000000001234" at the start.
    if (nomeFile.left(6) != QStringLiteral("000000") || nomeFile.mid(6, 6) != code6)
        return {};
    return QStringLiteral("Ordine Codice Cliente ") + nomeFile.mid(6, 6) +
           QStringLiteral("   <RICEVUTO> il ") + nomeFile.mid(12, 8) + QStringLiteral("  alle ore ") +
           nomeFile.mid(20, 4);
}

bool via_ftp(Session &s, net::FtpSession &ftp, QStringList *righe)
{
    righe->clear();
    QString cartella, errore;
    QStringList nomi;
    if (!collega(s, servers::consorzio(), ftp, &cartella, &errore) || !ftp.list(&nomi)) {
        // An empty text means the connection worked and the listing failed, so the reason is still
        // in the session.
        if (errore.isEmpty())
            errore = ftp.lastError();
        s.messages().inform(QStringLiteral("Collegamento non riuscito,riprovare .... \n") + errore,
                            msg::Icon::Critical);
        return false;
    }
    const QString code6 = codice6(s.codice_cedi);
    for (const QString &nome : nomi) {
        const QString riga = rigaOrdineRicevuto(nome, code6);
        if (!riga.isEmpty())
            righe->append(riga);
    }
    return true;
}

} // namespace download
