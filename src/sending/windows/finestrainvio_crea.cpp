/*
 * Builds what a transfer window will send, choosing by the window's kind and by modo_invio between
 * the order file, a document and the workbooks. Both entry points drop m_senza and m_impronte
 * before building, so a digest or rebuild function never outlives the build it belongs to. A
 * sending that was cut short is then settled before anything new is written. A finished build
 * leaves its digests in m_impronte and ends in costruito, where "Invia Ordine" takes over; one
 * that writes nothing ends in nonCostruito.
 */
#include "sending/windows/finestrainvio.h"

#include "core/session.h"
#include "platform/ui/busy.h"
#include "platform/ui/progress.h"
#include "platform/vb/dates.h"
#include "platform/vb/vb.h"
#include "sending/cartelle.h"
#include "sending/orderdocument.h"
#include "sending/ordfilebuild.h"
#include "sending/status.h"

#include <QLineEdit>
#include <QPushButton>

using namespace sending;

// "Crea file" and "Crea Aggiunta": the build of the window's document, order file or workbooks, and
// how each build leaves out orders a sending refuses (Spedizione::senza).

void FinestraInvio::creaFile()
{
    // While the build runs the window takes no click: one on the greyed "Invia Ordine" must not
    // run once the build has lit it.
    BusyScope occupato;
    ui::showProgress(m_progresso, 0);
    m_senza = {};
    m_impronte = {};
    creaFileOccupato();
}

// Runs inside creaFile's BusyScope. The date and the sending mode are checked before
// interrottoSistemato, so a build refused for either reason leaves the pending sending alone.
void FinestraInvio::creaFileOccupato()
{
    Session &s = m_session;
    const auto stato = [this](const QString &line) { aggiungiStato(line); };
    if (m_finestra != Finestra::Principale) {
        m_command1->setEnabled(false);
        if (!vb::isDate(m_datcow->text(), s.today())) {
            s.messages().inform(QStringLiteral("La data inserita non è corretta !!!"),
                                msg::Icon::Information);
            m_command2->setEnabled(true);
            return;
        }
    } else if (!dataConsegnaValida()) {
        return;
    }
    // The mode picks the kind of build only in the main window: with modo_invio 3 the PDF-only
    // window still goes on to unico and the Excel one to creaCartelle.
    const bool ftp = m_finestra == Finestra::Principale && (s.modo_invio == 3 || s.modo_invio == 4);
    if (m_finestra == Finestra::Principale && !ftp && s.modo_invio != 0) {
        // Outlook and by hand: this window builds nothing, and says so.
        s.messages().inform(
            QStringLiteral("Con il modo di invio \"%1\" scelto nei dati del negozio questa "
                           "finestra non crea il file dell'ordine%2.")
                .arg(s.modo_invio == 1 ? QStringLiteral("Outlook") : QStringLiteral("Manuale"),
                     s.modo_invio == 2 ? QStringLiteral(": gli ordini si inviano a mano") : QString()),
            msg::Icon::Information);
        return;
    }
    if (!interrottoSistemato())
        return;
    if (ftp) {
        unicoFtp(false);
        return;
    }
    if (m_finestra == Finestra::SoloExcel) {
        creaCartelle();
        return;
    }
    m_command1->setEnabled(false);
    if (m_finestra == Finestra::Principale)
        m_command1->setVisible(false);
    if (m_command4)
        m_command4->setVisible(false);
    // The box texts are copied once, before the build changes the boxes, because m_senza starts
    // from this same input when it builds the document again.
    const DocumentInput in{m_dataw->text(), m_datcow->text(), m_annow->text(),   m_numerw->text(),
                           m_rigaw->text(), m_riga2w->text(), m_totordw->text(), m_totcolliw->text()};
    const DocumentKind kind =
        m_finestra == Finestra::Principale ? DocumentKind::Department : DocumentKind::GoodsType;
    // The document as its lines go: the same build serves a sending that leaves orders out.
    const auto documento = [this, kind, stato](const DocumentInput &input) -> std::optional<SentOrders> {
        // The path and order boxes are refreshed even when nothing was written; the totals change
        // only for a written document.
        const DocumentResult r = unico(m_session, m_state, kind, input, stato);
        mostraFile(r.nomefile);
        mostraOrdine();
        if (!r.written)
            return std::nullopt;
        SentOrders inviati = SentOrders::from(
            r.selection, kind == DocumentKind::Department ? Documento::Reparti : Documento::TipiDiMerce,
            r.leftOut);
        inviati.perVolantini = r.inPromozione;
        inviati.senzaTipo = r.senzaTipo;
        mostraTotali(r.selection, inviati);
        return inviati;
    };
    const std::optional<SentOrders> inviati = documento(in);
    ui::showProgress(m_progresso, 100);
    if (!inviati) {
        nonCostruito();
        return;
    }
    m_inviati = *inviati;
    // Turns the orders to leave out into the orders to keep: from A, B and C without B, soltanto
    // becomes A and C. It is emplaced before the loop, so leaving out every order gives an empty
    // set and not an unset one, which would mean no restriction. The rebuild goes through
    // documento, so the boxes and m_percorso follow the new document.
    m_senza = [this, documento, in, ordini = inviati->orders](const QSet<OrderKey> &esclusi) {
        DocumentInput senza = in;
        senza.soltanto.emplace();
        for (const OrderKey &o : ordini)
            if (!esclusi.contains(o))
                senza.soltanto->insert(o);
        const std::optional<SentOrders> resto = documento(senza);
        return resto ? std::optional(Rifatto{*resto, m_percorso}) : std::nullopt;
    };
    // The digest can be taken only now, with the document written and m_percorso set by
    // mostraFile; offriDiNuovo later compares the file with it.
    m_impronte = impronteDi(s, {m_percorso});
    costruito(m_percorso, m_state.fatto_normale, m_state.fatto_volantino, m_state.fatto_gr.at(0));
}

void FinestraInvio::creaCartelle()
{
    Session &s = m_session;
    m_command1->setVisible(false);
    const CartelleInput in{m_datcow->text(), m_totordw->text(), m_totcolliw->text()};
    // The namespace is needed here: the bare name would find this member function. The result
    // replaces m_cartelle even when the build failed.
    m_cartelle = sending::creaCartelle(
        s, m_state, in, [this](const QString &line) { aggiungiStato(line); }, m_office);
    ui::showProgress(m_progresso, 100);
    // A box names only a workbook this build wrote.
    mostraFile(m_cartelle.built ? m_cartelle.nomefile : QString(),
               m_state.fatto_volantino ? m_cartelle.nomefileE : QString());
    // An empty number box reads as 0 and lets the last line's order step in below; a box holding
    // 120 keeps 120 whatever the workbooks carry.
    m_state.numero_ordine = vb::cLng(vb::val(m_numerw->text()));
    m_state.anno_ordine = vb::cLng(vb::val(m_annow->text()));
    // With no order in hand the mails name an order they carry, the last one, as the other windows'
    // documents do; never "Ordine nr. 0".
    if (m_state.numero_ordine == 0 && !m_cartelle.selection.isEmpty()) {
        m_state.numero_ordine = m_cartelle.selection.lines.last().key.numero;
        m_state.anno_ordine = m_cartelle.selection.lines.last().key.anno;
    }
    if (!m_cartelle.built) {
        nonCostruito();
        return;
    }
    // m_inviati stays empty for workbooks, since spedizione works out their orders from m_cartelle
    // at sending time.
    m_cartelleFatte = true;
    m_inviati = {};
    QStringList scritte;
    for (const CartellaFatta &f : m_cartelle.fatte)
        scritte << f.programPath;
    // Every workbook written gets a digest, not just the one shown, because spedizione attaches
    // the others as well.
    m_impronte = impronteDi(s, scritte);
    const bool gran = m_state.fatto_gr.at(0) || m_state.fatto_gr.at(1) || m_state.fatto_gr.at(2);
    costruito(m_cartelle.nomefile, m_state.fatto_normale, m_state.fatto_volantino, gran);
}

// Only mode 3 builds an addition. The delivery date is not checked here, because buildOrdFile
// reports a bad one as InvalidDate.
void FinestraInvio::creaAggiunta()
{
    m_aggiunta = true;
    if (m_session.modo_invio != 3)
        return;
    BusyScope occupato;
    ui::showProgress(m_progresso, 0);
    m_senza = {};
    m_impronte = {};
    if (interrottoSistemato())
        unicoFtp(true);
}

bool FinestraInvio::interrottoSistemato()
{
    const auto stato = [this](const QString &line) { aggiungiStato(line); };
    Invio invio(m_session, m_state, stato, m_transport);
    invio.seguiCon([this](int p) { ui::showProgress(m_progresso, p); });
    Esito esito;
    // True leaves the window untouched and the build goes on. Otherwise the build stops even when
    // the settling succeeded, and the clerk has to ask for it again.
    if (invio.primaDellaCostruzione(esito))
        return true;
    costruzioneFermata(stato, esito.assestato ? QStringLiteral("L'invio precedente, interrotto, è stato "
                                                               "sistemato: creare di nuovo il file.")
                                              : QStringLiteral("Un invio precedente, interrotto, non è "
                                                               "sistemato."));
    // What the settling marked is the order the boxes show, as after "Invia".
    offriCostruzione();
    // Has to come before mostraOra, which shows the order the window still holds.
    if (!esito.marcati)
        dimenticaOrdine();
    mostraOra();
    return false;
}

void FinestraInvio::unicoFtp(bool aggiunta)
{
    const auto stato = [this](const QString &line) { aggiungiStato(line); };
    const OrdBuildResult r = buildOrdFile(
        m_session, m_state,
        {m_datcow->text(), m_annow->text(), aggiunta, [this](int p) { ui::showProgress(m_progresso, p); }},
        stato);
    // The date text returned by the builder goes back into the box whatever the outcome.
    m_datcow->setText(r.datcow);
    switch (r.outcome) {
    case OrdBuildResult::Outcome::Built:
        m_inviati = SentOrders::from(r.selection, Documento::FileOrdine);
        mostraTotali(r.selection, m_inviati);
        // A sending that leaves orders out sends the same file without their records; the boxes
        // total what goes.
        m_senza = [this, selection = r.selection](const QSet<OrderKey> &esclusi) -> std::optional<Rifatto> {
            QString nomefile = m_percorso;
            QString motivo;
            // Works on a copy of the path, which senzaOrdini may change; the boxes follow only
            // once the reduced file exists.
            const std::optional<SentOrders> resto =
                senzaOrdini(m_session, &nomefile, selection, esclusi, &motivo);
            // A failure with a reason travels as a Rifatto holding nothing but that reason; one
            // without a reason is a plain nullopt.
            if (!resto)
                return motivo.isEmpty() ? std::nullopt : std::optional(Rifatto{{}, {}, motivo});
            mostraFile(nomefile);
            mostraOrdine();
            mostraTotali(selection, *resto);
            return Rifatto{*resto, nomefile};
        };
        m_impronte = impronteDi(m_session, {r.nomefile});
        costruito(r.nomefile, true, true, true);
        m_command1->setVisible(false);
        break;
    // Only "Uscita" is lit again: nothing was built, and the totals on show are left as they are.
    case OrdBuildResult::Outcome::InvalidDate:
        m_command2->setEnabled(true);
        break;
    default:
        nonCostruito();
        break;
    }
}
