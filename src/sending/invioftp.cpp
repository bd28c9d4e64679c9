#include "sending/invio.h"

#include "core/servers.h"
#include "core/session.h"
#include "platform/db/database.h"
#include "platform/files/readfile.h"
#include "platform/net/ftpsession.h"
#include "sending/arrivo.h"
#include "sending/letturaincorso.h"
#include "sending/orderfile.h"
#include "sending/testiinvio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

// The FTP road of a sending: the order file up to the distributor's server (mode 3) or the agent's
// folder (mode 4), under the record of a sending in flight, then marked and noticed by mail.
namespace sending {
namespace {

const QString collegamentoFallito = QStringLiteral("Collegamento non riuscito,riprovare .... ");

} // namespace

Esito Invio::viaFtp(Spedizione spedizione)
{
    return caricaFtp(false, spedizione);
}

Esito Invio::viaFtpA(Spedizione spedizione)
{
    return caricaFtp(true, spedizione);
}

// The steps: the sending's first checks; the server's folder entered; the archive locked and the
// file checked against it; a free number and a free name; the record of the upload written; the file
// up; its orders marked.
Esito Invio::caricaFtp(bool agente, Spedizione &spedizione)
{
    Esito esito;
    esito.eseguito = true;
    esito.nomefile = spedizione.nomefile;
    if (!agenteImpostato(agente))
        return esito;
    const net::ServerRole &role = agente ? servers::aggiornamenti() : servers::ordini();
    QString cartellaRemota;
    const std::unique_ptr<Uploader> ftp = cartellaDiCaricamento(role, agente, &cartellaRemota);
    if (!ftp)
        return esito;
    // Checked under the lock against what is stored, the file may be rebuilt without some orders,
    // under another name.
    std::unique_ptr<Transaction> blocco = bloccaArchivio(spedizione);
    // A step that fails lets the archive and the server go before the clerk reads why.
    const auto fallito = [&](const QString &perche) {
        blocco.reset();
        ftp->disconnect();
        if (!perche.isEmpty()) {
            m_status(testi::nonInviato);
            m_s.messages().inform(perche, msg::Icon::Critical);
        }
        return esito;
    };
    if (!blocco)
        return fallito({});
    QString perche;
    if (!numeroLibero(spedizione, &perche))
        return fallito(perche);
    esito.nomefile = spedizione.nomefile;
    const NomiSulServer nomi = nomiLiberi(spedizione);
    const bool diretto = caricamentoDiretto(*ftp, nomi.primo);
    const QString inCorso = percorsoInvioInCorso(m_s);
    std::optional<InvioInCorso> record =
        registraCaricamento(role, cartellaRemota, nomi.primo, diretto, spedizione, inCorso, &perche);
    if (!record)
        return fallito(perche);
    const QString numero =
        record->numero ? numeroRicevuto(*record->numero, spedizione.inviati.orders) : QString();
    if (!numero.isEmpty())
        m_status(numero);
    const QString proprio = remoteOrderName(fileName(spedizione.nomefile));
    if (!carica(*ftp, *record, m_s.local(spedizione.nomefile), inCorso, diretto, blocco,
                sceltaDelNome(nomi.scelta, proprio, *record, inCorso)))
        return esito;
    const bool preso = ftp->takenAway();
    ftp->disconnect();
    segnaCaricati(blocco, spedizione, *record, inCorso, esito, preso);
    return esito;
}

bool Invio::agenteImpostato(bool agente)
{
    // An agent name of blanks is no name; one with trailing blanks is used as stored.
    if (!agente || !m_state.distributore.trimmed().isEmpty())
        return true;
    m_s.messages().inform(QStringLiteral("ATTENZIONE!!! NOME AGENTE NON IMPOSTATO AREA CLIENTE  ..."),
                          msg::Icon::Critical, testi::fendo);
    return false;
}

std::unique_ptr<Uploader> Invio::cartellaDiCaricamento(const net::ServerRole &role, bool agente,
                                                       QString *cartellaRemota)
{
    MessageService &messages = m_s.messages();
    QString cartella, error;
    std::unique_ptr<Uploader> ftp = m_transport.uploader();
    if (!servers::collega(m_s, role, *ftp, &cartella, &error)) {
        messages.inform(collegamentoFallito + QLatin1Char('\n') + error, msg::Icon::Critical);
        return nullptr;
    }
    m_status(QStringLiteral("Server pronto per la trasmissione  "));
    // Every step is checked: a file put in the wrong folder never reaches the distributor.
    *cartellaRemota = agente ? cartella + QStringLiteral("/AGENTI/") + m_state.distributore
                             : cartella + QStringLiteral("/tarvek");
    if (ftp->changeFolder(*cartellaRemota))
        return ftp;
    ftp->disconnect();
    if (agente)
        messages.inform(net::folderFailureText(
                            ftp->lastFailure(),
                            QStringLiteral("ATTENZIONE!!! CARTELLA AGENTE NON PRESENTE SU INTERNET  ..."),
                            QStringLiteral("ATTENZIONE!!! CARTELLA AGENTE NON ACCESSIBILE SU INTERNET  ...")),
                        msg::Icon::Critical, testi::fendo);
    else
        messages.inform(testi::trasmissioneFallita + ftp->lastError() + nellaCartella(*cartellaRemota),
                        msg::Icon::Critical);
    return nullptr;
}

bool Invio::numeroLibero(Spedizione &spedizione, QString *perche)
{
    // A file built before a cut sending was settled may carry the number the cut file keeps on the
    // server: it takes the next free one.
    const std::optional<NumeroFile> n = numeroNelFile(m_s.local(spedizione.nomefile));
    if (!n || !numeroUsato(m_s.dati, *n))
        return true;
    const std::optional<Rifatto> rinumerato = spedizione.senza ? spedizione.senza({}) : std::nullopt;
    if (!rinumerato || rinumerato->inviati.carried.isEmpty()) {
        m_daRifare = true;
        *perche = QStringLiteral("L'ordine NON è stato inviato: il numero %1 del file è già di un file "
                                 "inviato.\nCreare di nuovo il file.")
                      .arg(n->numero);
        return false;
    }
    rifatto(spedizione, *rinumerato);
    return true;
}

NomiSulServer Invio::nomiLiberi(const Spedizione &spedizione)
{
    // A file the server already holds is never replaced: a second sending within the minute goes
    // under the next free name.
    const NomiSulServer nomi = nomiSulServer(remoteOrderName(fileName(spedizione.nomefile)), nomiNostri());
    m_status(QStringLiteral("File locale  ") + QDir::toNativeSeparators(m_s.local(spedizione.nomefile)));
    return nomi;
}

QStringList Invio::nomiNostri(const InvioInCorso *tranne)
{
    QStringList nomi;
    QSqlQuery q = m_s.dati.exec(QStringLiteral("SELECT file FROM file_inviati WHERE file IS NOT NULL"));
    while (q.next())
        nomi << q.value(0).toString();
    // Every record of a sending in flight: the order's, the mail copy's, and those set aside for a
    // passing file left on a server.
    for (const QString &percorso :
         QStringList{percorsoInvioInCorso(m_s), percorsoCopiaInCorso(m_s)} + partiRimaste(m_s)) {
        if (const LetturaInCorso l = leggiInvioInCorso(percorso); l.record) {
            nomi << l.record->file;
            if (!l.record->parte.isEmpty())
                nomi << l.record->parte;
        }
    }
    // A record being settled asks whether its own names hold its file: they are the question.
    if (tranne) {
        nomi.removeAll(tranne->file);
        nomi.removeAll(tranne->parte);
    }
    nomi.removeAll(QString());
    return nomi;
}

net::FtpSession::Naming Invio::sceltaDelNome(net::FtpSession::Naming scelta, const QString &proprio,
                                             InvioInCorso &record, const QString &inCorso)
{
    // The name the server says is free is told, and the record says it before the file takes it.
    scelta.taking = [this, proprio, &record, inCorso](const QString &remoto) {
        if (remoto != proprio)
            m_status(QStringLiteral("Il file ") + proprio +
                     QStringLiteral(" è già sul server: questo invio va con il nome del minuto successivo "
                                    "libero"));
        m_status(QStringLiteral("File remoto  ") + remoto);
        record.file = remoto;
        record.nomeLibero = true;
        QString error;
        if (scriviInvioInCorso(inCorso, record, &error))
            return QString();
        return QStringLiteral("Impossibile scrivere ") + QDir::toNativeSeparators(inCorso) +
               QStringLiteral(" (") + error + QStringLiteral("): il file non è stato caricato.");
    };
    return scelta;
}

bool Invio::caricamentoDiretto(const Uploader &ftp, const QString &remoto)
{
    // Only a plain yes sends under the file's own name; a value neither yes nor no is told, and the file
    // takes the passing name, which a cut transfer never leaves under the name the other side reads.
    const net::YesNo direttoScritto = ftp.directUpload();
    if (!direttoScritto.refused.isEmpty())
        m_status(direttoScritto.refused +
                 QStringLiteral(": per caricare i file direttamente con il loro nome indicare true, 1, yes o "
                                "sì. Il file va sul server con il nome di passaggio ") +
                 net::FtpSession::passingName(remoto) + QLatin1Char('.'));
    return direttoScritto.yes;
}

std::optional<InvioInCorso> Invio::registraCaricamento(const net::ServerRole &role,
                                                       const QString &cartellaRemota, const QString &remoto,
                                                       bool diretto, const Spedizione &spedizione,
                                                       const QString &inCorso, QString *perche)
{
    // The name goes beside the databases before the file goes up: a sending cut before the
    // marking is found and finished by the next one, which also removes the passing file.
    const QString locale = m_s.local(spedizione.nomefile);
    InvioInCorso record{role.name,
                        cartellaRemota,
                        remoto,
                        diretto ? QString() : net::FtpSession::passingName(remoto),
                        QFileInfo(locale).size(),
                        {},
                        spedizione.inviati};
    record.id = nuovoId();
    record.passi.emplace();
    // The name is the server's to say free as the file goes up (put): until then it is only asked.
    record.nomeLibero = false;
    // The digest of the build: the file was checked against it before anything went.
    const auto costruita = spedizione.impronte.constFind(spedizione.nomefile);
    record.impronta =
        costruita != spedizione.impronte.cend() ? *costruita : files::digestOf(locale).value_or(QByteArray());
    record.numero = numeroNelFile(locale);
    QString error;
    if (scriviInvioInCorso(inCorso, record, &error))
        return record;
    *perche = QStringLiteral("L'ordine NON è stato inviato: impossibile scrivere ") +
              QDir::toNativeSeparators(inCorso) + QStringLiteral(" (") + error + QStringLiteral(").");
    return std::nullopt;
}

bool Invio::carica(Uploader &ftp, InvioInCorso &record, const QString &locale, const QString &inCorso,
                   bool diretto, std::unique_ptr<Transaction> &blocco, const net::FtpSession::Naming &scelta)
{
    if (ftp.put(locale, record.file, scelta))
        return true;
    // Stopped before its transfer began: no passing file went up, and none is asked for.
    if (!record.nomeLibero && !ftp.storeSent())
        record.parte.clear();
    if (!record.nomeLibero && ftp.lastFailure().reply.startsWith(QLatin1String("426"))) {
        // The server aborted the passing file's transfer: nothing took a name, and it goes once more on
        // a new connection (a passing file left behind is replaced).
        ftp.disconnect();
        QString motivo;
        const std::unique_ptr<Uploader> nuovo = cartellaInCorso(record, &motivo);
        if (nuovo && nuovo->put(locale, record.file, scelta))
            return true;
        if (nuovo && !record.nomeLibero)
            return nessunNome(*nuovo, record, inCorso, blocco);
        if (nuovo)
            return caricoFallito(*nuovo, record, inCorso, diretto, blocco);
    }
    if (!record.nomeLibero)
        return nessunNome(ftp, record, inCorso, blocco);
    std::unique_ptr<Uploader> nuovo;
    if (ftp.lastFailure().reply.startsWith(QLatin1String("426"))) {
        ftp.disconnect();
        bool arrivato = false;
        nuovo = caricaDiNuovo(record, locale, inCorso, diretto, &arrivato);
        if (arrivato)
            return true;
    }
    return caricoFallito(nuovo ? *nuovo : ftp, record, inCorso, diretto, blocco);
}

bool Invio::nessunNome(Uploader &ftp, const InvioInCorso &record, const QString &inCorso,
                       std::unique_ptr<Transaction> &blocco)
{
    // No name was given to the file: nothing can be under a name the distributor reads. A passing file
    // it left goes on a new connection.
    const QString motivo = ftp.lastError();
    blocco.reset();
    ftp.disconnect();
    // The record goes once what went up under the passing name is gone (a refusal of the name's question
    // may come after it went up); until then it is kept apart and every sending tries again.
    QString rimasta, perche;
    if (parteTolta(record, &perche))
        togliRegistro(inCorso);
    else
        rimasta = QStringLiteral("\n\n") + parteRimasta(record, inCorso, perche);
    m_status(testi::nonInviato);
    m_s.messages().inform(testi::trasmissioneFallita + motivo + nellaCartella(record.cartella) + rimasta,
                          msg::Icon::Critical);
    return false;
}

bool Invio::caricoFallito(Uploader &ftp, InvioInCorso &record, const QString &inCorso, bool diretto,
                          std::unique_ptr<Transaction> &blocco)
{
    const QString motivo = ftp.lastError();
    const bool rifiutato = nessunFileArrivato(ftp.lastFailure().problem);
    if (!rifiutato) {
        ftp.disconnect();
        // A reply lost after the last byte: the file read back whole under its name is the one sent,
        // and it is marked now as if the reply had come.
        if (arrivatoIntero(record)) {
            m_status(QStringLiteral("La risposta del server non è arrivata, ma il file ") + record.file +
                     QStringLiteral(" è sul server intero"));
            return true;
        }
    }
    blocco.reset();
    // Unless the server refused the file, the record stays: the next sending asks the server whether
    // it arrived before it sends again. Refused, a passing file it may have left goes now, or else the
    // record keeps naming it for the next sending. Up under its own name, a cut file would pass for
    // the order: it goes at once.
    QString rimasto;
    // Whether the file may have arrived, and the record stays for the next sending's question.
    bool forse = !rifiutato && !diretto;
    if (diretto) {
        ftp.disconnect();
        rimasto = togliTagliato(record, inCorso, rifiutato, &forse);
    } else if (rifiutato &&
               (ftp.remove(record.parte) || !forseAncora(ftp, record.parte, nomiNostri(&record)))) {
        togliRegistro(inCorso);
    } else if (!rifiutato) {
        rimasto = QStringLiteral("Il file ") + record.file +
                  QStringLiteral(" può essere arrivato al server: gli ordini NON sono inviati di nuovo, il "
                                 "prossimo invio controllerà se il distributore lo ha ricevuto.");
    }
    ftp.disconnect();
    // The record kept for the next sending's question means the file may have arrived: the box opens
    // with that, never with a word to send again.
    if (!forse)
        m_status(testi::nonInviato);
    m_s.messages().inform((forse ? testi::caricamentoIncerto : testi::trasmissioneFallita) + motivo +
                              nellaCartella(record.cartella) +
                              (rimasto.isEmpty() ? QString() : QStringLiteral("\n\n") + rimasto),
                          msg::Icon::Critical);
    return false;
}

void Invio::segnaCaricati(std::unique_ptr<Transaction> &blocco, const Spedizione &spedizione,
                          const InvioInCorso &record, const QString &inCorso, Esito &esito, bool preso)
{
    const Marcatura m = segna(blocco, [&] {
        const Marcatura marcatura = segnoTrasmessi(m_s.dati, spedizione.inviati, m_avanzamento);
        if (record.numero)
            registraNumero(m_s.dati, *record.numero, record.file);
        chiudiInvio(m_s.dati, record.id);
        return marcatura;
    });
    if (!m.nonSegnato)
        togliRegistro(inCorso);
    esito.marcati = !m.nulla();
    if (!m.inAttesa.isEmpty() || !m_esclusi.isEmpty())
        esitoMarcatura(m, false);
    esito.svuotaCaselle = sendmail3(spedizione).svuotaCaselle;
    // With orders left out, the box that names them says that the others went; a marking that failed
    // has told its box, and no success follows it.
    const QString numero =
        record.numero ? numeroRicevuto(*record.numero, spedizione.inviati.orders) : QString();
    if (preso)
        m_status(giaPreso(record.file));
    if (m_esclusi.isEmpty() && !m.nonSegnato)
        m_s.messages().inform(trasmesso(Portato::File) +
                              (numero.isEmpty() ? QString() : QLatin1Char('\n') + numero) +
                              (preso ? QLatin1Char('\n') + giaPreso(record.file) : QString()));
}

std::unique_ptr<Uploader> Invio::caricaDiNuovo(InvioInCorso &r, const QString &locale, const QString &inCorso,
                                               bool diretto, bool *arrivato)
{
    // The server aborted the transfer (vsftpd's "426 Failure reading network stream."), perhaps
    // after its last byte: what it kept is read back by name.
    Visto visto;
    if (arrivatoIntero(r, &visto)) {
        m_status(QStringLiteral("Il server ha interrotto il trasferimento, ma il file ") + r.file +
                 QStringLiteral(" è sul server intero"));
        *arrivato = true;
        return nullptr;
    }
    QString motivo;
    std::unique_ptr<Uploader> ftp = cartellaInCorso(r, &motivo);
    if (!ftp)
        return nullptr;
    if (diretto && visto.file == net::Presence::Present && !togliCopia(*ftp, r, inCorso))
        return ftp;
    // From its first byte the file under its name may be whole and collected: the record says so
    // first, or the file does not go again. It goes up under that name's own passing name.
    if (!diretto)
        r.parte = net::FtpSession::passingName(r.file);
    QString error;
    if (!passoIniziato(inCorso, r, {Passo::Tipo::DiNuovo}, &error)) {
        m_status(QStringLiteral("Impossibile scrivere ") + QDir::toNativeSeparators(inCorso) +
                 QStringLiteral(" (") + error + QStringLiteral("): il file non va di nuovo"));
        ftp->disconnect();
        return nullptr;
    }
    m_status(QStringLiteral("Il server ha interrotto il trasferimento: il file ") + r.file +
             QStringLiteral(" va di nuovo"));
    *arrivato = ftp->put(locale, r.file);
    return ftp;
}

bool Invio::togliCopia(Uploader &ftp, InvioInCorso &r, const QString &inCorso)
{
    // Said before and after: a file the record says the program removed was not collected. A record
    // that cannot say it does not keep a cut file under the name the distributor reads.
    QString error;
    passoIniziato(inCorso, r, {Passo::Tipo::Tolto}, &error);
    const bool tolto = ftp.remove(r.file);
    passoFinito(inCorso, r, tolto ? Passo::Stato::Fatto : Passo::Stato::Fallito, &error);
    return tolto;
}

bool Invio::arrivatoIntero(const InvioInCorso &r, Visto *visto)
{
    QString motivo;
    const std::unique_ptr<Uploader> ftp = cartellaInCorso(r, &motivo);
    if (!ftp)
        return false;
    Visto v;
    const bool intero = arrivo(*ftp, r, nomiNostri(&r), &v) == Arrivo::Intero;
    // A passing file the rename may have left: gone where it can be (its absence is no failure).
    if (intero && !r.parte.isEmpty() && v.parte != net::Presence::Absent)
        ftp->remove(r.parte);
    ftp->disconnect();
    if (visto)
        *visto = v;
    return intero;
}

std::unique_ptr<Uploader> Invio::cartellaInCorso(const InvioInCorso &r, QString *motivo)
{
    const net::ServerRole &role = r.ruolo == servers::aggiornamenti().name ? servers::aggiornamenti()
                                  : r.ruolo == servers::documenti().name   ? servers::documenti()
                                                                           : servers::ordini();
    std::unique_ptr<Uploader> ftp = m_transport.uploader();
    QString cartella, errore;
    const auto nonChiesto = [&](const QString &passo, const QString &causa) {
        *motivo = passo + causa;
        ftp->disconnect();
        return nullptr;
    };
    if (!servers::collega(m_s, role, *ftp, &cartella, &errore))
        return nonChiesto(QStringLiteral("non è stato possibile collegarsi al server: "), errore);
    // Entered, never listed: what the folder holds is asked name by name (arrivo, parteTolta).
    if (!ftp->changeFolder(r.cartella))
        return nonChiesto(QStringLiteral("non è stato possibile entrare nella cartella del server: "),
                          ftp->lastError());
    return ftp;
}

QString Invio::togliTagliato(InvioInCorso &r, const QString &inCorso, bool rifiutato, bool *forse)
{
    // A new connection: the line may have died with the upload. When the server cannot be asked or
    // refuses the removal, the record stays and the next sending settles it; a whole file (the
    // server's last reply lost) stays for the next sending to mark. A file the server refused never
    // took the name: not read back and not said there, it is not there, and the record goes.
    QString motivo;
    const std::unique_ptr<Uploader> ftp = cartellaInCorso(r, &motivo);
    // The file may be there whole as well as cut: the next sending asks.
    const auto nonControllato = [&r](const QString &causa) {
        return QStringLiteral("ATTENZIONE: non è stato possibile controllare se il file ") + r.file +
               QStringLiteral(" è arrivato intero al server: ") + causa +
               QStringLiteral("\nGli ordini NON sono inviati di nuovo: il prossimo invio chiederà se il "
                              "distributore lo ha ricevuto intero.") +
               nellaCartella(r.cartella);
    };
    *forse = true;
    if (!ftp)
        return nonControllato(motivo);
    QString rimasto, perche;
    Visto visto;
    Arrivo a = dopoLaCopiaTolta(r, arrivo(*ftp, r, nomiNostri(&r), &visto, nullptr, &perche), visto);
    if (rifiutato && visto.file != net::Presence::Present && (a == Arrivo::Sparito || a == Arrivo::Ignoto))
        a = Arrivo::Assente;
    *forse = a == Arrivo::Ignoto || a == Arrivo::Sparito || a == Arrivo::Intero;
    if (a == Arrivo::Assente || (a == Arrivo::Tagliato && togliCopia(*ftp, r, inCorso)))
        togliRegistro(inCorso);
    else if (a == Arrivo::Tagliato)
        rimasto = tagliatoRimasto(r.file, ftp->lastError(), r.cartella);
    else if (a == Arrivo::Ignoto)
        rimasto = nonControllato(perche);
    else if (a == Arrivo::Sparito)
        rimasto = QStringLiteral("ATTENZIONE: non si può sapere se il file ") + r.file +
                  QStringLiteral(" è arrivato: ") + motivoSparito +
                  QStringLiteral("\nGli ordini NON sono inviati di nuovo: il prossimo invio chiederà se il "
                                 "distributore lo ha ricevuto.") +
                  nellaCartella(r.cartella);
    ftp->disconnect();
    return rimasto;
}

} // namespace sending
