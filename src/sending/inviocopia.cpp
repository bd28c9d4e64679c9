#include "sending/invio.h"

#include "core/servers.h"
#include "core/session.h"
#include "platform/files/fileops.h"
#include "sending/arrivo.h"
#include "sending/orderfile.h"
#include "sending/testiinvio.h"

#include <QDir>

// The main window's mailing: the XXX copy of what was mailed, written in the marking's transaction,
// then uploaded to the shop's area on the site.
namespace sending {

void Invio::copiaECarica(Posta &posta, const Spedizione &spedizione, const QDateTime &adesso, Esito &esito,
                         const QString &chiude)
{
    // The main window: the XXX copy of what was mailed, then its upload.
    if (m_state.codice_cedi_sede != 0)
        m_state.codice_file = m_state.codice_cedi_sede;
    XxxCopy copia;
    copia.oggi = adesso.date();
    copia.codiceFile = m_state.codice_file;
    const QString percorso =
        m_s.unita_disco.text() + QStringLiteral("\\tarvek\\") +
        orderFileName(OrderFileKind::Xxx, m_state.codice_file, m_state.numero_ordine, adesso);
    copia.localPath = m_s.local(percorso);
    esito.nomefile = percorso;
    const Marcatura m = segna(posta.blocco, [&] {
        const Marcatura marcatura = segnoTrasmessiPosta(m_s.dati, spedizione.inviati, copia, m_avanzamento);
        chiudiInvio(m_s.dati, chiude);
        return marcatura;
    });
    if (m.nonSegnato)
        return;
    esitoMarcatura(m, false);
    esito.marcati = !m.nulla();
    if (!copia.written) {
        m_status(QStringLiteral("Impossibile scrivere il file ") + QDir::toNativeSeparators(copia.localPath) +
                 QStringLiteral(": ") + files::cannotWriteReason(copia.localPath));
        return;
    }
    uploadCopia(esito);
}

void Invio::uploadCopia(Esito &esito)
{
    MessageService &messages = m_s.messages();
    // The mail went and its orders are marked: what failed is the copy alone, and the clerk must not
    // send the order again for it.
    const QString soloCopia =
        QStringLiteral("\n\nL'ordine è stato inviato per posta") +
        (esito.marcati ? QStringLiteral(" e i suoi ordini sono segnati come inviati") : QString()) +
        QStringLiteral(": NON va inviato di nuovo. Non è stata caricata sul sito solo la sua copia ") +
        fileName(esito.nomefile) + QLatin1Char('.');
    QString cartella, error;
    const std::unique_ptr<Uploader> ftp = m_transport.uploader();
    if (!servers::collega(m_s, servers::documenti(), *ftp, &cartella, &error)) {
        messages.inform(QStringLiteral("ATTENZIONE !!! CONNESSIONE NON DISPONIBILE ....\n") + error +
                            soloCopia,
                        msg::Icon::Critical, testi::fendo);
        return;
    }
    const QString remoteFolder = cartella + QStringLiteral("/clienti/ordini/");
    if (!ftp->changeFolder(remoteFolder)) {
        ftp->disconnect();
        messages.inform(net::folderFailureText(
                            ftp->lastFailure(),
                            QStringLiteral("ATTENZIONE!!! AREA CLIENTI SUL SITO NON TROVATA ..."),
                            QStringLiteral("ATTENZIONE!!! AREA CLIENTI SUL SITO NON ACCESSIBILE ...")) +
                            soloCopia,
                        msg::Icon::Critical, testi::fendo);
        return;
    }
    // As the order file: a copy already there is never replaced.
    NomiSulServer nomi = nomiSulServer(fileName(esito.nomefile), nomiNostri());
    m_status(QStringLiteral("File locale  ") + QDir::toNativeSeparators(m_s.local(esito.nomefile)));
    QString remoto;
    nomi.scelta.taking = [this, &remoto](const QString &nome) {
        remoto = nome;
        m_status(QStringLiteral("File remoto  ") + nome);
        return QString();
    };
    if (!ftp->put(m_s.local(esito.nomefile), nomi.primo, nomi.scelta)) {
        error = ftp->lastError();
        ftp->disconnect();
        // What failed is the copy alone: the box opens with it, not with a word to send again.
        messages.inform(QStringLiteral("Copia dell'ordine non caricata sul sito: ") + error +
                            nellaCartella(remoteFolder) + soloCopia,
                        msg::Icon::Critical);
        return;
    }
    // With orders left out, the box that names them says that the others went.
    const QString preso = ftp->takenAway() ? giaPreso(remoto) : QString();
    if (!preso.isEmpty())
        m_status(preso);
    if (m_esclusi.isEmpty())
        messages.inform(QStringLiteral("Ordine Trasmesso con successo ") +
                            (preso.isEmpty() ? QString() : QLatin1Char('\n') + preso),
                        msg::Icon::Information);
    ftp->disconnect();
    esito.svuotaCaselle = true;
}

} // namespace sending
