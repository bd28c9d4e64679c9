#include "sending/invio.h"

#include "core/session.h"
#include "platform/db/database.h"
#include "sending/testiinvio.h"

#include <QDir>
#include <utility>

// The documents mailed (sendmail2), step by step: each mail to the distributor a step of the record
// of the sending, written before it goes; the mails in doubt left to the next sending's question;
// the orders marked by what went. The main window's XXX copy is in inviocopia.cpp, the shop's mail
// sender in inviomittente.cpp.
namespace sending {

// What differs between the three windows' mail senders.
struct Invio::Profilo
{
    bool volantini; // the flyer workbooks go to the first recipient
    bool copiaXxx;  // the XXX copy is written and uploaded, the marking is the mail variant
    const char *okNormale;
    bool fileOrdine = false; // the window builds the order file of an FTP sending, every line in it
};

Invio::Profilo Invio::profilo(Finestra f)
{
    switch (f) {
    case Finestra::Principale:
        return {true, true, "L'ordine NORMALE è  stato inviato al seguente indirizzo ", true};
    case Finestra::SoloExcel:
        return {true, false, "L'ordine NORMALE è  stato inviato al seguente indirizzo "};
    case Finestra::SoloPdf:
        break;
    }
    return {false, false, "L'ordine in PDF è  stato inviato al seguente indirizzo "};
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
    // Nothing ticked, or only flyers not filled: nothing would go, and the clerk reads why.
    if (!qualcosaDaSpedire(p, spedizione)) {
        m_status(testi::nonInviato);
        m_s.messages().inform(QStringLiteral("L'ordine NON è stato inviato: nessun documento creato è scelto "
                                             "per l'invio (Normale, Promo Cash, Gran Risp.)."),
                              msg::Icon::Exclamation);
        return esito;
    }
    Posta posta;
    if (!impostaPosta(p, spedizione, &posta))
        return esito;
    const Testo testo = componi();
    // Nothing leaves before the record of the mailing is on disk.
    if (!registraPosta(spedizione, p.copiaXxx, &posta)) {
        posta.blocco.reset();
        return esito;
    }
    InvioInCorso &registro = posta.registro;
    const QString &inCorso = posta.inCorso;
    m_incerte.clear();
    bool fallite = false;
    const QStringList spediti = spedisciDocumenti(p, spedizione, posta, testo, esito, &fallite);
    if (esito.conteggio == 0) {
        posta.blocco.reset();
        if (m_incerte.isEmpty())
            togliRegistro(inCorso);
        else
            postaIncerta(registro, inCorso);
        return esito;
    }
    // Closed in the marking's transaction, unless a mail may have gone unseen: then the record stays
    // for what those mails carried.
    const QString chiude = m_incerte.isEmpty() ? registro.id : QString();
    if (!p.copiaXxx)
        segnaSpediti(posta, spedizione, spediti, fallite, esito, chiude);
    else
        copiaECarica(posta, spedizione, testo.adesso, esito, chiude);
    // The workbook-only and PDF-only windows clear their boxes once what went is known; while a mail
    // is in doubt or nothing was marked, the documents stay ticked for the next "Invia".
    if (!p.copiaXxx && m_incerte.isEmpty() && (esito.marcati || m_nonSegnato))
        esito.svuotaCaselle = true;
    // The mails went: the record says which, and the next sending marks them.
    if (m_nonSegnato)
        return esito;
    if (m_incerte.isEmpty()) {
        togliRegistro(inCorso);
        return esito;
    }
    registro.inviati = senzaGiaSegnate(
        m_s.dati, spedizione.daMarcare ? spedizione.daMarcare(spediti + m_incerte) : spedizione.inviati);
    postaIncerta(registro, inCorso);
    return esito;
}

bool Invio::registraPosta(const Spedizione &spedizione, bool copia, Posta *posta)
{
    InvioInCorso &registro = posta->registro;
    registro.posta = true;
    registro.copia = copia;
    registro.id = nuovoId();
    registro.inviati = spedizione.inviati;
    // Each mail is a step of its own, with the documents it carries.
    registro.passi.emplace();
    if (!posta->shop.destinatario.isEmpty())
        registro.destinatari << posta->shop.destinatario;
    posta->inCorso = percorsoInvioInCorso(m_s);
    QString error;
    if (scriviInvioInCorso(posta->inCorso, registro, &error))
        return true;
    m_status(testi::nonInviato);
    m_s.messages().inform(QStringLiteral("L'ordine NON è stato inviato: impossibile scrivere ") +
                              QDir::toNativeSeparators(posta->inCorso) + QStringLiteral(" (") + error +
                              QStringLiteral(")."),
                          msg::Icon::Critical);
    return false;
}

bool Invio::alDistributore(Posta &posta, const Spedizione &spedizione, const Testo &testo,
                           const QString &oggetto, const QString &documento)
{
    // A workbook carries its own lines; any other document every line of the sending.
    Passo passo{Passo::Tipo::Messaggio,
                Passo::Stato::Iniziato,
                {QDir::toNativeSeparators(m_s.local(documento))},
                std::nullopt};
    if (spedizione.daMarcare)
        passo.righe = spedizione.daMarcare({documento}).carried;
    QString error;
    if (!passoIniziato(posta.inCorso, posta.registro, passo, &error)) {
        posta.registro.passi->removeLast();
        const QString motivo = QStringLiteral("impossibile scrivere ") +
                               QDir::toNativeSeparators(posta.inCorso) + QStringLiteral(" (") + error +
                               QStringLiteral("): il messaggio con ") + passo.documenti.first() +
                               QStringLiteral(" non è partito.");
        m_status(motivo);
        if (m_motivoPosta.isEmpty())
            m_motivoPosta = motivo;
        return false;
    }
    if (spedisci(*posta.mailer, posta.shop.destinatario, oggetto, testo.corpo, documento)) {
        passoFinito(posta.inCorso, posta.registro, Passo::Stato::Fatto, &error);
        return true;
    }
    // A mail whose end went and whose acceptance never came stays begun: the next sending asks.
    if (posta.mailer->lastFailure().maybeDone)
        m_incerte << documento;
    else
        passoFinito(posta.inCorso, posta.registro, Passo::Stato::Fallito, &error);
    return false;
}

void Invio::postaIncerta(const InvioInCorso &registro, const QString &inCorso)
{
    QString error;
    // Every line those mails carried was marked by the others: nothing is left to ask about.
    if (registro.inviati.carried.isEmpty()) {
        togliRegistro(inCorso);
        return;
    }
    // The record keeps each mail's step: those in doubt are still begun.
    QStringList documenti;
    for (const QString &d : std::as_const(m_incerte))
        documenti << QDir::toNativeSeparators(m_s.local(d));
    const bool scritto = scriviInvioInCorso(inCorso, registro, &error);
    m_status(QStringLiteral("NON SI SA SE IL MESSAGGIO È ARRIVATO: ") + documenti.join(QStringLiteral(", ")));
    m_s.messages().inform(
        QStringLiteral("ATTENZIONE: non si può sapere se il messaggio a %1 con %2 è arrivato: il server di "
                       "posta ha ricevuto il messaggio intero, ma la sua risposta non è arrivata.\n"
                       "Gli ordini che porta NON sono segnati come inviati e non sono inviati di nuovo: il "
                       "prossimo invio chiederà se il distributore lo ha ricevuto.")
                .arg(registro.destinatari.join(QStringLiteral(", ")), documenti.join(QStringLiteral(", "))) +
            (scritto ? QString()
                     : QStringLiteral("\nImpossibile aggiornare ") + QDir::toNativeSeparators(inCorso) +
                           QStringLiteral(" (") + error + QStringLiteral(")")),
        msg::Icon::Exclamation);
}

bool Invio::impostaPosta(const Profilo &p, Spedizione &spedizione, Posta *posta)
{
    if (!caricaPosta(&posta->shop, &posta->mailer, fuoriDalBlocco(posta, spedizione)))
        return false;
    avvisaRigheEscluse(spedizione.inviati, p.fileOrdine);
    posta->blocco = bloccaArchivio(spedizione);
    if (!posta->blocco)
        return false;
    if (p.copiaXxx && posta->shop.codfat)
        m_state.codice_file = *posta->shop.codfat;
    return true;
}

bool Invio::qualcosaDaSpedire(const Profilo &p, const Spedizione &spedizione) const
{
    // "Normale" ticked always mails the document to the other recipients.
    if (spedizione.nor)
        return true;
    if (!p.volantini)
        return false;
    if (spedizione.cas && m_state.fatto_volantino)
        return true;
    for (int i = 0; i < 3; ++i)
        if (spedizione.gr && m_state.fatto_gr.at(i) && !m_state.nomi_gr.at(i).trimmed().isEmpty())
            return true;
    return false;
}

Invio::Testo Invio::componi() const
{
    Testo t;
    t.nome = m_nomeNegozio.text();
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
    const QString &dest = posta.shop.destinatario;
    // A failed mail: the sender's reason, then the failure line; a mail whose fate is unknown is told
    // as such after the mails, never as not sent.
    auto fallita = [&](const QString &documento, const QString &riga) {
        if (m_incerte.contains(documento))
            return;
        m_status(mailer.lastError());
        m_status(riga);
    };

    // Every mail has its own result; the orders are marked by what actually went out.
    QStringList spediti;
    if (!dest.isEmpty()) {
        if (spedizione.nor) {
            // Only a document that this run built and that went out counts as sent.
            if (m_state.fatto_normale &&
                alDistributore(posta, spedizione, testo, oggetto, spedizione.nomefile)) {
                m_status(QString::fromUtf8(p.okNormale) + dest);
                esito.conteggio = 1;
                spediti << spedizione.nomefile;
            } else {
                if (!m_incerte.contains(spedizione.nomefile))
                    m_status(testi::pdfNonInviato + dest);
                *fallite = true;
            }
        }
        if (p.volantini && spedizione.cas && m_state.fatto_volantino) {
            if (alDistributore(posta, spedizione, testo, QStringLiteral("Ordine VOLANTINO CASH  di ") + nome,
                               spedizione.nomefileE)) {
                m_status(
                    QStringLiteral("L'ordine del VOLANTINO CASH è  stato inviato al seguente indirizzo ") +
                    dest);
                ++esito.conteggio;
                spediti << spedizione.nomefileE;
            } else {
                fallita(spedizione.nomefileE, testi::nonInviato);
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
                if (alDistributore(posta, spedizione, testo,
                                   QStringLiteral("Ordine ") + nomeGr + QStringLiteral("  di ") + nome,
                                   percorso)) {
                    m_status(
                        QStringLiteral("L'ordine del VOLANTINO GR è  stato inviato al seguente indirizzo ") +
                        dest);
                    ++esito.conteggio;
                    spediti << percorso;
                } else {
                    fallita(percorso, testi::nonInviato);
                    *fallite = true;
                }
            }
        }
    }
    if (spedizione.nor)
        altriDestinatari(mailer, posta.shop, oggetto, testo.corpo, spedizione.nomefile,
                         {QStringLiteral("L'ordine  è  stato inviato al seguente indirizzo "),
                          QStringLiteral("L'ORDINE  E  STATO INVIATO AL SEGUENTE INDIRIZZO ")});
    return spediti;
}

void Invio::segnaSpediti(Posta &posta, const Spedizione &spedizione, const QStringList &spediti, bool fallite,
                         Esito &esito, const QString &chiude)
{
    const SentOrders daMarcare = spedizione.daMarcare ? spedizione.daMarcare(spediti) : spedizione.inviati;
    const Marcatura m = segna(posta.blocco, [&] {
        const Marcatura marcatura = segnoTrasmessi(m_s.dati, daMarcare, m_avanzamento);
        chiudiInvio(m_s.dati, chiude);
        return marcatura;
    });
    if (m.nonSegnato)
        return;
    esitoMarcatura(m, fallite);
    esito.marcati = !m.nulla();
}

} // namespace sending
