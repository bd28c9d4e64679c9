#include "sending/windows/finestrainvio.h"

#include "core/session.h"
#include "core/windownames.h"
#include "orders/orderstore.h"
#include "platform/ui/progress.h"
#include "sending/numerofile.h"
#include "sending/trasferimento.h"

#include <optional>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

// The window: its controls, what it shows of the chosen orders and of what it built, its status
// box and its way out. Its builds are in finestrainvio_crea.cpp, "Invia Ordine" in
// finestrainvio_invia.cpp.

using namespace sending;
using ui::Kind;

namespace {

const char *const passo1 =
    "1) Creare il file e attendere che la finestra di stato lo confermi: si accende il tasto "
    "di invio.";
const char *const passo2 = "2) Inviare l'ordine (per posta a uno, due o tre indirizzi) e attendere l'esito, "
                           "positivo o negativo, nei messaggi.";
const char *const passo3 =
    "3) Se l'invio non riesce: uscire, attendere qualche secondo e riprovare dopo aver "
    "controllato il collegamento a Internet.";

// The system's short date.
QString dataBreve(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// The height of the workbook window's heading, in twips.
constexpr int intestazione = 360;

// The common layout; the windows differ in a few captions and in "Crea Aggiunta".
ui::Table tabella(Finestra f)
{
    const bool principale = f == Finestra::Principale;
    const char *crea = principale ? "Crea file Ordine Normale"
                                  : (f == Finestra::SoloPdf ? "Crea file PDF" : "Crea file Excel");
    const char *invia = principale ? "Invia Ordine" : "Invia ordine";
    ui::Table t = {
        {"Label1", Kind::Label, 120, 120, 855, 255, "Anno"},
        {"annow", Kind::Edit, 120, 375, 855, 315, "", nullptr, ui::ReadOnly | ui::AlignRight, 4},
        {"Label2", Kind::Label, 1095, 120, 975, 255, "Numero"},
        {"numerw", Kind::Edit, 1095, 375, 975, 315, "", nullptr, ui::ReadOnly | ui::AlignRight, 5},
        {"Label3", Kind::Label, 2190, 120, 1335, 255, "Data Ordine"},
        {"dataw", Kind::Edit, 2190, 375, 1335, 315, "", nullptr, ui::ReadOnly | ui::AlignRight, 10},
        {"Label4", Kind::Label, 3645, 120, 1455, 255, "Data Consegna"},
        {"datcow", Kind::Edit, 3645, 375, 1455, 315, "", nullptr, ui::AlignRight, 10},
        {"Frame1", Kind::Group, 5220, 0, 2175, 915, "Tipo Ordine"},
        {"Label9", Kind::Label, 120, 300, 1935, 255, "GENERICO", "Frame1"},
        {"Text1", Kind::Edit, 120, 555, 1935, 285, "", "Frame1", ui::ReadOnly},
        {"Frame2", Kind::Group, 7515, 0, 2100, 915, "Date validità"},
        {"Text2", Kind::Edit, 120, 420, 900, 315, "", "Frame2", ui::ReadOnly},
        {"Text3", Kind::Edit, 1080, 420, 900, 315, "", "Frame2", ui::ReadOnly},
        {"Frame3", Kind::Group, 120, 1035, 3015, 1095, "File di trasmissione"},
        {"uni", Kind::Radio, 120, 330, 2775, 285, "Unico", "Frame3"},
        {"divi", Kind::Radio, 120, 675, 2775, 285, "Diviso per gruppo merc.", "Frame3"},
        {"Frame4", Kind::Group, 3255, 1035, 6360, 1095, "Note da inviare insieme all'ordine"},
        {"rigaw", Kind::Edit, 120, 330, 6120, 315, "", "Frame4", ui::None, 50},
        {"riga2w", Kind::Edit, 120, 690, 6120, 315, "", "Frame4", ui::None, 50},
        {"Frame5", Kind::Group, 120, 2250, 3015, 1485, "Totale Ordine e Colli"},
        {"Label5", Kind::Label, 120, 420, 960, 255, "Totale", "Frame5"},
        {"totordw", Kind::Edit, 1140, 390, 1755, 315, "", "Frame5", ui::ReadOnly | ui::AlignRight},
        {"Label6", Kind::Label, 120, 930, 960, 255, "Colli", "Frame5"},
        {"totcolliw", Kind::Edit, 1140, 900, 1755, 315, "", "Frame5", ui::ReadOnly | ui::AlignRight},
        {"Frame6", Kind::Group, 3255, 2250, 6360, 735, "Percorso/Nome File PDF"},
        {"nomefile", Kind::Edit, 120, 330, 6120, 300, "", "Frame6", ui::ReadOnly},
        {"Frame7", Kind::Group, 3255, 3000, 6360, 735, "Percorso/Nome File EXCEL"},
        {"nomefileE", Kind::Edit, 120, 330, 6120, 300, "", "Frame7", ui::ReadOnly},
        {"Frame8", Kind::Group, 120, 3855, 9495, 2655, "Passi  per un corretto invio dell'ordine"},
        {"Command1", Kind::Button, 120, 330, 2415, 495, crea, "Frame8"},
    };
    if (principale)
        t.push_back({"Command4", Kind::Button, 120, 885, 2415, 495, "Crea Aggiunta", "Frame8", ui::Disabled,
                     0, "Crea aggiunta all'ultimo ordine trasmesso"});
    const ui::Table resto = {
        {"Command3", Kind::Button, 120, 1440, 2415, 495, invia, "Frame8"},
        {"Command2", Kind::Button, 120, 1995, 2415, 495, "Uscita", "Frame8"},
        {"Label10", Kind::Label, 2700, 330, 6675, 615, passo1, "Frame8", ui::WordWrap},
        {"Label11", Kind::Label, 2700, 1065, 6675, 615, passo2, "Frame8", ui::WordWrap},
        {"Label12", Kind::Label, 2700, 1800, 6675, 615, passo3, "Frame8", ui::WordWrap},
        // Disabled as designed; the main window also hides it.
        {"Frame9", Kind::Group, 120, 6630, 9495, 735, "Trasmetto ordine ", nullptr,
         ui::Disabled | (principale ? ui::Hidden : ui::None)},
        {"nor", Kind::Check, 120, 330, 1815, 285, "Normale", "Frame9"},
        {"cas", Kind::Check, 2040, 330, 1815, 285, "Promo Cash", "Frame9"},
        {"gr", Kind::Check, 3960, 330, 1815, 285, "Gran Risp.", "Frame9"},
        // Below the status box: how far "Crea file" has gone.
        {"ProgressBar1", Kind::Progress, 120, 9135, 9495, 255},
    };
    t.insert(t.end(), resto.begin(), resto.end());
    // The workbook window has its heading above the rest; the heading takes the name of the
    // totals' caption, which takes another. Its two path boxes hold workbooks: the order's and the
    // cash flyer's.
    if (f == Finestra::SoloExcel) {
        for (ui::Control &c : t) {
            if (!c.parent)
                c.top += intestazione;
            if (qstrcmp(c.name, "Label5") == 0)
                c.name = "Label13";
            if (qstrcmp(c.name, "Frame6") == 0)
                c.caption = "Percorso/Nome File EXCEL";
            if (qstrcmp(c.name, "Frame7") == 0)
                c.caption = "Percorso/Nome File EXCEL Volantino Cash";
        }
        t.insert(t.begin(), {"Label5", Kind::Label, 120, 60, 9495, 285, "Invio Ordine a CEDI "});
    }
    return t;
}

QString codice(Finestra f)
{
    switch (f) {
    case Finestra::Principale:
        return QString::fromLatin1(win::trxordM);
    case Finestra::SoloPdf:
        return QString::fromLatin1(win::trxordMC);
    case Finestra::SoloExcel:
        break;
    }
    return QString::fromLatin1(win::trxordMB);
}

} // namespace

FinestraInvio::FinestraInvio(Session &session, Finestra finestra, QWidget *parent)
    : Form(codice(finestra), session.messages(), parent), m_session(session), m_finestra(finestra),
      m_transport(Transport::standard())
{
    setWindowTitle(finestra == Finestra::SoloExcel ? QStringLiteral("Trasferimento ordine - Solo Excel")
                                                   : QStringLiteral("Trasferimento ordine "));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    const int alto = finestra == Finestra::SoloExcel ? intestazione : 0;
    setClientTwips(9735, 9510 + alto);

    const ui::Controls &c = declare(tabella(finestra));
    auto edit = [&c](const char *name) { return c.get<QLineEdit>(QString::fromLatin1(name)); };
    m_annow = edit("annow");
    m_numerw = edit("numerw");
    m_dataw = edit("dataw");
    m_datcow = edit("datcow");
    m_rigaw = edit("rigaw");
    m_riga2w = edit("riga2w");
    m_totordw = edit("totordw");
    m_totcolliw = edit("totcolliw");
    m_nomefile = edit("nomefile");
    m_nomefileE = edit("nomefileE");
    if (auto *heading = c.get<QLabel>(QStringLiteral("Label5")))
        ui::styleTitle(heading, 10);
    m_label9 = c.get<QLabel>(QStringLiteral("Label9"));
    QFont grassetto = m_label9->font();
    grassetto.setBold(true);
    m_label9->setFont(grassetto);
    m_command1 = c.get<QPushButton>(QStringLiteral("Command1"));
    m_command2 = c.get<QPushButton>(QStringLiteral("Command2"));
    m_command3 = c.get<QPushButton>(QStringLiteral("Command3"));
    m_command4 = qobject_cast<QPushButton *>(c.find(QStringLiteral("Command4"))); // the main window's only
    m_trasmetto = c.get<QGroupBox>(QStringLiteral("Frame9"));
    m_nor = c.get<QCheckBox>(QStringLiteral("nor"));
    m_cas = c.get<QCheckBox>(QStringLiteral("cas"));
    m_gr = c.get<QCheckBox>(QStringLiteral("gr"));
    c.get<QRadioButton>(QStringLiteral("uni"))->setChecked(true);

    // The status box: several read-only lines, the newest at the bottom.
    m_progresso = c.get<QProgressBar>(QStringLiteral("ProgressBar1"));
    m_txtStatus = new QPlainTextEdit(this);
    m_txtStatus->setObjectName(QStringLiteral("txtStatus"));
    m_txtStatus->setReadOnly(true);
    placeTwips(m_txtStatus, 120, 7485 + alto, 9495, 1575);

    m_command2->setShortcut(QKeySequence(Qt::Key_Escape));
    on(m_command1, &QPushButton::clicked, [this] { creaFile(); });
    if (m_command4)
        on(m_command4, &QPushButton::clicked, [this] { creaAggiunta(); });
    on(m_command3, &QPushButton::clicked, [this] { invia(); });
    on(m_command2, &QPushButton::clicked, [this] { uscita(); });

    carica();
    attiva();
}

void FinestraInvio::carica()
{
    Session &s = m_session;
    if (m_finestra == Finestra::Principale)
        s.cartella_dati = QStringLiteral("\\tarvek\\");
    m_state.fatto_volantino = false;
    if (m_finestra != Finestra::Principale)
        m_datcow->setText(dataBreve(s.today()));
    // The type of the current order: the one the editor left in hand.
    const auto testata = orders::testataSalvata(s.dati, s.anno_ordine, s.numero_ordine);
    m_label9->setText(etichettaTipoOrdine(testata ? testata->merce.left(1) : QString()));
    m_aggiunta = false;
    if (m_command4)
        m_command4->setEnabled(s.modo_invio == 3);
    // In modes 3 and 4 the main window builds the order record file, not a document.
    if (m_finestra == Finestra::Principale && (s.modo_invio == 3 || s.modo_invio == 4))
        findChild<QGroupBox *>(QStringLiteral("Frame6"))->setTitle(QStringLiteral("Percorso/Nome File TXT"));
}

void FinestraInvio::mostraOrdine()
{
    Session &s = m_session;
    // The clerk's current order until this window built a sending; then the order it sends. No
    // order shows no number.
    const auto numero = [](qint64 n) { return n != 0 ? QString::number(n) : QString(); };
    qint64 n = m_state.numero_ordine != 0 ? m_state.numero_ordine : s.numero_ordine;
    // An order file carries a number of its own, which the distributor reads: the box shows the
    // number of the file the window holds, the one a sending rewrote it under included.
    if (m_finestra == Finestra::Principale && (s.modo_invio == 3 || s.modo_invio == 4) &&
        !m_percorso.isEmpty())
        if (const std::optional<NumeroFile> f = numeroNelFile(s.local(m_percorso)))
            n = f->numero;
    m_numerw->setText(numero(n));
    m_annow->setText(numero(m_state.anno_ordine != 0 ? m_state.anno_ordine : s.anno_ordine));
}

void FinestraInvio::attiva()
{
    Session &s = m_session;
    // A build waiting for "Invia" does not survive the window's leaving: the orders may have changed
    // or gone meanwhile (another window's sending, the editor's export). The clerk reads why "Invia"
    // went off.
    if (m_command3->isEnabled() && !m_impronte.isEmpty()) {
        aggiungiStato(
            m_finestra == Finestra::SoloExcel && m_cartelleFatte
                ? QStringLiteral("I file creati non si inviano più: la finestra è stata lasciata e "
                                 "gli ordini possono essere cambiati. Per crearli di nuovo uscire e "
                                 "riaprire la finestra.")
                : QStringLiteral("Il file creato non si invia più: la finestra è stata lasciata e "
                                 "gli ordini possono essere cambiati. Crearlo di nuovo."));
        m_inviati = {};
        m_senza = {};
        m_impronte = {};
        dimenticaOrdine();
        mostraFile(QString(), QString());
    }
    // The lines a build would carry now, of every year.
    const TotaliScelti totali = totaliScelti(s.dati);
    m_totordw->setText(totali.totaleTesto());
    m_totcolliw->setText(totali.colliTesto());
    mostraOrdine();
    if (m_finestra == Finestra::Principale) {
        m_dataw->setText(dataBreve(s.today()));
        m_datcow->setText(dataBreve(s.today().addDays(1)));
    } else {
        m_dataw->setText(s.data_ordine);
    }
    // Once built, the workbook window offers nothing but sending and leaving.
    if (m_finestra != Finestra::SoloExcel) {
        m_command1->setVisible(true);
        m_command1->setEnabled(true);
    } else if (!m_cartelleFatte) {
        m_command1->setEnabled(true);
    }
    m_command3->setEnabled(false);
}

void FinestraInvio::changeEvent(QEvent *event)
{
    Form::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (!isActiveWindow()) {
        m_dopoDialogo = QApplication::activeModalWidget() != nullptr;
        return;
    }
    if (m_dopoDialogo) {
        m_dopoDialogo = false;
        return;
    }
    attiva();
}

void FinestraInvio::aggiungiStato(const QString &message)
{
    m_txtStatus->setPlainText(
        sending::aggiungiStato(m_txtStatus->toPlainText(), message, m_session.now().time()));
    m_txtStatus->verticalScrollBar()->setValue(m_txtStatus->verticalScrollBar()->maximum());
}

bool FinestraInvio::dataConsegnaValida()
{
    const DataConsegna esito = controllaDataConsegna(m_datcow->text(), m_session.today());
    if (esito == DataConsegna::Valida)
        return true;
    m_session.messages().inform(messaggioDataConsegna(esito), msg::Icon::Critical);
    m_datcow->setFocus();
    return false;
}

void FinestraInvio::mostraFile(const QString &nomefile, const std::optional<QString> &nomefileE)
{
    // The program paths stay for the sending; the boxes show where the user finds the files.
    const auto locale = [this](const QString &p) {
        return p.isEmpty() ? QString() : QDir::toNativeSeparators(m_session.local(p));
    };
    m_percorso = nomefile;
    m_nomefile->setText(locale(nomefile));
    if (nomefileE) {
        m_percorsoE = *nomefileE;
        m_nomefileE->setText(locale(*nomefileE));
    }
}

void FinestraInvio::mostraTotali(const Selection &selection, const SentOrders &inviati)
{
    TotaliScelti totali;
    for (const SelectedLine &l : selection.lines)
        if (inviati.carried.contains(l.key))
            totali.aggiungi(l.totrig, l.quantita);
    m_totordw->setText(totali.totaleTesto());
    m_totcolliw->setText(totali.colliTesto());
}

void FinestraInvio::costruito(const QString &nomefile, bool normale, bool cash, bool gran)
{
    mostraFile(nomefile);
    // The number the build left: the order file's own, or the order the document ends with.
    mostraOrdine();
    m_nor->setChecked(normale);
    m_cas->setChecked(cash);
    m_gr->setChecked(gran);
    m_command1->setEnabled(false);
    if (m_command4) {
        m_command4->setVisible(false);
        m_command4->setEnabled(false);
    }
    offriInvio();
    if (!spedisce(m_finestra, m_session.modo_invio))
        aggiungiStato(QStringLiteral("Il file è pronto: con il modo di invio scelto non si invia da questa "
                                     "finestra."));
    m_trasmetto->setEnabled(true);
}

void FinestraInvio::offriInvio()
{
    m_command3->setEnabled(spedisce(m_finestra, m_session.modo_invio));
}

void FinestraInvio::mostraOra()
{
    const TotaliScelti totali = totaliScelti(m_session.dati);
    m_totordw->setText(totali.totaleTesto());
    m_totcolliw->setText(totali.colliTesto());
    mostraFile(QString(), QString());
    mostraOrdine();
}

void FinestraInvio::dimenticaOrdine()
{
    m_state.numero_ordine = 0;
    m_state.anno_ordine = 0;
}

void FinestraInvio::nonCostruito()
{
    // Nothing was written: nothing can be sent, and nothing of an earlier build is shown as if it
    // could. The status box says why (sending::costruzioneFermata).
    offriCostruzione();
    dimenticaOrdine();
    mostraOra();
}

void FinestraInvio::offriCostruzione()
{
    // The bar ends where the build ended.
    ui::showProgress(m_progresso, 100);
    m_command1->setVisible(true);
    m_command1->setEnabled(true);
    m_command3->setEnabled(false);
    if (m_command4) {
        m_command4->setVisible(true);
        m_command4->setEnabled(m_session.modo_invio == 3);
    }
}

void FinestraInvio::uscita()
{
    m_session.windows().unload(QString::fromLatin1(win::Ord03));
    close();
}
