/*
 * Shows one delivery site of the session's customer for editing and writes it back. The
 * constructor builds the boxes, settles the site number from the session and loads the stored
 * fields; creo checks the boxes and saves them under that number. The campi table pairs boxes with
 * Sede members and serves both loading and saving, so the two directions stay in step. The event
 * filter handles highlighting and the Enter key, and both buttons lead back to the list through
 * tornaAllaLista.
 */
#include "shop/sed01.h"

#include "core/session.h"
#include "core/windownames.h"
#include "shop/sedilogic.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <utility>

using namespace shop::sedi;

namespace {

using ui::Kind;

// Frame7 has no child row here: the note is a multi-line box that the constructor creates and
// places by hand, so controls() does not find it and m_note is used instead.
const ui::Table &controlliSed01()
{
    static const ui::Table t = {
        {"Frame1", Kind::Group, 120, 60, 7290, 735, "Cliente"},
        {"codcliw", Kind::Edit, 120, 300, 1200, 315, "", "Frame1", ui::AlignCenter, 45},
        {"desclw", Kind::Edit, 1440, 300, 5700, 315, "", "Frame1", ui::None, 45},
        {"Frame2", Kind::Group, 120, 900, 7290, 1140, "Sede di consegna"},
        {"codsedw", Kind::Edit, 120, 300, 1200, 315, "", "Frame2", ui::AlignCenter, 6},
        {"desedew", Kind::Edit, 1440, 300, 5700, 315, "", "Frame2", ui::None, 45},
        {"desede2w", Kind::Edit, 1440, 690, 5700, 315, "", "Frame2", ui::None, 45},
        {"Frame3", Kind::Group, 120, 2145, 7290, 735, "Indirizzo"},
        {"indirw", Kind::Edit, 120, 300, 7020, 315, "", "Frame3", ui::None, 45},
        {"Frame4", Kind::Group, 120, 2985, 7290, 735, "CAP/Località/Provincia"},
        {"capw", Kind::Edit, 120, 300, 1000, 315, "", "Frame4", ui::AlignRight, 5},
        {"cittaw", Kind::Edit, 1200, 300, 4800, 315, "", "Frame4", ui::None, 20},
        {"provw", Kind::Edit, 6120, 300, 1020, 315, "", "Frame4", ui::None, 2},
        {"Frame5", Kind::Group, 120, 3825, 7290, 1020, "Telefoni:"},
        {"Label1", Kind::Label, 120, 270, 2280, 285, "1° Numero", "Frame5"},
        {"Label2", Kind::Label, 2520, 270, 2280, 285, "2° Numero", "Frame5"},
        {"Label3", Kind::Label, 4920, 270, 2220, 285, "TeleFax", "Frame5"},
        {"tel1w", Kind::Edit, 120, 585, 2280, 315, "", "Frame5", ui::None, 16},
        {"tel2w", Kind::Edit, 2520, 585, 2280, 315, "", "Frame5", ui::None, 16},
        {"faxw", Kind::Edit, 4920, 585, 2220, 315, "", "Frame5", ui::None, 16},
        {"Frame6", Kind::Group, 120, 4950, 7290, 1020, ""},
        {"Label4", Kind::Label, 120, 270, 2880, 285, "Agente", "Frame6"},
        {"Label5", Kind::Label, 3120, 270, 1200, 285, "% Lis +/-", "Frame6"},
        {"Label6", Kind::Label, 4440, 270, 1200, 285, "Seq.Giro", "Frame6"},
        {"Label7", Kind::Label, 5760, 270, 1380, 285, "Codice Cedi", "Frame6"},
        {"DBCombo1", Kind::Combo, 120, 585, 2880, 315, "", "Frame6"},
        {"ricw", Kind::Edit, 3120, 585, 1200, 315, "", "Frame6", ui::AlignRight, 4},
        {"sgirosw", Kind::Edit, 4440, 585, 1200, 315, "", "Frame6", ui::AlignRight, 4},
        {"codclicliw", Kind::Edit, 5760, 585, 1380, 315, "", "Frame6", ui::None, 6},
        {"Frame7", Kind::Group, 120, 6075, 7290, 1560, "Note"},
        {"Command4", Kind::Button, 120, 7755, 1200, 855, "", nullptr, ui::None, 0, "Registra dati inseriti"},
        {"Command6", Kind::Button, 6210, 7755, 1200, 855, "", nullptr, ui::None, 0, "Uscita Programma"},
    };
    return t;
}

// The boxes of the site's fields (the note has a box of its own).
const std::pair<const char *, QString Sede::*> campi[] = {
    {"desedew", &Sede::dscsede}, {"indirw", &Sede::indirizzo}, {"capw", &Sede::cap},
    {"cittaw", &Sede::citta},    {"provw", &Sede::provincia},  {"tel1w", &Sede::telefono1},
    {"tel2w", &Sede::telefono2}, {"faxw", &Sede::fax},         {"codclicliw", &Sede::codfat},
    {"ricw", &Sede::ric}};

// An empty number box reads as 0.
void zeroSeVuoto(QLineEdit *box)
{
    // Tests for a truly empty text; a box holding only spaces is left as typed.
    if (box->text().isEmpty())
        box->setText(QStringLiteral("0"));
}

} // namespace

sed01::sed01(Session &session, QWidget *parent) : Form(win::sed01, session.messages(), parent), m_s(session)
{
    setWindowTitle(QStringLiteral("Visualizza/Modifica  Sedi di Consegna"));
    setClientTwips(7530, 8745);
    const ui::Controls &c = declare(controlliSed01());
    auto *frame7 = c.get<QGroupBox>("Frame7");
    m_note = new QPlainTextEdit(frame7);
    m_note->setObjectName(QStringLiteral("notew"));
    m_note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    placeTwips(m_note, 120, 300, 7020, 1140);

    auto box = [&c](const char *nome) { return c.get<QLineEdit>(QLatin1String(nome)); };
    // Needs the declared controls, since it looks the customer's boxes up by name.
    grigio();
    {
        QPalette p = box("codsedw")->palette();
        p.setColor(QPalette::Text, QColor(255, 0, 0));
        box("codsedw")->setPalette(p);
    }

    auto *salva = c.get<QPushButton>("Command4");
    salva->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    salva->setIconSize(QSize(32, 32));
    on(salva, &QPushButton::clicked, [this] { salvaEChiudi(); });
    auto *esci = c.get<QPushButton>("Command6");
    esci->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    esci->setIconSize(QSize(32, 32));
    on(esci, &QPushButton::clicked, [this] { indietro(); });

    // Order is the rule here: Enter moves from each entry to the next, and the save button must
    // stay last because the event filter treats back() as the widget that saves.
    m_invio = {box("codsedw"), c.get("DBCombo1"), box("desedew"), box("indirw"), box("capw"), box("cittaw"),
               box("provw"),   box("tel1w"),      box("tel2w"),   box("faxw"),   m_note,      salva};
    for (QWidget *w : m_invio)
        w->installEventFilter(this);
    // Mouse clicks in a text area arrive at its viewport, while focus and keys arrive at the
    // widget itself, so the note needs the filter on both.
    m_note->viewport()->installEventFilter(this);
    c.get("DBCombo1")->installEventFilter(this);

    // The number is fixed for the card's life.
    Session &s = m_s;
    // Three cases: a number in the session opens that site; 0 takes the next free number and
    // stores it in the session too; with no number left, m_numero stays 0 and creo later refuses
    // to save. If no record is found for a given number, the boxes stay blank but the number is
    // kept.
    if (s.codice_sede != 0) {
        m_numero = s.codice_sede;
        if (const auto sede = leggi(s.dati, s.codice_cliente, m_numero)) {
            for (const auto &[nome, campo] : campi)
                box(nome)->setText((*sede).*campo);
            m_note->setPlainText(sede->note);
        }
        // Comes before the next line so that the markup is worked out from 0 and not from an empty
        // text.
        zeroSeVuoto(box("ricw"));
        s.ricarico_sede = ricarico(box("ricw")->text());
    } else if (const auto numero = nuovoNumero(s.dati, s.codice_cliente)) {
        m_numero = *numero;
        s.codice_sede = m_numero;
    } else {
        s.messages().inform(msgNumeroMassimo, msg::Icon::Critical);
    }
    box("desclw")->setText(s.nome_cliente.text());
    box("codcliw")->setText(QString::number(s.codice_cliente));
    box("codsedw")->setText(QString::number(m_numero));
    centre();
    box("desedew")->setFocus();
}

// Runs the checks from the number to the required boxes to the numeric ones, and stops at the
// first that fails, with a message. Nothing is written until all have passed. Since m_numero does
// not change, saving twice from an open card writes to the same site number.
bool sed01::creo()
{
    const ui::Controls &c = controls();
    auto box = [&c](const char *nome) { return c.get<QLineEdit>(QLatin1String(nome)); };
    if (m_numero == 0) {
        m_s.messages().inform(msgNumeroMassimo, msg::Icon::Critical);
        return false;
    }
    const std::pair<const char *, const QString *> obbligatori[] = {{"desclw", &msgCliente},
                                                                    {"desedew", &msgSede}};
    for (const auto &[nome, messaggio] : obbligatori) {
        if (box(nome)->text().isEmpty()) {
            m_s.messages().inform(*messaggio, msg::Icon::Critical);
            evidenzia(box(nome));
            return false;
        }
    }
    // Empty number boxes become 0 before the checks below read them, so leaving one blank is not
    // reported as a missing number.
    zeroSeVuoto(box("codclicliw"));
    zeroSeVuoto(box("ricw"));
    // A number box that holds no number is refused: stored, it would become its leading number.
    const std::pair<const char *, QString> numeri[] = {
        {"ricw", ricaricoNonValido(box("ricw")->text())},
        {"codclicliw", codiceCediNonValido(box("codclicliw")->text())}};
    // An empty reason means the box passed. Both reasons are worked out beforehand, but only the
    // first is shown, ricw before codclicliw.
    for (const auto &[nome, motivo] : numeri) {
        if (!motivo.isEmpty()) {
            m_s.messages().inform(motivo, msg::Icon::Critical);
            box(nome)->setFocus();
            return false;
        }
    }
    Sede sede;
    for (const auto &[nome, campo] : campi)
        sede.*campo = box(nome)->text();
    sede.note = m_note->toPlainText();
    scrivi(m_s.dati, m_s.codice_cliente, m_numero, sede);
    return true;
}

void sed01::salvaEChiudi()
{
    // A refused check keeps the card and what was typed in it.
    if (creo())
        tornaAllaLista();
}

// Leaves without saving or asking, so text typed since the last save is dropped.
void sed01::indietro()
{
    tornaAllaLista();
}

void sed01::tornaAllaLista()
{
    m_s.windows().unload(codeName());
    m_s.windows().show(win::sed02);
}

// Clears the other highlights first and colours the box last, so that no reset can paint over it.
// The note gets its own reset because it is outside the declared controls.
void sed01::evidenzia(QWidget *box)
{
    chiaro();
    sfondo(m_note, palette().color(QPalette::Base));
    grigio(box);
    sfondo(box, focusColour());
}

void sed01::sfondo(QWidget *box, const QColor &colore)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Base, colore);
    box->setPalette(p);
}

// With no argument both boxes turn grey; a box passed as tranne keeps the colour it has.
void sed01::grigio(QWidget *tranne)
{
    // The customer's boxes are grey; only a click on the name paints it yellow.
    for (const char *nome : {"codcliw", "desclw"}) {
        QWidget *w = controls().get(QLatin1String(nome));
        if (w == tranne)
            continue;
        QPalette p = w->palette();
        p.setColor(QPalette::Base, QColor(192, 192, 192));
        w->setPalette(p);
    }
}

// Returning false lets the event go on to the widget, true swallows it. Focus and clicks are only
// watched for colouring, while a handled Enter is swallowed.
bool sed01::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
        // The codes and numbers of the card are never highlighted.
        for (const char *nome : {"codcliw", "codsedw", "ricw", "sgirosw", "codclicliw", "desede2w"})
            if (watched == controls().find(QLatin1String(nome)))
                return false;
        if (watched == m_note || watched == m_note->viewport()) {
            evidenzia(m_note);
            return false;
        }
        // The base class acts first, then the note and the customer's boxes are repainted over its
        // result. On a click the clicked widget is spared, so desclw keeps its highlight; on a
        // focus change nullptr is passed and both boxes go grey.
        const bool fatto = Form::eventFilter(watched, event);
        if (qobject_cast<QLineEdit *>(watched))
            sfondo(m_note, palette().color(QPalette::Base));
        grigio(event->type() == QEvent::MouseButtonPress ? qobject_cast<QWidget *>(watched) : nullptr);
        return fatto;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            auto *w = static_cast<QWidget *>(watched);
            // Enter on the save button writes the site but leaves the card open, unlike a click.
            // The key is swallowed even when creo refuses.
            if (w == m_invio.back()) {
                guarded([this] { creo(); });
                return true;
            }
            // Moves one step along the path, for example from codsedw to DBCombo1 and then to
            // desedew. In the note, Enter therefore goes to the save button instead of starting a
            // new line. Boxes outside the path, such as ricw, fall through to the base class.
            for (size_t i = 0; i + 1 < m_invio.size(); ++i) {
                if (m_invio[i] == w) {
                    m_invio[i + 1]->setFocus();
                    return true;
                }
            }
        }
    }
    return Form::eventFilter(watched, event);
}
