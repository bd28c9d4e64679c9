/*
 * Shows article price changes in a grid, narrows them by four search boxes and prints them to a
 * PDF. The searches and the print share m_vista: a search changes it and reruns its query, and
 * stampa takes its rows from that same view. A printable key in the grid puts the current article
 * code into the session and opens the art03 window, which is how the two windows are linked. The
 * grid is also read again whenever the session signals catalogoCambiato.
 */
#include "invoices/art08.h"

#include "core/pdfoutput.h"
#include "core/session.h"
#include "core/windownames.h"
#include "invoices/prezzi.h"
#include "platform/print/printer.h"
#include "platform/ui/busy.h"
#include "platform/ui/gridview.h"
#include "platform/ui/sqlgridmodel.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {
using ui::Kind;
const ui::Table &controlliArt08()
{
    static const ui::Table table = {
        {"Label1", Kind::Label, 0, 0, 3600, 480, "Listino  Articoli"},
        {"deslisw", Kind::Edit, 3600, 0, 8295, 480, "", nullptr, ui::ReadOnly},
        {"Label2", Kind::Label, 0, 480, 3600, 345, "Ricerca alfabetica"},
        {"ricw", Kind::Edit, 0, 840, 3600, 345},
        {"Label4", Kind::Label, 3600, 480, 3240, 345, "Ricerca x Codice Ean"},
        {"gruw", Kind::Edit, 3600, 840, 3240, 345},
        {"Label5", Kind::Label, 6840, 480, 3600, 345, "Ricerca per Fornitore"},
        {"forw", Kind::Edit, 6840, 840, 3600, 345},
        {"Label3", Kind::Label, 10440, 480, 1455, 345, "Per Codice"},
        {"codw", Kind::Edit, 10440, 840, 1455, 345},
        {"DBGrid1", Kind::Grid, 0, 1200, 11895, 6255},
        {"Frame1", Kind::Group, 120, 7560, 8295, 1335, "Selezioni e Stampa"},
        {"Label6", Kind::Label, 240, 240, 1305, 345, "% soglia stampa", "Frame1"},
        {"sogliaw", Kind::Edit, 240, 600, 975, 375, "", "Frame1", ui::AlignRight},
        {"Command3", Kind::Button, 1560, 240, 1935, 975, "Nuovi", "Frame1", ui::None, 0,
         "Stampa Nuovi Prodotti"},
        {"Command2", Kind::Button, 3840, 240, 1935, 975, "Stampa -", "Frame1", ui::None, 0,
         "Stampa prodotti diminuiti"},
        {"Command1", Kind::Button, 6120, 240, 1935, 975, "Stampa +", "Frame1", ui::None, 0,
         "Stampa Prodotti aumentati"},
        {"Frame2", Kind::Group, 8520, 7560, 3255, 1335, ""},
        {"Cmdesc", Kind::Button, 720, 240, 1935, 975, "Uscita", "Frame2"},
    };
    return table;
}

ui::Columns colonneArt08()
{
    return {{"Codice", 900, ui::Cell::Number},
            {"Descrizione", 3900},
            {"UnitaM", 600},
            {"Przvec", 800, ui::Cell::Amount, "#0.00##"},
            {"Prezzo", 800, ui::Cell::Amount, "#0.00##"},
            {"Perc", 800, ui::Cell::Amount, "##0.00"},
            {"Ean", 1500},
            {"Fornitore", 3000},
            {"desgru", -1}};
}
} // namespace

art08::art08(Session &session, QWidget *parent)
    : Form(QStringLiteral("art08"), session.messages(), parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Nuovi Articoli o con Prezzo Variato"));
    setClientTwips(11895, 9000);
    setFixedSize(size());
    setCentreOnActivate(true);
    const ui::Controls &c = declare(controlliArt08());
    m_model = new ui::SqlGridModel(colonneArt08(), this);
    m_grid = c.get<ui::GridView>("DBGrid1");
    m_grid->setModel(m_model);
    m_grid->setFixedColumnTwips(250);
    // Lets eventFilter see the grid's key presses before the grid handles them.
    m_grid->installEventFilter(this);
    m_sogliaw = qobject_cast<QLineEdit *>(c.find(QStringLiteral("sogliaw"))); // not in every form
    const std::pair<const char *, invoices::RicercaVariazioni> boxes[] = {
        {"ricw", invoices::RicercaVariazioni::Descrizione},
        {"gruw", invoices::RicercaVariazioni::Ean},
        {"forw", invoices::RicercaVariazioni::Fornitore},
        {"codw", invoices::RicercaVariazioni::Codice}};
    // The box value is copied into the lambda by "box = box", because C++17 does not let a lambda
    // capture a structured binding directly. textEdited fires for the user's typing only, not for
    // setText.
    for (const auto &[name, box] : boxes) {
        auto *edit = c.get<QLineEdit>(QString::fromLatin1(name));
        m_ricerche << edit;
        // Light yellow until clicked: the focus alone, as when the window opens, changes none.
        keepOwnColours(edit);
        edit->installEventFilter(this);
        // A changed box turns yellow, as a clicked one does (the window's focus colour rule).
        on(edit, &QLineEdit::textEdited, [this, box = box, edit](const QString &t) {
            showFocusColour(edit);
            cerca(box, t);
        });
    }
    on(c.get<QPushButton>("Command1"), &QPushButton::clicked, [this] { stampa(QLatin1Char('+')); });
    on(c.get<QPushButton>("Command2"), &QPushButton::clicked, [this] { stampa(QLatin1Char('-')); });
    on(c.get<QPushButton>("Command3"), &QPushButton::clicked, [this] { stampa(QLatin1Char('N')); });
    connect(c.get<QPushButton>("Cmdesc"), &QPushButton::clicked, this, &QWidget::close);

    Session &s = m_session;
    // The list name is looked up for the types M and D only. For other types, or when no row
    // matches codlis, deslisw stays empty.
    if (s.tipo_gestione.text() == QLatin1String("M") || s.tipo_gestione.text() == QLatin1String("D")) {
        if (const auto l = s.dati.first(QStringLiteral("SELECT dsclistino FROM listini WHERE codlis = ?"),
                                        {s.codice_listino.text()}))
            c.get<QLineEdit>("deslisw")->setText(l->value(0).toString());
    }
    // A price-list import writes the changes anew.
    on(&session.links(), &WindowLinks::catalogoCambiato, [this] { leggi(); });
    // Has to run after the loop, since it colours the boxes gathered in m_ricerche and would find
    // none before.
    coloraRicerche(QColor(255, 255, 192));
    leggi();
    centre();
}

void art08::coloraRicerche(const QColor &colour)
{
    for (QObject *box : std::as_const(m_ricerche)) {
        // The cast holds because the constructor puts nothing but QLineEdit objects into
        // m_ricerche.
        auto *edit = static_cast<QLineEdit *>(box);
        // palette() is changed as a copy, so the colour takes effect only with setPalette.
        QPalette p = edit->palette();
        p.setColor(QPalette::Base, colour);
        edit->setPalette(p);
    }
}

void art08::leggi()
{
    QString error;
    m_model->run(m_session.dati, m_vista.sql(), m_vista.params, &error);
    m_grid->layColumns();
}

void art08::cerca(invoices::RicercaVariazioni box, const QString &text)
{
    // The search is kept in m_vista rather than applied to the grid alone, so a later print gets
    // it too.
    m_vista.cerca(box, text);
    leggi();
}

void art08::stampa(QChar modo)
{
    // A click or key made while the articles print goes nowhere (the question takes its answer).
    BusyScope busy;
    Session &s = m_session;
    const QString domanda =
        modo == QLatin1Char('+')
            ? QStringLiteral(
                  "Attenzione  !!  Sei sicuro di voler Stampare solo i prodotti aumentati di prezzo ?")
        : modo == QLatin1Char('-')
            ? QStringLiteral(
                  "Attenzione  !!  Sei sicuro di voler Stampare solo prodotti diminuiti di prezzo?")
            : QStringLiteral("Attenzione  !!  Sei sicuro di voler Stampare solo i prodotti nuovi ?");
    if (!s.messages().askYesNo(domanda, msg::Icon::Information, true,
                               QStringLiteral("Stampa Articoli variati")))
        return;
    // An empty threshold is written into the box as 0 for "+" and "-", so the user sees the value
    // used. The new articles ("N") leave the box as it is.
    if (modo != QLatin1Char('N') && m_sogliaw->text().isEmpty())
        m_sogliaw->setText(QStringLiteral("0"));
    const double soglia = invoices::leggiNumero(m_sogliaw->text());
    // The rows come from the view alone; modo and soglia are passed on to stampaVariazioni only.
    // The empty check therefore stops a print when the view has no rows at all, not when none of
    // them suits the mode.
    const auto righe = invoices::righeVariazioni(s.dati, m_vista);
    if (righe.empty())
        return;
    const QString pdf = pdfoutput::nuovoFile(s, QStringLiteral("variazioni"));
    std::unique_ptr<Printer> printer = s.printing().create(Printer::pdfDeviceName, pdf);
    invoices::stampaVariazioni(*printer, righe, modo, soglia, s.today());
    // endDoc tells whether the print succeeded. On failure the message carries the printer's own
    // error text and the file is not passed to consegna.
    if (!printer->endDoc()) {
        s.messages().inform(QStringLiteral("La stampa non è riuscita: ") + printer->errorString(),
                            msg::Icon::Critical);
        return;
    }
    pdfoutput::consegna(s, pdf, true);
}

void art08::schedaArticolo()
{
    Session &s = m_session;
    // Reset first, so that leaving early, with no current row or no code, does not leave the
    // previously chosen article in the session.
    s.articolo_scelto = 0;
    const QModelIndex i = m_grid->currentIndex();
    if (!i.isValid())
        return;
    const QVariant codice = m_model->value(i.row(), 0);
    if (codice.isNull() || codice.toString().isEmpty())
        return;
    s.articolo_scelto = codice.toInt();
    // The code is already in the session when art03 is shown. If the window is not available,
    // nothing opens, but the code stays set.
    if (s.windows().ensureAvailable(QString::fromLatin1(win::art03), s.messages()))
        s.windows().show(QString::fromLatin1(win::art03));
}

bool art08::eventFilter(QObject *watched, QEvent *event)
{
    // A click on a search box: the four take the text-box background, the clicked one yellow.
    if (event->type() == QEvent::MouseButtonPress && m_ricerche.contains(watched)) {
        // The four boxes are reset before the clicked one is coloured; the other way round would
        // wipe its colour. The event is not consumed, so the box still gets its click.
        coloraRicerche(palette().color(QPalette::Base));
        showFocusColour(static_cast<QLineEdit *>(watched));
    }
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The empty test protects at(0), since keys such as the arrows carry no text. A letter or
        // a space opens the card and is consumed; Return yields a control character and goes on to
        // the base class.
        if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
            guarded([this] { schedaArticolo(); });
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

void art08::closeEvent(QCloseEvent *event)
{
    // Closing this window also unloads the aggean window.
    m_session.windows().unload(QString::fromLatin1(win::aggean));
    Form::closeEvent(event);
}
