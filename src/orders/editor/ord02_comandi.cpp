#include "orders/editor/ord02.h"

#include "core/orderentry.h"
#include "core/session.h"
#include "core/windownames.h"
#include "orders/editor/orderexport.h"
#include "orders/editor/orderprint.h"
#include "orders/orderstore.h"
#include "platform/print/printer.h"
#include "platform/ui/busy.h"
#include "platform/vb/vb.h"

#include <QPushButton>
#include <QScopedValueRollback>

// The buttons below the grid: the entry windows ("Listino", "Inserimento Veloce"), the order's
// deletion, its print or PDF, its workbook export and the way out.

void ord02::listino()
{
    if (vb::val(m_s.codice_listino) == 0) {
        m_s.messages().inform(QStringLiteral("ATTENZIONE !!!! Non è stato selezionato il Listino ..."),
                              msg::Icon::Critical);
        return;
    }
    const QString name = finestraListino();
    // Without the list the editor would stay disabled: only give it up for a window that opens.
    if (!m_s.windows().ensureAvailable(name, m_s.messages()))
        return;
    riprendi();
    Command1->setText(QStringLiteral("Attendere"));
    // The yellow through the palette: a style sheet, once cleared, left the button in the
    // desktop's larger font instead of the window's.
    QPalette yellow = Command1->palette();
    yellow.setColor(QPalette::Button, QColor(0xFF, 0xFF, 0x00));
    Command1->setPalette(yellow);
    Command1->setAutoFillBackground(true);
    Command1->repaint();
    setEnabled(false);
    caricaPerOrdine(m_s.windows(), name, m_ordine->chiave());
    m_s.windows().show(name);
}

void ord02::inserimentoVeloce()
{
    m_s.numero_riga = 0;
    if (vb::val(m_s.codice_listino) == 0) {
        m_s.messages().inform(QStringLiteral("ATTENZIONE !!!! Non è stato selezionato il Cliente ..."),
                              msg::Icon::Critical);
        return;
    }
    riprendi();
    apriPannello(finestraVeloce(), 0);
}

QString ord02::finestraListino() const
{
    return m_s.modo_ricerca == 1 ? win::art07 : win::art06b;
}

QString ord02::finestraVeloce() const
{
    return vb::left(m_s.tipo_terminale, 6) == QLatin1String("NIVELA") ? win::Ord01b : win::Ord01;
}

void ord02::eliminaOrdine()
{
    // An order the deletion would refuse (a line of it sent) is refused before the question.
    if (const QString rifiuto =
            orders::rifiutoEliminazione(m_s.dati, m_ordine->anno_ordine, m_ordine->numero_ordine);
        !rifiuto.isEmpty()) {
        mostraStato();
        aggiornaRighe();
        throw orders::Refused(rifiuto.toStdString());
    }
    Message question;
    question.text = QStringLiteral("Attenzione  !!  Sei sicuro di voler Eliminare questo Ordine ?");
    question.title = QStringLiteral("Cancellazione Ordine");
    question.icon = msg::Icon::Critical;
    question.buttons = msg::Buttons::YesNo;
    question.defaultButton = msg::Answer::No;
    if (m_s.messages().show(question, this) != msg::Answer::Yes)
        return;
    try {
        // Refused when a sending marked the order meanwhile, or when a line of it went. The
        // hand-over lets the order deleted go current no more; open lists drop it.
        const QScopedValueRollback<bool> proprio(m_scrivo, true);
        orders::eliminaOrdine(m_s.dati, m_ordine->anno_ordine, m_ordine->numero_ordine);
    } catch (const orders::Refused &) {
        // The order stays: the editor shows it as it is now, its buttons as its state allows.
        mostraStato();
        aggiornaRighe();
        throw;
    }
    Session &s = m_s;
    s.windows().unload(win::ord02);
    if (s.windows().isAvailable(win::Ord03))
        s.windows().show(win::Ord03);
}

void ord02::visualizza()
{
    stampaSu(Printer::pdfDeviceName, true);
}

void ord02::stampa()
{
    stampaSu(m_s.stampante_predefinita);
}

void ord02::stampaSu(const QString &stampante, bool apri)
{
    // A click or key made while the lines are read and printed goes nowhere: a second click would
    // print the order again.
    BusyScope busy;
    m_stampanteScelta = stampante;
    riprendi();
    orders::stampaOrdine(m_s, m_s.printing(), m_stampanteScelta, orders::readLines(m_s.dati, m_query), apri);
}

void ord02::esporta()
{
    riprendi();
    bool inviato = false;
    {
        // A click or key made while the workbook is written and sent goes nowhere: a second click
        // would send the order again.
        BusyScope busy;
        inviato = orders::exce(m_s);
    }
    if (inviato)
        m_s.windows().unload(win::ord02);
}

void ord02::uscita()
{
    // A new order left without lines goes; the store looks for a line, reading none of them.
    lasciaOrdineVuoto();
    Session &s = m_s;
    s.windows().unload(win::ord02);
    if (s.windows().isAvailable(win::Ord03))
        s.windows().show(win::Ord03);
}
