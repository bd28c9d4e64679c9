#include "spreadsheets/scaricoordine.h"

#include "core/servers.h"
#include "core/session.h"
#include "download/collegamento.h"
#include "download/documenti.h"
#include "platform/files/fileops.h"
#include "platform/files/rootmap.h"
#include "platform/net/ftpsession.h"
#include "platform/ui/messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fogli {

QString nomeOrdinePendente(qint64 codiceCedi)
{
    return download::codice6(codiceCedi) + QStringLiteral("ordexc.xlsx");
}

bool scarico_ordine(Session &s, const std::function<void(const QString &)> &stato)
{
    const QString cartella = s.unita_disco + s.cartella_dati;
    const QString nome = nomeOrdinePendente(s.codice_cedi);
    // Of two workbooks whose names differ only in case, the download would replace one and remove
    // the other: neither is touched.
    const RootMap::Found found = s.rootMap().find(cartella + nome);
    if (found.isAmbiguous()) {
        download::avvisa(stato, QStringLiteral("Ordine non scaricato: due file hanno lo stesso nome."));
        s.messages().inform(RootMap::ambiguousText(found.ambiguous), msg::Icon::Critical);
        return false;
    }
    download::avvisa(stato, QStringLiteral("Mi sto connettendo al server per l'ordine ...."));
    net::FtpSession ftp;
    QString remota, errore;
    if (!download::collega(s, servers::aggiornamenti(), ftp, &remota, &errore)) {
        // The plain reason follows on a line of its own: the log is not the only place that says it.
        download::avvisa(
            stato, QStringLiteral("Connessione al server non riuscita.Rprovare più tardi....\n") + errore);
        return false;
    }
    download::avvisa(stato, QStringLiteral("Server Connesso...."));
    // A missing folder is told as such: the download is not tried elsewhere.
    if (!download::entraCartella(s, servers::aggiornamenti(), ftp, remota, &errore)) {
        download::avvisa(stato, net::folderFailureText(
                                    ftp.lastFailure(), QStringLiteral("Cartella del server non trovata...."),
                                    QStringLiteral("Cartella del server non accessibile....")) +
                                    errore.mid(ftp.lastError().size()));
        ftp.disconnect();
        return false;
    }
    download::avvisa(stato, QStringLiteral("Scarico Ordine...."));
    const QString locale = found.path;
    QDir().mkpath(QFileInfo(locale).absolutePath());
    if (!ftp.get(nome, locale)) {
        // Only a workbook the server does not hold is nothing to download: no pending order, the
        // usual case, which the window's opening leaves unsaid. Any other failure names its cause,
        // the server's (a transfer cut) or the disk's (a folder in the file's place, a full disk);
        // the copy already here stays as it was.
        const net::Failure failure = ftp.lastFailure();
        ftp.disconnect();
        download::avvisa(stato, failure.problem == net::Problem::NotFound
                                    ? QString()
                                    : QStringLiteral("Ordine non scaricato.Riprovare più tardi....\n") +
                                          failure.text);
        return false;
    }
    // The shop's earlier workbooks go only once the new one is in place.
    QStringList vecchi, rimasti;
    for (const QString &vecchio :
         s.rootMap().matches(cartella + download::codice6(s.codice_cedi) + QStringLiteral("*.xlsx")))
        if (QFileInfo(vecchio) != QFileInfo(locale))
            vecchi << vecchio;
    files::removeFiles(vecchi, &rimasti);
    download::avvisa(stato, QStringLiteral("Files ricevuti....."));
    // One left would be listed beside the new order and could be imported in its place.
    if (!rimasti.isEmpty()) {
        QStringList nomi;
        for (const QString &r : rimasti)
            nomi << QDir::toNativeSeparators(r);
        s.messages().inform(QStringLiteral("L'ordine è scaricato, ma questi fogli precedenti non si possono "
                                           "eliminare:\n%1\nEliminarli a mano, perché non siano importati al "
                                           "posto del nuovo.")
                                .arg(nomi.join(u'\n')),
                            msg::Icon::Exclamation);
    }
    ftp.disconnect();
    return true;
}

} // namespace fogli
