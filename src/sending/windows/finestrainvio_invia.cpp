#include "sending/windows/finestrainvio.h"

#include "core/session.h"
#include "platform/ui/busy.h"
#include "platform/ui/progress.h"

#include <QCheckBox>
#include <QPushButton>

using namespace sending;

// "Invia Ordine": what the window built goes by the sending mode, and what the window offers after
// it: the boxes cleared, the same build again, or a new build.

void FinestraInvio::invia()
{
    // A click or key made while the orders go goes nowhere (a transfer's own window takes its
    // "Annulla"): "Uscita" lit again at the end must not close the window on a click made before.
    BusyScope occupato;
    m_aggiunta = false;
    m_command3->setEnabled(false);
    m_command2->setEnabled(false);
    // "Uscita" comes back whatever the sending does, a failure included.
    struct Riabilita
    {
        QPushButton *b;
        ~Riabilita() { b->setEnabled(true); }
    } riabilita{m_command2};

    const Esito esito = spedisci(spedizione());
    mostraFile(esito.nomefile);
    // What went, or was settled, is the order the boxes show, as when the window comes back.
    mostraOrdine();
    dopoLInvio(esito);
}

Spedizione FinestraInvio::spedizione() const
{
    Spedizione sp;
    sp.nomefile = m_percorso;
    sp.nomefileE = m_percorsoE;
    sp.nor = m_nor->isChecked();
    sp.cas = m_cas->isChecked();
    sp.gr = m_gr->isChecked();
    sp.inviati = m_inviati;
    sp.senza = m_senza;
    sp.impronte = m_impronte;
    if (m_finestra != Finestra::SoloExcel)
        return sp;
    const CartelleResult cartelle = m_cartelle;
    sp.daMarcare = [cartelle](const QStringList &mailed) { return ordiniDaMarcare(cartelle, mailed); };
    QStringList tutte;
    for (const CartellaFatta &f : m_cartelle.fatte) {
        tutte << f.programPath;
        if (f.programPath.compare(sp.nomefile, Qt::CaseInsensitive) != 0)
            sp.allegati << f.programPath;
    }
    // What the workbooks carry, read again under the lock before they go; nothing here is left out
    // of a document.
    const SentOrders portate = ordiniDaMarcare(m_cartelle, tutte);
    sp.inviati.orders = portate.orders;
    sp.inviati.carried = portate.carried;
    sp.inviati.contenuto = portate.contenuto;
    sp.inviati.campi = portate.campi;
    sp.inviati.sede = portate.sede;
    return sp;
}

Esito FinestraInvio::spedisci(const Spedizione &sp)
{
    Invio invio(
        m_session, m_state, [this](const QString &line) { aggiungiStato(line); }, m_transport);
    ui::showProgress(m_progresso, 0);
    invio.seguiCon([this](int p) { ui::showProgress(m_progresso, p); });
    return invio.inviaOrdine(m_finestra, m_session.modo_invio, sp);
}

void FinestraInvio::dopoLInvio(const Esito &esito)
{
    if (esito.svuotaCaselle) {
        m_nor->setChecked(false);
        m_cas->setChecked(false);
        m_gr->setChecked(false);
    }
    // What was sent is not sent twice.
    if (esito.marcati)
        m_inviati = {};
    // Orders left out, or a document changed, wait for a new build, offered at once; what the user's
    // mail program was handed is handed once, the next hand-over takes a new build.
    if (esito.daRifare || esito.consegnato) {
        daRifare();
        // Nothing of this build went (a settling stopped it, or it was refused whole): once it is to
        // be built again, the window shows what is there now.
        if (esito.assestato || (!esito.marcati && !esito.consegnato)) {
            if (!esito.marcati)
                dimenticaOrdine();
            mostraOra();
        }
        return;
    }
    if (!esito.marcati && !m_impronte.isEmpty())
        offriDiNuovo();
}

void FinestraInvio::offriDiNuovo()
{
    // Nothing marked (a full disk, the archive busy, the server away, a mail in doubt): the documents
    // still as built are offered again; a document changed since is built again first.
    const QStringList cambiati = documentiCambiati(m_session, m_impronte);
    if (cambiati.isEmpty()) {
        offriInvio();
        return;
    }
    for (const QString &cambiato : cambiati)
        aggiungiStato(cambiato.left(1).toUpper() + cambiato.mid(1) +
                      QStringLiteral(": creare di nuovo il file"));
    daRifare();
    dimenticaOrdine();
    mostraOra();
}

void FinestraInvio::daRifare()
{
    m_inviati = {};
    m_senza = {};
    m_impronte = {};
    offriCostruzione();
}
