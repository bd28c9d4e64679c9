#include "sending/invio.h"

#include "core/servers.h"
#include "core/session.h"
#include "platform/db/database.h"
#include "platform/files/fileops.h"
#include "platform/net/ftpsession.h"
#include "sending/orderfile.h"
#include "sending/postalogin.h"
#include "sending/shopmail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <utility>

namespace sending {
namespace {

const QString nonInviato = QStringLiteral("ATTENZIONE.... L'ORDINE NON E' STATO INVIATO");
const QString pdfNonInviato = QStringLiteral("L'ordine PDF NON E STATO INVIATO A ");
const QString fendo = QStringLiteral("Fendo");
const QString trasmissioneFallita = QStringLiteral("Trasmissione non riuscita,riprovare .... ");
const QString collegamentoFallito = QStringLiteral("Collegamento non riuscito,riprovare .... ");

// The file name of a program path ("C:\tarvek\ORD....TXT").
QString fileName(const QString &programPath)
{
    return programPath.section(QLatin1Char('\\'), -1);
}

// An upload the server plainly refused left no file under its name; any other failure (a reply
// that never came) may hide a file that arrived.
bool nessunFileArrivato(net::Problem problem)
{
    switch (problem) {
    case net::Problem::Refused:
    case net::Problem::Folder:
    case net::Problem::NotFound:
    case net::Problem::LocalFile:
    case net::Problem::Login:
    case net::Problem::Certificate:
        return true;
    default:
        return false;
    }
}

// Where a failed upload was going, for the message.
QString nellaCartella(const QString &folder)
{
    return QStringLiteral("\nCartella sul server: ") + folder;
}

// The name a file goes up under: its own or, when the server holds it, the next free one, so that a
// file on the server is never replaced. Empty with the reason when the folder could not be listed.
QString nomeSulServer(Uploader &ftp, const QString &proprio, QString *motivo)
{
    QStringList presenti;
    const bool elencati = ftp.list(&presenti);
    const QString nome = elencati ? nomeLibero(proprio, presenti) : QString();
    if (nome.isEmpty())
        *motivo = QStringLiteral("non è stato possibile controllare quali file sono già sul server, e il "
                                 "file non deve sostituirne uno.\n") +
                  (elencati ? QString() : ftp.lastError());
    return nome;
}

// Whether the server still lists the name (a listing that fails counts as yes).
bool elencaAncora(Uploader &ftp, const QString &name)
{
    QStringList names;
    return !ftp.list(&names) || names.contains(name);
}

// What the server holds under the name of an upload in flight.
enum class Arrivo
{
    Assente,
    Intero,
    Tagliato,
    Ignoto // the server could not tell
};

// Whether an order file on the server ends with its closing line, which a file cut on the way has
// lost; nothing when it could not be read.
std::optional<bool> finisceIntero(Uploader &ftp, const QString &name)
{
    QTemporaryDir dir;
    const QString copia = dir.filePath(QStringLiteral("copia"));
    QFile f(copia);
    if (!dir.isValid() || !ftp.get(name, copia) || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray fine("FINE FILE\r\n");
    return f.size() >= fine.size() && f.seek(f.size() - fine.size()) && f.read(fine.size()) == fine;
}

// A file found under its name is whole only when its size is the size sent (where the record and
// the server know it) and it ends with the order file's closing line: a size alone may match a
// file whose end was lost and padded, and the name alone proves nothing.
Arrivo arrivo(Uploader &ftp, const InvioInCorso &r, const QStringList &nomi)
{
    if (!nomi.contains(r.file))
        return Arrivo::Assente;
    qint64 dimensione = -1;
    if (r.dimensione && ftp.size(r.file, &dimensione) && dimensione != *r.dimensione)
        return Arrivo::Tagliato;
    const std::optional<bool> intero = finisceIntero(ftp, r.file);
    return !intero ? Arrivo::Ignoto : *intero ? Arrivo::Intero : Arrivo::Tagliato;
}

// What the clerk must do about a cut file the server keeps under the name the distributor reads.
QString tagliatoRimasto(const QString &file, const QString &motivo, const QString &cartella)
{
    return QStringLiteral("ATTENZIONE: il file ") + file +
           QStringLiteral(" è arrivato incompleto al server e non è stato possibile cancellarlo: avvisare il "
                          "distributore di non leggerlo.\n") +
           motivo + nellaCartella(cartella);
}

net::Endpoint smtpEndpoint(const ShopMail &shop, int port)
{
    net::Endpoint e;
    e.host = shop.server;
    e.port = port;
    e.user = shop.mittente;
    e.password = shop.password;
    return e;
}

} // namespace

Invio::Invio(Session &session, SendingState &state, StatusSink status, Transport transport)
    : m_s(session), m_state(state), m_status(std::move(status)), m_transport(std::move(transport))
{}

// What differs between the three windows' mail senders.
struct Invio::Profilo
{
    bool volantini; // the flyer workbooks go to the first recipient
    bool copiaXxx;  // the XXX copy is written and uploaded, the marking is the mail variant
    const char *okNormale;
};

Invio::Profilo Invio::profilo(Finestra f)
{
    switch (f) {
    case Finestra::Principale:
        return {true, true, "L'ordine NORMALE è  stato inviato al seguente indirizzo "};
    case Finestra::SoloExcel:
        return {true, false, "L'ordine NORMALE è  stato inviato al seguente indirizzo "};
    case Finestra::SoloPdf:
        break;
    }
    return {false, false, "L'ordine in PDF è  stato inviato al seguente indirizzo "};
}

QString Invio::programmaPosta()
{
    return QStringLiteral("xdg-email");
}

Esito Invio::inviaOrdine(Finestra finestra, qint16 modo, const Spedizione &spedizione)
{
    // The connections of one sending share the password the user typed.
    const servers::Giro giro(m_s);
    const bool principale = finestra == Finestra::Principale;
    m_esclusi.clear();
    switch (modo) {
    case 0: {
        m_motivoPosta.clear();
        Esito esito = sendmail2(finestra, spedizione);
        avvisaPosta(esito);
        avvisaEsclusi(esito);
        return esito;
    }
    case 1:
        return tramiteOut(spedizione);
    case 3:
    case 4:
        if (principale) {
            Esito esito = modo == 3 ? viaFtp(spedizione) : viaFtpA(spedizione);
            avvisaEsclusi(esito);
            return esito;
        }
        break;
    default:
        break;
    }
    Esito nulla;
    nulla.nomefile = spedizione.nomefile;
    return nulla;
}

std::unique_ptr<Transaction> Invio::prendiArchivio()
{
    try {
        return std::make_unique<Transaction>(m_s.dati);
    } catch (const DbError &e) {
        m_s.messages().inform(QStringLiteral("Operazione non eseguita: ") + QString::fromUtf8(e.what()) +
                                  QStringLiteral(".\nL'ordine NON è stato inviato: riprovare più tardi."),
                              msg::Icon::Critical);
        return nullptr;
    }
}

namespace {

QString perche(const Rifiuto &r)
{
    const QString ordine = QStringLiteral("l'ordine %1/%2 ").arg(r.ordine.numero).arg(r.ordine.anno);
    if (r.motivo == Rifiuto::Motivo::NonDaInviare)
        return ordine + QStringLiteral("è già stato inviato o annullato");
    return ordine + QStringLiteral("è cambiato dopo la creazione del file (riga %1)").arg(r.riga.bns);
}

} // namespace

std::unique_ptr<Transaction> Invio::bloccaArchivio(Spedizione &spedizione)
{
    std::unique_ptr<Transaction> blocco = prendiArchivio();
    if (!blocco)
        return nullptr;
    // What the file carries was chosen and written at its build: an order may have been sent or
    // changed since, from this program or another.
    const QList<Rifiuto> rifiuti = nonPiuDaInviare(m_s.dati, spedizione.inviati);
    if (rifiuti.isEmpty())
        return blocco;
    QSet<OrderKey> esclusi;
    QStringList motivi;
    for (const Rifiuto &r : rifiuti) {
        esclusi.insert(r.ordine);
        motivi << perche(r);
    }
    // The others go, in a file rewritten without the refused ones.
    std::optional<SentOrders> resto;
    if (spedizione.senza && !spedizione.inviati.senza(esclusi).carried.isEmpty())
        resto = spedizione.senza(esclusi);
    if (!resto || resto->carried.isEmpty()) {
        // The lock goes before the message: a box left open must not hold the archive.
        blocco.reset();
        m_status(nonInviato);
        m_s.messages().inform(
            QStringLiteral("L'ordine NON è stato inviato: ") + motivi.join(QStringLiteral("; ")) +
                QStringLiteral(".\nCreare di nuovo il file per inviare ciò che resta da inviare."),
            msg::Icon::Critical);
        return nullptr;
    }
    spedizione.inviati = *resto;
    for (const QString &motivo : std::as_const(motivi)) {
        m_status(QStringLiteral("NON INVIATO: ") + motivo);
        m_esclusi << motivo;
    }
    return blocco;
}

void Invio::avvisaEsclusi(Esito &esito)
{
    if (m_esclusi.isEmpty())
        return;
    esito.daRifare = true;
    QString testo = QStringLiteral("Questi ordini NON sono stati inviati:");
    for (const QString &motivo : std::as_const(m_esclusi))
        testo += QStringLiteral("\n- ") + motivo;
    if (esito.marcati)
        testo += QStringLiteral("\nGli altri ordini del file sono stati inviati.");
    testo += QStringLiteral("\nCreare di nuovo il file per inviare ciò che resta da inviare.");
    m_esclusi.clear();
    m_s.messages().inform(testo, msg::Icon::Exclamation);
}

Marcatura Invio::segna(std::unique_ptr<Transaction> &blocco, const std::function<Marcatura()> &marca)
{
    try {
        const Marcatura m = marca();
        blocco->commit();
        blocco.reset();
        if (!m.nulla())
            m_state.numero_ordine = m.ultimo;
        m_restano = !m.inAttesa.isEmpty();
        return m;
    } catch (const DbError &e) {
        blocco.reset();
        m_status(QStringLiteral("ATTENZIONE.... L'ORDINE E' STATO INVIATO MA NON E' SEGNATO COME TRASMESSO"));
        m_s.messages().inform(
            QStringLiteral("ATTENZIONE: l'ordine È STATO INVIATO, ma non è stato possibile segnarlo come "
                           "trasmesso (") +
                QString::fromUtf8(e.what()) +
                QStringLiteral(").\nNON INVIARLO DI NUOVO: il distributore lo ha già ricevuto."),
            msg::Icon::Critical);
        m_nonSegnato = true;
        Marcatura m;
        m.nonSegnato = true;
        return m;
    }
}

void Invio::avvisaRigheEscluse(const SentOrders &inviati)
{
    const qsizetype promozione = inviati.perVolantini.size();
    const qsizetype altre = inviati.leftOut.size() - promozione;
    if (promozione == 0 && altre <= 0)
        return;
    QString testo = QStringLiteral("Non tutte le righe sono nel documento: gli ordini che le contengono "
                                   "restano da inviare con le sole righe escluse.");
    if (promozione > 0)
        testo += QStringLiteral("\n") + QString::number(promozione) +
                 QStringLiteral(" righe di articoli in promozione si inviano con i volantini, dalla "
                                "finestra \"Trasferimento ordine - Solo Excel\".");
    if (altre > 0)
        testo += QStringLiteral("\n") + QString::number(altre) +
                 QStringLiteral(" righe di surgelati sotto il minimo restano per il prossimo invio.");
    m_s.messages().inform(testo, msg::Icon::Exclamation);
}

void Invio::esitoMarcatura(const Marcatura &m, bool fallite)
{
    if (!m.inAttesa.isEmpty()) {
        m_status(QStringLiteral("ATTENZIONE.... ") + QString::number(m.righeInAttesa) +
                 QStringLiteral(" RIGHE NON INVIATE: ") + QString::number(m.inAttesa.size()) +
                 QStringLiteral(" ORDINI RESTANO DA INVIARE"));
    } else if (fallite) {
        m_status(QStringLiteral("ATTENZIONE.... NON TUTTI GLI ORDINI SONO STATI INVIATI"));
    } else {
        m_status(QStringLiteral("TUTTI GLI ORDINI SONO STATI INVIATI."));
        m_status(QStringLiteral("SONO ARCHIVIATI NELLA CARTELLA TRASMESSI "));
    }
}

bool Invio::spedisci(MailSender &mailer, const QString &to, const QString &subject, const QString &body,
                     const QString &programPath)
{
    net::Mail mail;
    mail.from = m_mittente;
    mail.to = {to};
    mail.subject = subject;
    mail.body = body;
    mail.attachments = {m_s.local(programPath)};
    if (mailer.send(mail)) {
        ++m_partite;
        return true;
    }
    if (m_motivoPosta.isEmpty())
        m_motivoPosta = mailer.lastError();
    return false;
}

void Invio::avvisaPosta(const Esito &esito)
{
    if (m_motivoPosta.isEmpty() || m_bloccoPerso)
        return;
    const QString testo =
        esito.conteggio == 0
            ? QStringLiteral("L'ordine non è stato inviato per posta.\n%1\nGli ordini restano da inviare.")
            : QStringLiteral("Non tutti i messaggi di posta sono stati inviati.\n%1");
    m_s.messages().inform(testo.arg(m_motivoPosta), msg::Icon::Critical);
}

void Invio::altriDestinatari(MailSender &mailer, const ShopMail &shop, const QString &oggetto,
                             const QString &corpo, const QString &allegato,
                             const std::array<QString, 2> &riuscito)
{
    const QString *destinatari[] = {&shop.secondo, &shop.terzo};
    for (int i = 0; i < 2; ++i) {
        const QString &a = *destinatari[i];
        if (a.isEmpty())
            continue;
        if (spedisci(mailer, a, oggetto, corpo, allegato)) {
            m_status(riuscito.at(i) + a);
        } else {
            // The sender's reason, then the failure line (the third's with a trailing blank).
            m_status(mailer.lastError());
            m_status(i == 0 ? nonInviato : nonInviato + QLatin1Char(' '));
        }
    }
}

Esito Invio::viaFtp(Spedizione spedizione)
{
    return caricaFtp(false, spedizione);
}

Esito Invio::viaFtpA(Spedizione spedizione)
{
    return caricaFtp(true, spedizione);
}

Esito Invio::caricaFtp(bool agente, Spedizione &spedizione)
{
    Esito esito;
    esito.eseguito = true;
    esito.nomefile = spedizione.nomefile;
    MessageService &messages = m_s.messages();
    // An agent name of blanks is no name; one with trailing blanks is used as stored.
    if (agente && m_s.distributore.trimmed().isEmpty()) {
        messages.inform(QStringLiteral("ATTENZIONE!!! NOME AGENTE NON IMPOSTATO AREA CLIENTE  ..."),
                        msg::Icon::Critical, fendo);
        return esito;
    }
    // A sending cut before its marking is finished first.
    if (riprendiInterrotto(esito) != Ripresa::Nessuna)
        return esito;
    QString cartella, error;
    const net::ServerRole &role = agente ? servers::aggiornamenti() : servers::ordini();
    const std::unique_ptr<Uploader> ftp = m_transport.uploader();
    if (!servers::collega(m_s, role, *ftp, &cartella, &error)) {
        messages.inform(collegamentoFallito + QLatin1Char('\n') + error, msg::Icon::Critical);
        return esito;
    }
    m_status(QStringLiteral("Server pronto per la trasmissione  "));
    // Every step is checked: a file put in the wrong folder never reaches the distributor.
    const QString remoteFolder = agente ? cartella + QStringLiteral("/AGENTI/") + m_s.distributore
                                        : cartella + QStringLiteral("/tarvek");
    if (!ftp->changeFolder(remoteFolder)) {
        ftp->disconnect();
        if (agente)
            messages.inform(QStringLiteral("ATTENZIONE!!! CARTELLA AGENTE NON PRESENTE SU INTERNET  ..."),
                            msg::Icon::Critical, fendo);
        else
            messages.inform(trasmissioneFallita + ftp->lastError() + nellaCartella(remoteFolder),
                            msg::Icon::Critical);
        return esito;
    }
    // A file the server already holds is never replaced: a second sending within the minute goes
    // under the next free name.
    const QString proprio = remoteOrderName(fileName(spedizione.nomefile));
    const QString remoto = nomeSulServer(*ftp, proprio, &error);
    if (remoto.isEmpty()) {
        ftp->disconnect();
        messages.inform(QStringLiteral("L'ordine NON è stato inviato: ") + error +
                            nellaCartella(remoteFolder),
                        msg::Icon::Critical);
        return esito;
    }
    m_status(QStringLiteral("File locale  ") + QDir::toNativeSeparators(m_s.local(spedizione.nomefile)));
    if (remoto != proprio)
        m_status(
            QStringLiteral("Il file ") + proprio +
            QStringLiteral(" è già sul server: questo invio va con il nome del minuto successivo libero"));
    m_status(QStringLiteral("File remoto  ") + remoto);
    std::unique_ptr<Transaction> blocco = bloccaArchivio(spedizione);
    if (!blocco) {
        ftp->disconnect();
        return esito;
    }
    // The name goes beside the databases before the file goes up: a sending cut before the
    // marking is found and finished by the next one, which also removes the passing file.
    // Only a plain yes sends under the file's own name; any other value is told, and the file
    // takes the passing name, which a cut transfer never leaves under the name the other side reads.
    const net::YesNo direttoScritto = servers::settings(m_s).directUpload(role.name);
    const bool diretto = direttoScritto.yes;
    if (!direttoScritto.refused.isEmpty())
        m_status(direttoScritto.refused +
                 QStringLiteral(": per caricare i file direttamente con il loro nome indicare true, 1, yes o "
                                "sì. Il file va sul server con il nome di passaggio ") +
                 net::FtpSession::passingName(remoto) + QLatin1Char('.'));
    const QString locale = m_s.local(spedizione.nomefile);
    const InvioInCorso record{role.name,
                              remoteFolder,
                              remoto,
                              diretto ? QString() : net::FtpSession::passingName(remoto),
                              QFileInfo(locale).size(),
                              spedizione.inviati};
    const QString inCorso = percorsoInvioInCorso(m_s);
    if (!scriviInvioInCorso(inCorso, record, &error)) {
        blocco.reset();
        ftp->disconnect();
        messages.inform(QStringLiteral("L'ordine NON è stato inviato: impossibile scrivere ") +
                            QDir::toNativeSeparators(inCorso) + QStringLiteral(" (") + error +
                            QStringLiteral(")."),
                        msg::Icon::Critical);
        return esito;
    }
    ftp->setDirectUpload(diretto);
    if (!ftp->put(locale, remoto)) {
        blocco.reset();
        const QString motivo = ftp->lastError();
        // Unless the server refused the file, the record stays: the next sending asks the server
        // whether it arrived before it sends again. Refused, a passing file it may have left goes
        // now, or else the record keeps naming it for the next sending. Up under its own name, a
        // cut file would pass for the order: it goes at once.
        QString rimasto;
        if (diretto) {
            ftp->disconnect();
            rimasto = togliTagliato(record, inCorso);
        } else if (nessunFileArrivato(ftp->lastFailure().problem) &&
                   (ftp->remove(record.parte) || !elencaAncora(*ftp, record.parte))) {
            togliRegistro(inCorso);
        }
        ftp->disconnect();
        messages.inform(trasmissioneFallita + motivo + nellaCartella(remoteFolder) +
                            (rimasto.isEmpty() ? QString() : QStringLiteral("\n\n") + rimasto),
                        msg::Icon::Critical);
        return esito;
    }
    ftp->disconnect();

    const Marcatura m = segna(blocco, [&] { return segnoTrasmessi(m_s.dati, spedizione.inviati); });
    if (!m.nonSegnato)
        togliRegistro(inCorso);
    esito.marcati = !m.nulla();
    if (!m.inAttesa.isEmpty())
        esitoMarcatura(m, false);
    esito.svuotaCaselle = sendmail3(spedizione).svuotaCaselle;
    messages.inform(QStringLiteral("L'ordine è stato  trasmesso con successo "));
    return esito;
}

std::unique_ptr<Uploader> Invio::cartellaInCorso(const InvioInCorso &r, QStringList *nomi, QString *motivo)
{
    const net::ServerRole &role =
        r.ruolo == servers::aggiornamenti().name ? servers::aggiornamenti() : servers::ordini();
    std::unique_ptr<Uploader> ftp = m_transport.uploader();
    QString cartella;
    if (!servers::collega(m_s, role, *ftp, &cartella, motivo))
        return nullptr;
    if (!ftp->changeFolder(r.cartella) || !ftp->list(nomi)) {
        *motivo = ftp->lastError();
        ftp->disconnect();
        return nullptr;
    }
    return ftp;
}

QString Invio::togliTagliato(const InvioInCorso &r, const QString &inCorso)
{
    // A new connection: the line may have died with the upload. When the server cannot be asked or
    // refuses the removal, the record stays and the next sending settles it; a whole file (the
    // server's last reply lost) stays for the next sending to mark.
    QStringList nomi;
    QString motivo;
    const std::unique_ptr<Uploader> ftp = cartellaInCorso(r, &nomi, &motivo);
    const auto nonControllato = [&r](const QString &perche) {
        return QStringLiteral(
                   "ATTENZIONE: non è stato possibile controllare se sul server è rimasto il file ") +
               r.file + QStringLiteral(" incompleto: se c'è, avvisare il distributore di non leggerlo.\n") +
               perche + nellaCartella(r.cartella);
    };
    if (!ftp)
        return nonControllato(motivo);
    QString rimasto;
    const Arrivo a = arrivo(*ftp, r, nomi);
    if (a == Arrivo::Assente || (a == Arrivo::Tagliato && ftp->remove(r.file)))
        togliRegistro(inCorso);
    else if (a == Arrivo::Tagliato)
        rimasto = tagliatoRimasto(r.file, ftp->lastError(), r.cartella);
    else if (a == Arrivo::Ignoto)
        rimasto = nonControllato(ftp->lastError());
    ftp->disconnect();
    return rimasto;
}

void Invio::togliRegistro(const QString &inCorso)
{
    QFile registro(inCorso);
    if (registro.remove() || !registro.exists())
        return;
    m_s.messages().inform(
        QStringLiteral("ATTENZIONE: impossibile cancellare il file ") + QDir::toNativeSeparators(inCorso) +
            QStringLiteral(" (") + registro.errorString() +
            QStringLiteral(").\nCancellarlo a mano: finché resta, ogni invio lo prende per un "
                           "invio interrotto e non parte."),
        msg::Icon::Critical);
}

Invio::Ripresa Invio::riprendiInterrotto(Esito &esito)
{
    const QString inCorso = percorsoInvioInCorso(m_s);
    const std::optional<InvioInCorso> r = leggiInvioInCorso(inCorso);
    if (!r)
        return Ripresa::Nessuna;
    MessageService &messages = m_s.messages();
    const auto nonVerificato = [&](const QString &motivo) {
        messages.inform(
            QStringLiteral("L'ordine NON è stato inviato: un invio precedente del file ") + r->file +
                QStringLiteral(" si è interrotto e non è stato possibile controllare se il file è "
                               "arrivato intero al server.\n") +
                motivo,
            msg::Icon::Critical);
        return Ripresa::NonVerificata;
    };
    QStringList nomi;
    QString motivo;
    const std::unique_ptr<Uploader> ftp = cartellaInCorso(*r, &nomi, &motivo);
    if (!ftp)
        return nonVerificato(motivo);
    const Arrivo a = arrivo(*ftp, *r, nomi);
    if (a == Arrivo::Ignoto) {
        motivo = ftp->lastError();
        ftp->disconnect();
        return nonVerificato(motivo);
    }
    if (a != Arrivo::Intero) {
        // It did not arrive whole: what the cut transfer left goes, whatever name this sending's
        // file has, and the sending goes on. A cut file that stays is named: it must not be read.
        if (a == Arrivo::Tagliato) {
            if (ftp->remove(r->file))
                m_status(
                    QStringLiteral("Il file ") + r->file +
                    QStringLiteral(" dell'invio interrotto era incompleto sul server: è stato cancellato"));
            else
                messages.inform(QStringLiteral("ATTENZIONE: il file ") + r->file +
                                    QStringLiteral(" di un invio precedente, interrotto, è arrivato "
                                                   "incompleto al server e non è stato possibile "
                                                   "cancellarlo: avvisare il distributore di non "
                                                   "leggerlo. L'ordine viene inviato di nuovo.\n") +
                                    ftp->lastError() + nellaCartella(r->cartella),
                                msg::Icon::Exclamation);
        }
        if (!r->parte.isEmpty() && nomi.contains(r->parte))
            ftp->remove(r->parte);
        ftp->disconnect();
        togliRegistro(inCorso);
        return Ripresa::Nessuna;
    }
    ftp->disconnect();
    std::unique_ptr<Transaction> blocco = prendiArchivio();
    if (!blocco)
        return Ripresa::NonVerificata;
    const Marcatura m = segna(blocco, [&] { return segnoTrasmessi(m_s.dati, r->inviati); });
    if (m.nonSegnato)
        return Ripresa::NonVerificata;
    togliRegistro(inCorso);
    esito.marcati = !m.nulla();
    m_status(QStringLiteral("Il file ") + r->file + QStringLiteral(" dell'invio interrotto è sul server"));
    messages.inform(
        QStringLiteral("Il file ") + r->file +
            QStringLiteral(" di un invio precedente, interrotto, è arrivato al server: gli ordini "
                           "che contiene sono ora segnati come inviati.\nIl nuovo file NON è "
                           "stato inviato; se restano ordini da inviare, crearlo di nuovo."),
        msg::Icon::Exclamation);
    return Ripresa::Segnata;
}

bool Invio::caricaPosta(ShopMail *shop, std::unique_ptr<MailSender> *mailer, FuoriDalBlocco fuori)
{
    QString error;
    if (!loadShopMail(m_s.dati, shop, &error)) {
        m_status(QStringLiteral("Password di posta non disponibile: ") + error);
        return false;
    }
    if (!shop->dsccliente.isEmpty())
        m_s.nome_cliente = shop->dsccliente;
    m_mittente = shop->mittente;
    // The shop's port in every window: a provider on 587 or 465 is reached from each.
    const int porta = m_s.porta_smtp != 0 ? m_s.porta_smtp : 25;
    *mailer = postaConLogin(m_s, m_transport, smtpEndpoint(*shop, porta), &error, std::move(fuori));
    if (!*mailer) {
        m_status(error);
        return false;
    }
    return true;
}

FuoriDalBlocco Invio::fuoriDalBlocco(Posta *posta, Spedizione &spedizione)
{
    FuoriDalBlocco fuori;
    fuori.domanda = [this, posta, &spedizione](const std::function<void()> &domanda) {
        if (!posta->blocco) {
            domanda();
            return true;
        }
        // A mail that went keeps the archive until its marking: the next one fails instead.
        if (m_partite > 0)
            return false;
        posta->blocco.reset();
        domanda();
        posta->blocco = bloccaArchivio(spedizione);
        m_bloccoPerso = !posta->blocco;
        return !m_bloccoPerso;
    };
    fuori.dopo = [this, posta](std::function<void()> passo) {
        if (posta->blocco)
            m_dopoIlBlocco.push_back(std::move(passo));
        else
            passo();
    };
    return fuori;
}

Esito Invio::sendmail2(Finestra finestra, Spedizione spedizione)
{
    m_partite = 0;
    m_bloccoPerso = false;
    m_dopoIlBlocco.clear();
    const Esito esito = postaDocumenti(finestra, spedizione);
    for (const std::function<void()> &passo : std::exchange(m_dopoIlBlocco, {}))
        passo();
    return esito;
}

Esito Invio::postaDocumenti(Finestra finestra, Spedizione &spedizione)
{
    const Profilo p = profilo(finestra);
    Esito esito;
    esito.eseguito = true;
    esito.nomefile = spedizione.nomefile;
    // The workbook-only and PDF-only windows clear their boxes whatever happens.
    esito.svuotaCaselle = !p.copiaXxx;
    Posta posta;
    if (!impostaPosta(p, spedizione, &posta))
        return esito;
    const Testo testo = componi();
    bool fallite = false;
    const QStringList spediti = spedisciDocumenti(p, spedizione, posta, testo, esito, &fallite);
    if (esito.conteggio == 0)
        return esito;
    if (!p.copiaXxx)
        segnaSpediti(posta, spedizione, spediti, fallite, esito);
    else
        copiaECarica(posta, spedizione, testo.adesso, esito);
    return esito;
}

bool Invio::impostaPosta(const Profilo &p, Spedizione &spedizione, Posta *posta)
{
    if (!caricaPosta(&posta->shop, &posta->mailer, fuoriDalBlocco(posta, spedizione)))
        return false;
    avvisaRigheEscluse(spedizione.inviati);
    posta->blocco = bloccaArchivio(spedizione);
    if (!posta->blocco)
        return false;
    if (p.copiaXxx && posta->shop.codfat)
        m_state.codice_file = *posta->shop.codfat;
    return true;
}

Invio::Testo Invio::componi() const
{
    Testo t;
    t.nome = m_s.nome_cliente.text();
    t.adesso = m_s.now();
    t.oggetto = QStringLiteral("Ordine nr. ") + QString::number(m_state.numero_ordine) +
                QStringLiteral("  ") + t.nome;
    t.corpo = QStringLiteral("Questo ordine è stato inviato dal cliente ") + t.nome +
              QStringLiteral(" In data ") + t.adesso.toString(QStringLiteral("dd/MM/yyyy")) +
              QStringLiteral("  alle ore ") + t.adesso.toString(QStringLiteral("HH:mm:ss"));
    return t;
}

QStringList Invio::spedisciDocumenti(const Profilo &p, const Spedizione &spedizione, Posta &posta,
                                     const Testo &testo, Esito &esito, bool *fallite)
{
    MailSender &mailer = *posta.mailer;
    const QString &nome = testo.nome;
    const QString &oggetto = testo.oggetto;
    const QString &corpo = testo.corpo;
    const QString &dest = posta.shop.destinatario;
    // A failed mail: the sender's reason, then the failure line.
    auto fallita = [&](const QString &riga) {
        m_status(mailer.lastError());
        m_status(riga);
    };

    // Every mail has its own result; the orders are marked by what actually went out.
    QStringList spediti;
    if (!dest.isEmpty()) {
        if (spedizione.nor) {
            // Only a document that this run built and that went out counts as sent.
            if (m_state.fatto_normale && spedisci(mailer, dest, oggetto, corpo, spedizione.nomefile)) {
                m_status(QString::fromUtf8(p.okNormale) + dest);
                esito.conteggio = 1;
                spediti << spedizione.nomefile;
            } else {
                m_status(pdfNonInviato + dest);
                *fallite = true;
            }
        }
        if (p.volantini && spedizione.cas && m_state.fatto_volantino) {
            if (spedisci(mailer, dest, QStringLiteral("Ordine VOLANTINO CASH  di ") + nome, corpo,
                         spedizione.nomefileE)) {
                m_status(
                    QStringLiteral("L'ordine del VOLANTINO CASH è  stato inviato al seguente indirizzo ") +
                    dest);
                ++esito.conteggio;
                spediti << spedizione.nomefileE;
            } else {
                fallita(nonInviato);
                *fallite = true;
            }
        }
        if (p.volantini && spedizione.gr) {
            for (int i = 0; i < 3; ++i) {
                const QString &nomeGr = m_state.nomi_gr.at(i);
                if (!m_state.fatto_gr.at(i) || nomeGr.trimmed().isEmpty())
                    continue;
                // The name comes from downloaded offers: it is looked up in the data folder only.
                const QString percorso = QStringLiteral("C:") + m_s.cartella_dati + nomeGr.trimmed();
                m_status(QStringLiteral("L'ordine del VOLANTINO GR sta per essere inviato a ") + dest);
                if (spedisci(mailer, dest,
                             QStringLiteral("Ordine ") + nomeGr + QStringLiteral("  di ") + nome, corpo,
                             percorso)) {
                    m_status(
                        QStringLiteral("L'ordine del VOLANTINO GR è  stato inviato al seguente indirizzo ") +
                        dest);
                    ++esito.conteggio;
                    spediti << percorso;
                } else {
                    fallita(nonInviato);
                    *fallite = true;
                }
            }
        }
    }
    if (spedizione.nor)
        altriDestinatari(mailer, posta.shop, oggetto, corpo, spedizione.nomefile,
                         {QStringLiteral("L'ordine  è  stato inviato al seguente indirizzo "),
                          QStringLiteral("L'ORDINE  E  STATO INVIATO AL SEGUENTE INDIRIZZO ")});
    return spediti;
}

void Invio::segnaSpediti(Posta &posta, const Spedizione &spedizione, const QStringList &spediti, bool fallite,
                         Esito &esito)
{
    const SentOrders daMarcare = spedizione.daMarcare ? spedizione.daMarcare(spediti) : spedizione.inviati;
    const Marcatura m = segna(posta.blocco, [&] { return segnoTrasmessi(m_s.dati, daMarcare); });
    if (m.nonSegnato)
        return;
    esitoMarcatura(m, fallite);
    esito.marcati = !m.nulla();
}

void Invio::copiaECarica(Posta &posta, const Spedizione &spedizione, const QDateTime &adesso, Esito &esito)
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
    const Marcatura m =
        segna(posta.blocco, [&] { return segnoTrasmessiPosta(m_s.dati, spedizione.inviati, copia); });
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
    QString cartella, error;
    const std::unique_ptr<Uploader> ftp = m_transport.uploader();
    if (!servers::collega(m_s, servers::documenti(), *ftp, &cartella, &error)) {
        messages.inform(QStringLiteral("ATTENZIONE !!! CONNESSIONE NON DISPONIBILE ....\n") + error,
                        msg::Icon::Critical, fendo);
        return;
    }
    const QString remoteFolder = cartella + QStringLiteral("/clienti/ordini/");
    if (!ftp->changeFolder(remoteFolder)) {
        ftp->disconnect();
        messages.inform(QStringLiteral("ATTENZIONE!!! AREA CLIENTI SUL SITO NON TROVATA ..."),
                        msg::Icon::Critical, fendo);
        return;
    }
    // As the order file: a copy already there is never replaced.
    const QString remoto = nomeSulServer(*ftp, fileName(esito.nomefile), &error);
    m_status(QStringLiteral("File locale  ") + QDir::toNativeSeparators(m_s.local(esito.nomefile)));
    if (!remoto.isEmpty())
        m_status(QStringLiteral("File remoto  ") + remoto);
    if (remoto.isEmpty() || !ftp->put(m_s.local(esito.nomefile), remoto)) {
        if (!remoto.isEmpty())
            error = ftp->lastError();
        ftp->disconnect();
        messages.inform(trasmissioneFallita + error + nellaCartella(remoteFolder), msg::Icon::Critical);
        return;
    }
    messages.inform(QStringLiteral("Ordine Trasmesso con successo "), msg::Icon::Information);
    ftp->disconnect();
    esito.svuotaCaselle = true;
}

Esito Invio::sendmail3(const Spedizione &spedizione)
{
    Esito esito;
    esito.eseguito = true;
    esito.nomefile = spedizione.nomefile;
    esito.svuotaCaselle = true;
    ShopMail shop;
    std::unique_ptr<MailSender> mailer;
    if (!caricaPosta(&shop, &mailer))
        return esito;
    const QDateTime adesso = m_s.now();
    const QString oggetto = QStringLiteral("Ordine inviato da ") + m_s.nome_cliente.text();
    const QString corpo = QStringLiteral("Un ordine è stato inviato a tarvek dal cliente ") +
                          shop.dsccliente + QLatin1Char('-') + shop.indirizzo + QStringLiteral(" In data ") +
                          adesso.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("  alle ore ") +
                          adesso.toString(QStringLiteral("HH:mm:ss"));
    bool primo = false;
    if (!shop.destinatario.isEmpty()) {
        primo = spedisci(*mailer, shop.destinatario, oggetto, corpo, spedizione.nomefile);
        m_status(primo ? QStringLiteral("Una comunicazione di invio d'ordine è  stato inviata a ") +
                             shop.destinatario
                       : pdfNonInviato + shop.destinatario);
        esito.conteggio = primo ? 1 : 0;
    }
    altriDestinatari(*mailer, shop, oggetto, corpo, spedizione.nomefile,
                     {QStringLiteral("Una comunicazione di invio d'ordine  è  stato inviata "),
                      QStringLiteral("Una comunicazione di invio d'ordine è stata inviata a ")});
    // The upload before this notice has marked the orders it carried; nothing is left to mark.
    if (primo && !m_nonSegnato && !m_restano) {
        m_status(QStringLiteral("TUTTI GLI ORDINI SONO STATI INVIATI."));
        m_status(QStringLiteral("SONO ARCHIVIATI NELLA CARTELLA TRASMESSI "));
    }
    return esito;
}

Esito Invio::tramiteOut(const Spedizione &spedizione)
{
    Esito esito;
    esito.eseguito = true;
    esito.nomefile = spedizione.nomefile;
    const QString programma = programmaPosta();
    const QString trovato = m_transport.find(programma);
    if (trovato.isEmpty()) {
        m_status(QStringLiteral("Il file ") + programma + QStringLiteral(" non esiste !!!"));
        return esito;
    }
    const QString locale = m_s.local(spedizione.nomefile);
    const QString comando = programma + QStringLiteral(" --attach ") + QDir::toNativeSeparators(locale);
    if (!QFileInfo(locale).isFile()) {
        m_status(QStringLiteral("Il file ") + comando + QStringLiteral(" non esiste !!!"));
        return esito;
    }
    // The file is handed over as one argument, blanks and all; no command line is ever built.
    QString error;
    QStringList argomenti{QStringLiteral("--attach"), QFileInfo(locale).absoluteFilePath()};
    for (const QString &altro : spedizione.allegati) {
        const QString file = m_s.local(altro);
        if (QFileInfo(file).isFile())
            argomenti << QStringLiteral("--attach") << QFileInfo(file).absoluteFilePath();
    }
    if (!m_transport.start(trovato, argomenti, &error))
        m_status(error);
    return esito;
}

} // namespace sending
