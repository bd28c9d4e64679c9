#include "sending/invio.h"

#include "core/session.h"
#include "sending/postalogin.h"
#include "sending/shopmail.h"
#include "sending/testiinvio.h"

#include <utility>

// The shop's mail sender, as both mail roads make it from the shop's record: one mail counted, the
// shop's other recipients, the first failure told; and the notice of an upload (sendmail3), a mail
// road of no more than that.
namespace sending {
namespace {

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
    if (m_motivoPosta.isEmpty() || m_bloccoPerso || !m_incerte.isEmpty())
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
            m_status(i == 0 ? testi::nonInviato : testi::nonInviato + QLatin1Char(' '));
        }
    }
}

bool Invio::caricaPosta(ShopMail *shop, std::unique_ptr<MailSender> *mailer, FuoriDalBlocco fuori)
{
    QString error;
    if (!loadShopMail(m_s.dati, shop, &error)) {
        m_status(QStringLiteral("Password di posta non disponibile: ") + error);
        return false;
    }
    m_nomeNegozio = shop->dsccliente.isEmpty() ? m_s.nome_cliente.text() : shop->dsccliente;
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
    const QString oggetto = QStringLiteral("Ordine inviato da ") + m_nomeNegozio.text();
    const QString corpo = QStringLiteral("Un ordine è stato inviato a tarvek dal cliente ") +
                          shop.dsccliente + QLatin1Char('-') + shop.indirizzo + QStringLiteral(" In data ") +
                          adesso.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("  alle ore ") +
                          adesso.toString(QStringLiteral("HH:mm:ss"));
    bool primo = false;
    if (!shop.destinatario.isEmpty()) {
        primo = spedisci(*mailer, shop.destinatario, oggetto, corpo, spedizione.nomefile);
        // A notice that did not go: the sender's reason (the server's words), then the failure line.
        if (!primo)
            m_status(mailer->lastError());
        m_status(primo ? QStringLiteral("Una comunicazione di invio d'ordine è  stato inviata a ") +
                             shop.destinatario
                       : testi::pdfNonInviato + shop.destinatario);
        esito.conteggio = primo ? 1 : 0;
    }
    altriDestinatari(*mailer, shop, oggetto, corpo, spedizione.nomefile,
                     {QStringLiteral("Una comunicazione di invio d'ordine  è  stato inviata "),
                      QStringLiteral("Una comunicazione di invio d'ordine è stata inviata a ")});
    // The upload before this notice has marked the orders it carried; nothing is left to mark.
    if (primo && !m_nonSegnato && !m_restano && m_esclusi.isEmpty()) {
        m_status(QStringLiteral("TUTTI GLI ORDINI SONO STATI INVIATI."));
        m_status(QStringLiteral("SONO ARCHIVIATI NELLA CARTELLA TRASMESSI "));
    }
    return esito;
}

} // namespace sending
