#include "sending/invio.h"

#include "core/servers.h"
#include "core/session.h"
#include "platform/db/database.h"
#include "platform/files/fileops.h"
#include "platform/files/readfile.h"
#include "sending/arrivo.h"
#include "sending/orderfile.h"
#include "sending/testiinvio.h"

#include <QDir>
#include <QFileInfo>

// The main window's mailing: the XXX copy of what was mailed, written in the marking's transaction,
// then uploaded to the shop's area on the site.
namespace sending {

namespace {

// The status line of a copy that is not on the site.
const QString copiaNonCaricata = QStringLiteral("COPIA DELL'ORDINE NON CARICATA SUL SITO: ");

// A sending mode as the shop record's frame "Invio ordine" names it.
QString modoDiInvio(qint16 modo)
{
    static const char *const modi[] = {"Automatico", "Outlook", "Manuale", "FTP", "FTP_Ag"};
    return modo >= 0 && modo < qint16(std::size(modi)) ? QString::fromLatin1(modi[modo])
                                                       : QString::number(modo);
}

} // namespace

QString Invio::chiFaLaCopia() const
{
    // Only a mail of the main window makes the copy: with another sending mode none comes.
    if (m_s.modo_invio == 0)
        return QStringLiteral("la fa il prossimo invio per posta dalla finestra principale");
    return QStringLiteral("la fa solo un invio per posta dalla finestra principale (modo di invio "
                          "\"Automatico\"): con il modo di invio \"%1\" scelto ora resta da fare")
        .arg(modoDiInvio(m_s.modo_invio));
}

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
    uploadCopia(esito, copia.righe);
}

void Invio::uploadCopia(Esito &esito, const SentOrders &righe)
{
    MessageService &messages = m_s.messages();
    const QString nome = fileName(esito.nomefile);
    const QString locale = m_s.local(esito.nomefile);
    // The mail went and its orders are marked: what failed is the copy alone, and the clerk must not
    // send the order again for it. Its lines wait for the next copy.
    const QString soloCopia =
        QStringLiteral("\n\nL'ordine è stato inviato per posta") +
        (esito.marcati ? QStringLiteral(" e i suoi ordini sono segnati come inviati") : QString()) +
        QStringLiteral(": NON va inviato di nuovo. Non è stata caricata sul sito solo la sua copia ") + nome +
        QLatin1Char('.');
    const QString daFare = QStringLiteral("\nLa copia resta da fare: ") + chiFaLaCopia() + QLatin1Char('.');
    // What failed is the copy alone: the box opens with it, not with a word to send again.
    const auto nonCaricata = [&](const QString &testa, const QString &perche, const QString &titolo = {}) {
        m_status(copiaNonCaricata + nome);
        messages.inform(testa + perche + soloCopia + daFare, msg::Icon::Critical, titolo);
    };
    const QString inCorso = percorsoCopiaInCorso(m_s);
    // The copy of an earlier sending, not yet found on the site or not, goes first.
    if (const QFileInfo prima(inCorso); prima.exists() || prima.isSymLink()) {
        nonCaricata(
            QStringLiteral("Copia dell'ordine non caricata sul sito: "),
            QStringLiteral("non si sa ancora se la copia di un invio precedente è arrivata sul sito (") +
                QDir::toNativeSeparators(inCorso) + QStringLiteral(")."));
        return;
    }
    QString cartella, error;
    const std::unique_ptr<Uploader> ftp = m_transport.uploader();
    if (!servers::collega(m_s, servers::documenti(), *ftp, &cartella, &error)) {
        nonCaricata(QStringLiteral("ATTENZIONE !!! CONNESSIONE NON DISPONIBILE ....\n"), error, testi::fendo);
        return;
    }
    const QString remoteFolder = cartella + QStringLiteral("/clienti/ordini/");
    if (!ftp->changeFolder(remoteFolder)) {
        ftp->disconnect();
        nonCaricata(
            net::folderFailureText(ftp->lastFailure(),
                                   QStringLiteral("ATTENZIONE!!! AREA CLIENTI SUL SITO NON TROVATA ..."),
                                   QStringLiteral("ATTENZIONE!!! AREA CLIENTI SUL SITO NON ACCESSIBILE ...")),
            {}, testi::fendo);
        return;
    }
    // As the order file: a copy already there is never replaced.
    NomiSulServer nomi = nomiSulServer(nome, nomiNostri());
    m_status(QStringLiteral("File locale  ") + QDir::toNativeSeparators(locale));
    // The record before the first byte: a copy cut on its way is found by the next sending.
    InvioInCorso record{servers::documenti().name,
                        remoteFolder,
                        nomi.primo,
                        ftp->directUpload().yes ? QString() : net::FtpSession::passingName(nomi.primo),
                        QFileInfo(locale).size(),
                        files::digestOf(locale).value_or(QByteArray()),
                        righe};
    record.id = nuovoId();
    record.passi.emplace();
    record.nomeLibero = false;
    if (!righe.carried.isEmpty() && !scriviInvioInCorso(inCorso, record, &error)) {
        ftp->disconnect();
        nonCaricata(QStringLiteral("Copia dell'ordine non caricata sul sito: "),
                    QStringLiteral("impossibile scrivere ") + QDir::toNativeSeparators(inCorso) +
                        QStringLiteral(" (") + error + QStringLiteral(")."));
        return;
    }
    nomi.scelta.taking = [this, &record, &inCorso](const QString &preso) {
        m_status(QStringLiteral("File remoto  ") + preso);
        record.file = preso;
        record.nomeLibero = true;
        QString errore;
        if (record.inviati.carried.isEmpty() || scriviInvioInCorso(inCorso, record, &errore))
            return QString();
        return QStringLiteral("Impossibile scrivere ") + QDir::toNativeSeparators(inCorso) +
               QStringLiteral(" (") + errore + QStringLiteral("): il file non è stato caricato.");
    };
    if (!ftp->put(locale, nomi.primo, nomi.scelta)) {
        error = ftp->lastError();
        const bool rifiutata = nessunFileArrivato(ftp->lastFailure().problem);
        // Stopped before its transfer began: no passing file went up, and the site is not asked.
        if (!record.nomeLibero && !ftp->storeSent())
            record.parte.clear();
        ftp->disconnect();
        // Where the copy stands is asked of the site at once, on a new connection.
        const DoveLaCopia dove = righe.carried.isEmpty() ? DoveLaCopia{Copia::DaRifare, {}}
                                                         : assestaCopia(record, inCorso, rifiutata);
        if (dove.stato != Copia::SulSito) {
            m_status(copiaNonCaricata + record.file);
            messages.inform(QStringLiteral("Copia dell'ordine non caricata sul sito: ") + error +
                                nellaCartella(remoteFolder) + soloCopia + QLatin1Char('\n') + dove.parole,
                            msg::Icon::Critical);
            return;
        }
        m_status(QStringLiteral("La risposta del server non è arrivata, ma la copia ") + record.file +
                 QStringLiteral(" è sul sito intera"));
    } else {
        const bool presa = ftp->takenAway();
        ftp->disconnect();
        QString perche;
        if (!righe.carried.isEmpty() && !copiaSulSito(record, inCorso, &perche))
            m_status(QStringLiteral("La copia ") + record.file +
                     QStringLiteral(" è sul sito, ma le sue righe non sono state segnate come copiate (") +
                     perche + QStringLiteral("): il prossimo invio la controlla."));
        // The site's own pickup took the copy at once: it is the site's, not the distributor's.
        if (presa) {
            const QString parole =
                QStringLiteral("La copia %1 è arrivata sul sito, che l'ha già presa.").arg(record.file);
            m_status(parole);
            if (m_esclusi.isEmpty())
                messages.inform(trasmesso(Portato::Documento) + u'\n' + parole, msg::Icon::Information);
            esito.svuotaCaselle = true;
            return;
        }
    }
    // With orders left out, the box that names them says that the others went.
    if (m_esclusi.isEmpty())
        messages.inform(trasmesso(Portato::Documento), msg::Icon::Information);
    esito.svuotaCaselle = true;
}

bool Invio::copiaSulSito(const InvioInCorso &r, const QString &inCorso, QString *perche)
{
    try {
        Transaction tx(m_s.dati);
        segnaCopiate(m_s.dati, r.inviati);
        tx.commit();
    } catch (const DbError &e) {
        *perche = QString::fromUtf8(e.what());
        return false;
    }
    togliRegistro(inCorso, false);
    return true;
}

Invio::DoveLaCopia Invio::assestaCopia(const InvioInCorso &r, const QString &inCorso, bool rifiutata)
{
    // Left for the next sending, which asks again; until then no new copy goes.
    const auto daControllare = [&r](const QString &perche) {
        return DoveLaCopia{
            Copia::DaControllare,
            QStringLiteral("Non è stato possibile controllare se la copia %1 è arrivata sul sito: %2\nIl "
                           "prossimo invio la controlla; fino ad allora le copie dei nuovi invii non si "
                           "caricano.")
                    .arg(r.file, perche) +
                nellaCartella(r.cartella)};
    };
    QString perche, parole, motivo;
    Visto visto{net::Presence::Absent, r.parte.isEmpty() ? net::Presence::Absent : net::Presence::Unknown};
    // A copy whose name the site never said free went under no name the site reads: only its passing
    // file may be there (parteTolta), and on the direct road nothing went, the site not asked at all.
    if (r.nomeLibero) {
        const std::unique_ptr<Uploader> ftp = cartellaInCorso(r, &motivo);
        if (!ftp)
            return daControllare(motivo);
        Arrivo a = dopoLaCopiaTolta(r, arrivo(*ftp, r, nomiNostri(&r), &visto, nullptr, &perche), visto);
        if (rifiutata && visto.file != net::Presence::Present &&
            (a == Arrivo::Sparito || a == Arrivo::Ignoto))
            a = Arrivo::Assente;
        // The site answered "not now" (a 4xx, a line cut, silence): a later question may tell.
        if (a == Arrivo::Ignoto && visto.perOra) {
            ftp->disconnect();
            return daControllare(perche);
        }
        if (a == Arrivo::Intero) {
            if (!r.parte.isEmpty() && visto.parte != net::Presence::Absent)
                ftp->remove(r.parte);
            ftp->disconnect();
            if (!copiaSulSito(r, inCorso, &perche))
                return {Copia::DaControllare,
                        QStringLiteral("La copia %1 è sul sito, ma le sue righe non sono state segnate come "
                                       "copiate (%2): il prossimo invio la controlla.")
                            .arg(r.file, perche)};
            return {Copia::SulSito, QStringLiteral("La copia %1 è sul sito.").arg(r.file)};
        }
        InvioInCorso tolta = r;
        if (a == Arrivo::Tagliato && !togliCopia(*ftp, tolta, inCorso))
            parole = QStringLiteral("ATTENZIONE: la copia %1 è arrivata incompleta sul sito e non è stato "
                                    "possibile cancellarla: cancellarla a mano.\n")
                         .arg(r.file) +
                     ftp->lastError() + nellaCartella(r.cartella) + QLatin1Char('\n');
        else if (a == Arrivo::Tagliato)
            parole = QStringLiteral("La copia %1 era arrivata incompleta sul sito: è stata cancellata.\n")
                         .arg(r.file);
        else if (a == Arrivo::Sparito || a == Arrivo::Ignoto)
            parole =
                QStringLiteral("Non si può sapere se la copia %1 è arrivata sul sito (%2): si fa di nuovo, "
                               "e il sito può averla due volte.\n")
                    .arg(r.file,
                         a == Arrivo::Sparito ? QStringLiteral("il sito può averla già presa") : perche);
        else
            parole = QStringLiteral("La copia %1 non è sul sito.\n").arg(r.file);
        ftp->disconnect();
    }
    // What the upload left under its passing name goes; the record with it, or set aside until it can.
    QString rimasta;
    if (!r.parte.isEmpty() && visto.parte != net::Presence::Absent && !parteTolta(r, &motivo))
        rimasta = parteRimasta(r, inCorso, motivo) + QLatin1Char('\n');
    else
        togliRegistro(inCorso, false);
    return {Copia::DaRifare,
            parole + rimasta + QStringLiteral("La copia resta da fare: ") + chiFaLaCopia() + u'.'};
}

void Invio::riprendiCopia()
{
    const QString inCorso = percorsoCopiaInCorso(m_s);
    const LetturaInCorso l = leggiInvioInCorso(inCorso);
    if (!l.illeggibile.isEmpty()) {
        m_s.messages().inform(QStringLiteral("ATTENZIONE: il registro della copia XXX di un invio precedente "
                                             "non si può leggere (%1: %2): le copie dei nuovi invii non si "
                                             "caricano finché resta. Controllare la copia sul sito, poi "
                                             "cancellarlo a mano.")
                                  .arg(QDir::toNativeSeparators(inCorso), l.illeggibile),
                              msg::Icon::Exclamation);
        return;
    }
    if (!l.record)
        return;
    const DoveLaCopia dove = assestaCopia(*l.record, inCorso, false);
    const QString testa =
        l.record->nomeLibero
            ? QStringLiteral("La copia XXX di un invio precedente, interrotto: ")
            : QStringLiteral("La copia %1 di un invio precedente, interrotto prima che prendesse il suo nome "
                             "sul sito: ")
                  .arg(l.record->file);
    if (dove.stato == Copia::SulSito)
        m_status(testa + dove.parole);
    else
        m_s.messages().inform(testa + dove.parole, msg::Icon::Exclamation);
}

} // namespace sending
