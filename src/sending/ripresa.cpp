#include "sending/invio.h"

#include "core/servers.h"
#include "core/session.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "platform/files/errorlog.h"
#include "sending/arrivo.h"
#include "sending/assestamento.h"
#include "sending/letturaincorso.h"
#include "sending/orderfile.h"
#include "sending/registrodiprima.h"
#include "sending/riscontro.h"
#include "sending/testiinvio.h"

#include <algorithm>
#include <filesystem>
#include <QDir>
#include <QFile>

// The next sending's settling of a sending cut before its marking (the record in incorso.cpp): the
// server asked whether the file arrived, the clerk asked what neither can tell, and what arrived
// marked as it went (riscontro.cpp compares it with what is stored).
namespace sending {

void Invio::togliRegistro(const QString &inCorso, bool ferma)
{
    QFile registro(inCorso);
    if (registro.remove() || !registro.exists())
        return;
    m_s.messages().inform(
        QStringLiteral("ATTENZIONE: impossibile cancellare il file ") + QDir::toNativeSeparators(inCorso) +
            QStringLiteral(" (") + registro.errorString() +
            (ferma ? QStringLiteral(").\nCancellarlo a mano: finché resta, ogni invio lo prende per un "
                                    "invio interrotto e non parte.")
                   : QStringLiteral(").\nCancellarlo a mano: finché resta, ogni invio lo riprende.")),
        msg::Icon::Critical);
}

bool Invio::parteTolta(const InvioInCorso &r, QString *motivo)
{
    if (r.parte.isEmpty())
        return true;
    const std::unique_ptr<Uploader> ftp = cartellaInCorso(r, motivo);
    if (!ftp)
        return false;
    // Removed, or a name the server says holds nothing: asked against a name that cannot be there,
    // else, where that tells nothing, the removal refused for good in words of a missing file. A
    // refusal in any other words is no absence.
    bool tolta = ftp->remove(r.parte);
    if (!tolta) {
        *motivo = ftp->lastError();
        const QString rifiuto = ftp->lastFailure().reply;
        const net::Presence detto = ftp->presence({r.parte}, nomiNostri(&r)).value(0);
        tolta =
            detto == net::Presence::Absent || (detto == net::Presence::Unknown && rifiuto.startsWith(u'5') &&
                                               net::refusalOf(rifiuto) == net::Refusal::Absent);
    }
    ftp->disconnect();
    return tolta;
}

QString Invio::parteRimasta(const InvioInCorso &r, const QString &percorso, const QString &motivo,
                            bool *spostato)
{
    // A record already set aside stays where it is.
    const bool aParte = partiRimaste(m_s).contains(percorso);
    const QString daParte = aParte ? percorso : percorsoParteRimasta(m_s, r.id.isEmpty() ? nuovoId() : r.id);
    const bool fatto = aParte || QFile::rename(percorso, daParte);
    if (spostato)
        *spostato = fatto;
    m_status(QStringLiteral("Il file di passaggio ") + r.parte + QStringLiteral(" resta sul server"));
    return QStringLiteral("ATTENZIONE: il file di passaggio %1 è rimasto sul server e non è stato possibile "
                          "cancellarlo: %2")
               .arg(r.parte, motivo) +
           nellaCartella(r.cartella) +
           (fatto
                ? QStringLiteral("\nOgni invio riprova a cancellarlo (il registro %1 resta finché c'è).")
                      .arg(QDir::toNativeSeparators(daParte))
                : QStringLiteral("\nImpossibile mettere da parte il registro %1: il prossimo invio riprova.")
                      .arg(QDir::toNativeSeparators(percorso)));
}

void Invio::riprendiParti()
{
    QStringList rimaste;
    for (const QString &percorso : partiRimaste(m_s)) {
        const LetturaInCorso l = leggiInvioInCorso(percorso);
        QString motivo = l.illeggibile;
        if (l.record && parteTolta(*l.record, &motivo)) {
            togliRegistro(percorso, false);
            continue;
        }
        rimaste << (l.record
                        ? parteRimasta(*l.record, percorso, motivo)
                        : QStringLiteral("ATTENZIONE: il registro %1 di un file di passaggio rimasto sul "
                                         "server non si può leggere (%2): cancellare il file dal "
                                         "server e il registro a mano.")
                              .arg(QDir::toNativeSeparators(percorso), motivo));
    }
    if (!rimaste.isEmpty())
        m_s.messages().inform(rimaste.join(QStringLiteral("\n\n")), msg::Icon::Exclamation);
}

void Invio::numeroTenuto(const InvioInCorso &r)
{
    // The file may stay on the server, or be with the distributor: its number is not given again.
    if (!r.numero)
        return;
    try {
        registraNumero(m_s.dati, *r.numero, r.file);
    } catch (const DbError &e) {
        appendErrorLog(m_s.dati.logFile(), QStringLiteral("invio interrotto"), QString::fromUtf8(e.what()),
                       r.file);
    }
}

Invio::Ripresa Invio::registroIlleggibile(const LetturaInCorso &l, const QString &inCorso)
{
    MessageService &messages = m_s.messages();
    m_status(testi::nonInviato);
    if (!l.gemelli.isEmpty()) {
        QStringList nomi;
        for (const QString &g : l.gemelli)
            nomi << QDir::toNativeSeparators(g);
        messages.inform(QStringLiteral("L'ordine NON è stato inviato: il registro di un invio precedente, "
                                       "interrotto, c'è due volte, con nomi che differiscono solo per "
                                       "maiuscole e minuscole:\n") +
                            nomi.join(u'\n') +
                            QStringLiteral("\nNessuno dei due viene letto: tenere quello giusto, cancellare "
                                           "l'altro e inviare di nuovo."),
                        msg::Icon::Critical);
        return Ripresa::NonVerificata;
    }
    const QString daParte =
        inCorso + QStringLiteral(".illeggibile-") + m_s.now().toString(QStringLiteral("yyyyMMddHHmmss"));
    // Asked as the distributor answers: whatever arrived, the record is set aside (kept, not deleted).
    Message domanda;
    domanda.text =
        QStringLiteral(
            "Il registro di un invio precedente, interrotto, non si può leggere (%1: %2).\n"
            "Non si può sapere quali ordini quell'invio ha portato al distributore.\n\n"
            "Il distributore ha ricevuto qualcosa di quell'invio?\n"
            "Sì: l'ha ricevuto; il registro viene messo da parte (%3) e non si invia niente: "
            "togliere dall'invio gli ordini che il distributore ha ricevuto, poi inviare di nuovo.\n"
            "No: non ha ricevuto niente; il registro viene messo da parte e questo invio parte.\n"
            "Annulla: non si invia niente per ora.")
            .arg(QDir::toNativeSeparators(inCorso), l.illeggibile, QDir::toNativeSeparators(daParte));
    domanda.icon = msg::Icon::Question;
    domanda.buttons = msg::Buttons::YesNoCancel;
    domanda.defaultButton = msg::Answer::Cancel;
    const msg::Answer risposta = messages.show(domanda);
    if (risposta != msg::Answer::Yes && risposta != msg::Answer::No)
        return Ripresa::NonVerificata;
    // Renamed as it stands: a link to nothing or a folder as well as a file.
    std::error_code errore;
    std::filesystem::rename(QFile::encodeName(inCorso).toStdString(),
                            QFile::encodeName(daParte).toStdString(), errore);
    if (errore) {
        messages.inform(
            QStringLiteral("L'ordine NON è stato inviato: impossibile mettere da parte il file ") +
                QDir::toNativeSeparators(inCorso) + QLatin1Char('.'),
            msg::Icon::Critical);
        return Ripresa::NonVerificata;
    }
    return risposta == msg::Answer::No ? Ripresa::Nessuna : Ripresa::NonVerificata;
}

namespace {

// Why the clerk is asked about a mail: the program could not see it accepted.
const QString messaggioIncerto = QStringLiteral(
    "il messaggio è partito, ma la risposta del server di posta non è arrivata o il programma si è "
    "fermato prima di segnare gli ordini.");

// What the clerk reads of an upload the program began again after the server aborted it, as far as
// its record tells: the cut copy removed where it says so, the new upload begun, or ended where it
// says that.
QString ricaricato(const InvioInCorso &r, const Passo *ultimo, const QString &causa)
{
    if (!ultimo || ultimo->tipo != Passo::Tipo::DiNuovo)
        return causa;
    const bool tolto = r.passi && std::any_of(r.passi->cbegin(), r.passi->cend(), [](const Passo &p) {
                           return p.tipo == Passo::Tipo::Tolto && p.stato == Passo::Stato::Fatto;
                       });
    return QStringLiteral("il programma aveva ") +
           (tolto ? QStringLiteral("cancellato la copia arrivata incompleta e ") : QString()) +
           (ultimo->stato == Passo::Stato::Fatto
                ? QStringLiteral("caricato di nuovo il file; ")
                : QStringLiteral("cominciato a caricare di nuovo il file; ")) +
           causa;
}

// The clerk's question after an uncertain sending, put as the distributor answers it: has it arrived?
// Yes marks what it carried, No sends it again, Cancel sends nothing for now.
Message domandaRicevuto(const QString &premessa, const QString &cosa, const QString &verbo)
{
    Message domanda;
    domanda.text = premessa + QStringLiteral("\n\nIl distributore ha ricevuto ") + cosa +
                   QStringLiteral("?\nSì: l'ha ricevuto; gli ordini che %1 sono segnati come inviati.\n"
                                  "No: non l'ha ricevuto; gli ordini che %1 vengono inviati di nuovo.\n"
                                  "Annulla: non si invia niente per ora.")
                       .arg(verbo);
    domanda.icon = msg::Icon::Question;
    domanda.buttons = msg::Buttons::YesNoCancel;
    domanda.defaultButton = msg::Answer::Cancel;
    return domanda;
}

QString percorsiNativi(const QStringList &percorsi)
{
    QStringList nomi;
    for (const QString &p : percorsi)
        nomi << QDir::toNativeSeparators(p);
    return nomi.join(QStringLiteral(", "));
}

} // namespace

Invio::Ripresa Invio::riprendiInterrotto(Esito &esito)
{
    const QString inCorso = percorsoInvioInCorso(m_s);
    const LetturaInCorso lettura = leggiInvioInCorso(inCorso);
    if (!lettura.illeggibile.isEmpty())
        return registroIlleggibile(lettura, inCorso);
    if (!lettura.record)
        return Ripresa::Nessuna;
    const InvioInCorso &r = *lettura.record;
    // Marked in its own transaction, or since by another road: nothing is left of it.
    if (invioChiuso(m_s.dati, r)) {
        togliRegistro(inCorso);
        return Ripresa::Nessuna;
    }
    // A mail leaves nothing to ask a server about: it was accepted, or it is the clerk's question.
    if (r.posta)
        return ripresaPosta(r, esito);
    if (!r.nomeLibero)
        return senzaNome(r, inCorso);
    return ripresaCaricamento(r, inCorso, esito);
}

Invio::Ripresa Invio::senzaNome(const InvioInCorso &r, const QString &inCorso)
{
    // Cut before its file took a name: nothing reached a name the distributor reads. What went up under
    // the passing name goes; until it can, the record is kept apart and this sending goes on.
    QString motivo;
    if (parteTolta(r, &motivo)) {
        togliRegistro(inCorso);
        return Ripresa::Nessuna;
    }
    bool spostato = false;
    m_s.messages().inform(parteRimasta(r, inCorso, motivo, &spostato), msg::Icon::Exclamation);
    if (spostato)
        return Ripresa::Nessuna;
    // Its own record would take the place of the one that names the passing file.
    m_status(testi::nonInviato);
    return Ripresa::NonVerificata;
}

Invio::Ripresa Invio::ripresaCaricamento(const InvioInCorso &r, const QString &inCorso, Esito &esito)
{
    // After its first upload, the file the program removed from under its name (cut) and did not send
    // again: nothing of it can have been collected whole.
    const Passo *ultimo = ultimoCaricamento(r);
    QString motivo;
    const std::unique_ptr<Uploader> ftp = cartellaInCorso(r, &motivo);
    if (!ftp && ultimo && ultimo->tipo == Passo::Tipo::Tolto)
        return tagliatoSenzaServer(r, inCorso, motivo);
    if (!ftp)
        return chiediInterrotto(r, nullptr, {}, ricaricato(r, ultimo, motivo), esito);
    QByteArray copia;
    QString perche;
    Visto visto;
    const Arrivo a = dopoLaCopiaTolta(r, arrivo(*ftp, r, nomiNostri(&r), &visto, &copia, &perche), visto);
    InvioInCorso daSistemare = r;
    return dopoLArrivo(daSistemare, inCorso, *ftp, visto, a, copia, perche, esito);
}

Invio::Ripresa Invio::tagliatoSenzaServer(const InvioInCorso &r, const QString &inCorso,
                                          const QString &motivo)
{
    if (ultimoCaricamento(r)->stato != Passo::Stato::Fatto) {
        numeroTenuto(r);
        m_s.messages().inform(
            QStringLiteral("ATTENZIONE: il file ") + r.file +
                QStringLiteral(" di un invio precedente, interrotto, è arrivato incompleto al "
                               "server; se è ancora sul server, avvisare il distributore di "
                               "non leggerlo: gli ordini che contiene vengono inviati di "
                               "nuovo.\n") +
                motivo + nellaCartella(r.cartella),
            msg::Icon::Exclamation);
    }
    togliRegistro(inCorso);
    return Ripresa::Nessuna;
}

Invio::Ripresa Invio::dopoLArrivo(InvioInCorso &r, const QString &inCorso, Uploader &ftp, const Visto &visto,
                                  Arrivo a, const QByteArray &copia, const QString &perche, Esito &esito)
{
    const Passo *ultimo = ultimoCaricamento(r);
    if (a == Arrivo::Ignoto) {
        appendErrorLog(m_s.dati.logFile(), QStringLiteral("invio interrotto"), ftp.lastFailure().detail,
                       r.cartella + QLatin1Char('/') + r.file);
        return chiediInterrotto(r, &ftp, visto, ricaricato(r, ultimo, perche), esito);
    }
    if (a == Arrivo::Sparito)
        return chiediInterrotto(r, &ftp, visto, ricaricato(r, ultimo, motivoSparito), esito);
    if (a == Arrivo::Intero) {
        ftp.disconnect();
        return segnaArrivato(r, &copia, esito);
    }
    // It did not arrive whole: what the cut transfer left goes, whatever name this sending's file
    // has, and the sending goes on. A cut file that stays is named: it must not be read, and its
    // number is not given again.
    if (a == Arrivo::Tagliato) {
        if (togliCopia(ftp, r, inCorso)) {
            m_status(QStringLiteral("Il file ") + r.file +
                     QStringLiteral(" dell'invio interrotto era incompleto sul server: è stato cancellato"));
        } else {
            numeroTenuto(r);
            m_s.messages().inform(QStringLiteral("ATTENZIONE: il file ") + r.file +
                                      QStringLiteral(" di un invio precedente, interrotto, è arrivato "
                                                     "incompleto al server e non è stato possibile "
                                                     "cancellarlo: avvisare il distributore di non "
                                                     "leggerlo. L'ordine viene inviato di nuovo.\n") +
                                      ftp.lastError() + nellaCartella(r.cartella),
                                  msg::Icon::Exclamation);
        }
    }
    // A passing file the upload may have left goes (its absence is no failure).
    if (!r.parte.isEmpty() && visto.parte != net::Presence::Absent)
        ftp.remove(r.parte);
    ftp.disconnect();
    togliRegistro(inCorso);
    return Ripresa::Nessuna;
}

Arrivo Invio::dopoLaCopiaTolta(const InvioInCorso &r, Arrivo a, const Visto &visto)
{
    const Passo *ultimo = ultimoCaricamento(r);
    if (!ultimo || ultimo->tipo != Passo::Tipo::Tolto || a == Arrivo::Intero)
        return a;
    return a == Arrivo::Tagliato || (a == Arrivo::Ignoto && visto.file == net::Presence::Present)
               ? Arrivo::Tagliato
               : Arrivo::Assente;
}

Invio::Ripresa Invio::ripresaPosta(const InvioInCorso &r, Esito &esito)
{
    // A record of an earlier version does not say each mail.
    if (!r.passi) {
        if (r.arrivato)
            return segnaArrivato(r, nullptr, esito);
        return chiediInterrotto(r, nullptr, {}, messaggioIncerto, esito);
    }
    // A mail accepted arrived; one the server never took did not; only one whose end went without its
    // acceptance seen is asked about, by its documents.
    QList<bool> arrivati;
    for (const Passo &p : std::as_const(*r.passi)) {
        bool arrivato = p.stato == Passo::Stato::Fatto;
        if (p.stato == Passo::Stato::Iniziato) {
            const msg::Answer risposta = m_s.messages().show(domandaRicevuto(
                QStringLiteral("Un invio precedente per posta a %1 (%2) si è interrotto, e non si può sapere "
                               "se il messaggio è arrivato: %3")
                    .arg(r.destinatari.join(QStringLiteral(", ")), percorsiNativi(p.documenti),
                         messaggioIncerto),
                QStringLiteral("il messaggio con ") + percorsiNativi(p.documenti), QStringLiteral("porta")));
            if (risposta != msg::Answer::Yes && risposta != msg::Answer::No) {
                m_status(testi::nonInviato);
                return Ripresa::NonVerificata;
            }
            arrivato = risposta == msg::Answer::Yes;
        }
        arrivati << arrivato;
    }
    // Nothing arrived, or only what was marked since: this sending takes what waits.
    if (senzaGiaSegnate(m_s.dati, portatiDa(r.inviati, *r.passi, arrivati)).carried.isEmpty()) {
        togliRegistro(percorsoInvioInCorso(m_s));
        return Ripresa::Nessuna;
    }
    return segnaArrivato(r, nullptr, esito, arrivati);
}

Invio::Ripresa Invio::chiediInterrotto(const InvioInCorso &r, Uploader *ftp, const Visto &visto,
                                       const QString &causa, Esito &esito)
{
    MessageService &messages = m_s.messages();
    const Message domanda =
        r.posta
            ? domandaRicevuto(
                  QStringLiteral("Un invio precedente per posta a %1 (%2) si è interrotto, e non si può "
                                 "sapere se il messaggio è arrivato: %3")
                      .arg(r.destinatari.join(QStringLiteral(", ")), percorsiNativi(r.documenti), causa),
                  QStringLiteral("il messaggio con ") + percorsiNativi(r.documenti), QStringLiteral("porta"))
            : domandaRicevuto(QStringLiteral("Un invio precedente del file %1 si è interrotto, e non si "
                                             "può sapere se il file è arrivato intero al server: %2")
                                  .arg(r.file, causa),
                              QStringLiteral("il file %1 intero").arg(r.file), QStringLiteral("contiene"));
    const msg::Answer risposta = messages.show(domanda);
    if (risposta == msg::Answer::Yes) {
        if (ftp)
            ftp->disconnect();
        return segnaArrivato(r, nullptr, esito);
    }
    if (risposta != msg::Answer::No) {
        if (ftp)
            ftp->disconnect();
        m_status(testi::nonInviato);
        return Ripresa::NonVerificata;
    }
    if (r.posta) {
        togliRegistro(percorsoInvioInCorso(m_s));
        return Ripresa::Nessuna;
    }
    // Sent again: the file of the cut sending must not be read beside the new one, and goes unless the
    // server said its name free. Unless it is gone from the server by this program's hand, its number
    // stays its own.
    const bool forse = visto.file != net::Presence::Absent;
    const bool tolto = ftp && forse && ftp->remove(r.file);
    if (!tolto)
        numeroTenuto(r);
    if (ftp && visto.file == net::Presence::Present && !tolto)
        messages.inform(QStringLiteral("ATTENZIONE: il file ") + r.file +
                            QStringLiteral(" dell'invio interrotto resta sul server e non è stato possibile "
                                           "cancellarlo: avvisare il distributore di non leggerlo.\n") +
                            ftp->lastError() + nellaCartella(r.cartella),
                        msg::Icon::Exclamation);
    else if (forse && !tolto)
        messages.inform(
            QStringLiteral("ATTENZIONE: se il file ") + r.file +
                QStringLiteral(" dell'invio interrotto è sul server, avvisare il distributore di "
                               "non leggerlo: gli ordini che contiene vengono inviati di nuovo.") +
                nellaCartella(r.cartella),
            msg::Icon::Exclamation);
    if (ftp) {
        if (!r.parte.isEmpty() && visto.parte != net::Presence::Absent)
            ftp->remove(r.parte);
        ftp->disconnect();
    }
    togliRegistro(percorsoInvioInCorso(m_s));
    return Ripresa::Nessuna;
}

namespace {

// In the marking's transaction: each changed line recorded as it went, and what is ordered beyond
// it added to wait. What the order cannot take (it is full) is told beside the rest.
void registraCambi(Database &db, const QList<Cambio> &cambi, QStringList &diversi)
{
    for (const Cambio &c : cambi) {
        try {
            orders::rewriteEntry(db, c.andata);
            if (c.attesa)
                orders::appendLines(db, c.riga.anno, c.riga.numero, {*c.attesa});
        } catch (const orders::Refused &rifiuto) {
            diversi << QString::fromUtf8(rifiuto.what());
        }
    }
}

// The clerk asked which product went on the lines a record of an earlier version kept without their
// barcode, which named no article then and name one now: true when the articles they name now are
// what the distributor received, nothing to send nothing for now.
std::optional<bool> prodottoDetto(MessageService &messages, const InvioInCorso &r, const QList<Dubbio> &dubbi)
{
    QStringList righe;
    for (const Dubbio &d : dubbi)
        righe << QStringLiteral("- l'ordine %1/%2, riga %3: ora articolo %4 %5")
                     .arg(d.riga.numero)
                     .arg(d.riga.anno)
                     .arg(d.riga.bns)
                     .arg(d.articolo)
                     .arg(d.descrizione);
    Message domanda;
    domanda.text =
        QStringLiteral(
            "%1 di un invio precedente, interrotto, è arrivato al distributore, ma il suo registro "
            "(di una versione precedente del programma) non dice con quale codice sono andate "
            "queste righe, che allora non avevano articolo e ora ce l'hanno:\n%2\n\n"
            "Chiedere al distributore che cosa ha ricevuto per queste righe.\n"
            "Sì: ha ricevuto gli articoli che hanno ora; le righe sono segnate come inviate.\n"
            "No: ha ricevuto altro; le righe restano da inviare come sono ora.\n"
            "Annulla: non si invia niente per ora.")
            .arg(r.posta ? QStringLiteral("Il messaggio") : QStringLiteral("Il file ") + r.file,
                 righe.join(u'\n'));
    domanda.icon = msg::Icon::Question;
    domanda.buttons = msg::Buttons::YesNoCancel;
    domanda.defaultButton = msg::Answer::Cancel;
    const msg::Answer risposta = messages.show(domanda);
    if (risposta == msg::Answer::Yes)
        return true;
    if (risposta == msg::Answer::No)
        return false;
    return std::nullopt;
}

} // namespace

Invio::Ripresa Invio::segnaArrivato(const InvioInCorso &r, const QByteArray *copia, Esito &esito,
                                    const QList<bool> &arrivati)
{
    // What the file carries, or the mails that arrived, against what is stored now (riscontro.cpp).
    // Lines marked since are not its business. A changed line is recorded as it went, what is ordered
    // beyond it goes as a new line; a decrease, another description, price or site, a line or order
    // deleted is named for the clerk to tell the distributor, who holds the file as it was.
    std::optional<Arrivato> a = daSegnareArrivato(r, copia, arrivati);
    if (!a)
        return Ripresa::NonVerificata;
    const std::optional<Marcatura> m = segnaComeAndato(r, copia, *a);
    if (!m || m->nonSegnato)
        return Ripresa::NonVerificata;
    togliRegistro(percorsoInvioInCorso(m_s));
    esito.marcati = !m->nulla();
    esito.daRifare = true;
    avvisaArrivato(r, *a, *m);
    return Ripresa::Segnata;
}

std::optional<Invio::Arrivato> Invio::daSegnareArrivato(const InvioInCorso &r, const QByteArray *copia,
                                                        const QList<bool> &arrivati)
{
    SentOrders inviati = contenutiLetti(r);
    QStringList documenti;
    if (!arrivati.isEmpty()) {
        inviati = portatiDa(inviati, *r.passi, arrivati);
        for (qsizetype i = 0; i < arrivati.size(); ++i)
            if (arrivati.at(i))
                documenti << r.passi->at(i).documenti;
    }
    const bool inParte = inviati.carried.size() < r.inviati.carried.size();
    inviati = senzaGiaSegnate(m_s.dati, inviati);
    QStringList nonSegnati;
    if (!r.conContenuto() && copia && !contenutoDalFile(m_s.dati, inviati, *copia)) {
        for (const OrderKey &o : std::as_const(inviati.orders))
            nonSegnati
                << QStringLiteral("l'ordine %1/%2 non corrisponde più al file").arg(o.numero).arg(o.anno);
        inviati = {};
    }
    // A record that kept no barcode: what a line that named no article carried is read from the
    // file that arrived; whether it went as the article it names now, when nothing tells, is the
    // clerk's question.
    if (copia)
        senzaArticoloDalFile(inviati, *copia);
    if (const QList<Dubbio> d = dubbi(m_s.dati, inviati); !d.isEmpty()) {
        const std::optional<bool> stesso = prodottoDetto(m_s.messages(), r, d);
        if (!stesso) {
            m_status(testi::nonInviato);
            return std::nullopt;
        }
        if (*stesso)
            stessoProdottoDetto(inviati, d);
    }
    return Arrivato{std::move(inviati), documenti, inParte, nonSegnati, {}};
}

std::optional<Marcatura> Invio::segnaComeAndato(const InvioInCorso &r, const QByteArray *copia, Arrivato &a)
{
    std::unique_ptr<Transaction> blocco = prendiArchivio();
    if (!blocco)
        return std::nullopt;
    const Assestamento assestamento = assesta(m_s.dati, a.inviati, m_avanzamento);
    a.nonSegnati << assestamento.nonSegnati;
    a.diversi = assestamento.diversi;
    const QList<Cambio> &cambi = assestamento.cambi;
    // The file's number is taken whatever its orders: the file is on the server.
    std::optional<NumeroFile> numero = r.numero;
    if (!numero && copia)
        numero = numeroNelRecord(copia->left(copia->indexOf('\n')));
    return segna(blocco, [&] {
        registraCambi(m_s.dati, cambi, a.diversi);
        // The main window's mail flags its lines for the XXX copy, as its own marking does.
        const Marcatura marcatura =
            r.copia ? segnoTrasmessiPerCopia(m_s.dati, assestamento.daSegnare, m_avanzamento)
                    : segnoTrasmessi(m_s.dati, assestamento.daSegnare, m_avanzamento);
        if (numero && !r.posta)
            registraNumero(m_s.dati, *numero, r.file);
        chiudiInvio(m_s.dati, r.id);
        return marcatura;
    });
}

void Invio::avvisaArrivato(const InvioInCorso &r, const Arrivato &a, const Marcatura &m)
{
    const QString cosa =
        !r.posta
            ? QStringLiteral("Il file ") + r.file
            : QStringLiteral("Il messaggio a ") + r.destinatari.join(QStringLiteral(", ")) +
                  (a.documenti.isEmpty() ? QString() : QStringLiteral(" con ") + percorsiNativi(a.documenti));
    const QString dove = r.posta ? QStringLiteral("al distributore") : QStringLiteral("al server");
    m_status(cosa + QStringLiteral(" dell'invio interrotto è arrivato ") + dove);
    QString testo = cosa + QStringLiteral(" di un invio precedente, interrotto, è arrivato ") + dove;
    if (a.nonSegnati.isEmpty() && a.diversi.isEmpty() && !m.nulla())
        testo += QStringLiteral(": gli ordini che porta sono ora segnati come inviati.");
    else
        testo += QLatin1Char('.');
    if (!a.nonSegnati.isEmpty()) {
        testo += QStringLiteral("\nQuesti ordini NON sono segnati come inviati: il distributore li ha come "
                                "erano allora, avvisarlo.");
        for (const QString &motivo : std::as_const(a.nonSegnati)) {
            m_status(QStringLiteral("NON SEGNATO: ") + motivo);
            testo += QStringLiteral("\n- ") + motivo;
        }
    }
    if (!a.diversi.isEmpty()) {
        testo += QStringLiteral("\nSegnato come è andato, diverso da come è ora:");
        for (const QString &motivo : std::as_const(a.diversi)) {
            m_status(QStringLiteral("DIVERSO: ") + motivo);
            testo += QStringLiteral("\n- ") + motivo;
        }
    }
    if (!a.nonSegnati.isEmpty() && !m.nulla())
        testo += QStringLiteral("\nGli altri ordini sono ora segnati come inviati.");
    // A mail of the main window leaves what it carried flagged for the XXX copy, whatever road
    // settled it: the copy waits for that window's next mail.
    if (r.copia && !m.nulla())
        testo +=
            QStringLiteral("\nLa copia XXX di quel messaggio non è ancora fatta: ") + chiFaLaCopia() + u'.';
    if (r.copiaIgnota && !m.nulla())
        testo += QStringLiteral("\nLa copia XXX di quel messaggio non viene fatta: il suo registro, di una "
                                "versione precedente del programma, non dice se è partito dalla finestra "
                                "principale.");
    if (a.inParte)
        testo += QStringLiteral("\nCiò che i messaggi arrivati non portavano resta da inviare.");
    else if (!m.inAttesa.isEmpty())
        testo += QStringLiteral(
            "\nLe righe aggiunte dopo, e ciò che è ordinato in più o in altro modo, restano da inviare.");
    testo += QStringLiteral("\nQuesto invio NON è partito: se restano ordini da inviare, creare di nuovo il "
                            "file.");
    m_s.messages().inform(testo, msg::Icon::Exclamation);
}

} // namespace sending
