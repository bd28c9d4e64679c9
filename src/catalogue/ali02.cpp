/*
 * Lists the conversion rows of the session's current supplier and lets the user search them,
 * without editing in the grid. The load and the searches go through interroga(), which keeps the
 * statement and its parameters in m_sql and m_params; riesegui() runs them, and runs them again
 * when the card reports a write. The choice travels to the card ali03 through the session's
 * codice_fornitore and ean_corrente, which are set before the card is shown. The card answers
 * through the signals of session.links().
 */
#include "catalogue/ali02.h"

#include "catalogue/catalog_cattools.h"
#include "core/session.h"
#include "core/windownames.h"
#include "platform/db/database.h"
#include "platform/db/textmatch.h"
#include "platform/ui/sqlgridmodel.h"
#include "platform/vb/vb.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

namespace {

using ui::Kind;

// Ends inside the WHERE clause, so a further condition starts with " AND " and the supplier is the
// first parameter. The aliases follow the names and order of colonneAli02(), and clickRiga() reads
// CodFor and Ean by those names.
const QString querySelect =
    QStringLiteral("SELECT codfor AS CodFor, ean AS Ean, desart AS Desart, fatconv AS NXM, azione AS Azione, "
                   "eanalternativo AS EanAlternativo, eanalternativo2 AS EanAlternativo2, eanalternativo3 AS "
                   "EanAlternativo3, "
                   "eanalternativo4 AS EanAlternativo4 FROM eanconv WHERE codfor = ?");
const QString perDescrizione = QStringLiteral(" ORDER BY desart");
const QString perEan = QStringLiteral(" ORDER BY ean");

const ui::Table &controlliAli02()
{
    static const ui::Table t = {
        {"Label1", Kind::Label, 0, 0, 14760, 480, "", nullptr, ui::AlignCenter},
        {"Frame1", Kind::Group, 120, 540, 4080, 1035, "Selezione Fornitore"},
        {"fo1", Kind::Radio, 120, 300, 1500, 300, "Fornitore 1", "Frame1"},
        {"Label2", Kind::Label, 120, 660, 3840, 255, "Azione: M=moltiplica,D=Divide", "Frame1"},
        {"Frame2", Kind::Group, 4320, 540, 7440, 1035, "Ricerche"},
        {"Label3", Kind::Label, 120, 300, 1500, 255, "Per descrizione", "Frame2"},
        {"ricw", Kind::Edit, 120, 600, 4200, 315, "", "Frame2"},
        {"Label4", Kind::Label, 4440, 300, 1500, 255, "Per EAN", "Frame2"},
        {"eanw", Kind::Edit, 4440, 600, 2040, 315, "", "Frame2", ui::None, 13},
        {"Command3", Kind::Button, 11880, 600, 1440, 975, "Inserimento"},
        {"Command1", Kind::Button, 13440, 600, 600, 975, "", nullptr, ui::None, 0, "Uscita programma"},
        {"Command2", Kind::Button, 14100, 600, 600, 975, "", nullptr, ui::None, 0, "Uscita programma"},
        {"flex1", Kind::Grid, 0, 1680, 14760, 7320},
    };
    return t;
}

// One entry for each column of querySelect, in the same order; a column added there needs its
// entry here.
ui::Columns colonneAli02()
{
    using ui::Cell;
    return {{"CodFor", 800, Cell::Number},
            {"Ean", 1500},
            {"Desart", 3000},
            {"NXM", 800, Cell::Number},
            {"Azione", 800},
            {"EanAlternativo", 1800},
            {"EanAlternativo2", 1800},
            {"EanAlternativo3", 1800},
            {"EanAlternativo4", 1800}};
}

} // namespace

ali02::ali02(Session &session, QWidget *parent)
    : Form(QLatin1String(catalogo::finestre::ali02), session.messages(), parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Tabella fattori moltiplicatori/divisori"));
    // The card it opened closed: the buttons come back, and what it wrote shows.
    on(&session.links(), &WindowLinks::schedaBarcodeChiusa, [this] { abilitaPulsanti(true); });
    // A write repeats the last search, so the user returns to the same selection of rows and not
    // to the full list.
    on(&session.links(), &WindowLinks::schedaBarcodeScritta, [this] { riesegui(); });
    setClientTwips(14760, 9000);
    const ui::Controls &c = declare(controlliAli02());
    m_flex1 = c.get<ui::GridView>("flex1");
    m_model = new ui::SqlGridModel(colonneAli02(), this);
    m_flex1->setModel(m_model);
    m_flex1->setFixedColumnTwips(200);
    // A click opens the card, so the cells themselves never go into editing.
    m_flex1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_flex1->setSelectionBehavior(QAbstractItemView::SelectRows);
    on(m_flex1, &QTableView::clicked, [this](const QModelIndex &i) { clickRiga(i.row()); });

    m_ricw = c.get<QLineEdit>("ricw");
    m_eanw = c.get<QLineEdit>("eanw");
    // The search boxes are light yellow until they get the focus, then yellow.
    for (QLineEdit *e : {m_ricw, m_eanw}) {
        QPalette p = e->palette();
        p.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xC0));
        e->setPalette(p);
    }
    on(m_ricw, &QLineEdit::textChanged, [this](const QString &t) { ricercaDigitata(t); });
    on(m_ricw, &QLineEdit::returnPressed, [this] { invioDescrizione(); });
    on(m_eanw, &QLineEdit::returnPressed, [this] { invioEan(); });
    auto *fo1 = c.get<QRadioButton>("fo1");
    on(fo1, &QRadioButton::clicked, [this] { caricaFornitore(); });
    // The order matters: the loop below takes the first two as closing buttons, and index 2 is the
    // insertion.
    m_pulsanti = {c.get<QPushButton>("Command1"), c.get<QPushButton>("Command2"),
                  c.get<QPushButton>("Command3")};
    for (int i = 0; i < 2; ++i) {
        m_pulsanti[i]->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
        on(m_pulsanti[i], &QPushButton::clicked, [this] { close(); });
    }
    on(m_pulsanti[2], &QPushButton::clicked, [this] { inserimento(); });

    // Checking the button by code emits no clicked signal, hence the explicit load.
    fo1->setChecked(true);
    caricaFornitore();
}

// The supplier goes before the caller's parameters because its placeholder comes first in the
// text. An Ean search for "800" with supplier 1 gives the parameters 1 and "%800%" and ends in
// ORDER BY ean.
void ali02::interroga(const QString &condizione, const QVariantList &params, const QString &ordine)
{
    m_sql = querySelect + condizione + ordine;
    m_params = QVariantList{m_session.codice_fornitore} + params;
    riesegui();
}

// Needs m_sql from an earlier interroga(); the constructor sees to that with its first load. After
// a failed query the message appears and the columns are still laid out.
void ali02::riesegui()
{
    QString error;
    if (!m_model->run(m_session.dati, m_sql, m_params, &error))
        m_session.messages().inform(error, msg::Icon::Critical);
    m_flex1->layColumns();
}

// Sets the supplier in the session before querying, because interroga() takes it from there.
void ali02::caricaFornitore()
{
    m_session.codice_fornitore = 1;
    interroga({}, {}, perDescrizione);
}

// Works as a jump into the list and not as a filter on matches: the condition has no upper bound,
// so the rows that follow the typed text in description order stay listed after it.
void ali02::ricercaDigitata(const QString &testo)
{
    // From where the description order reaches the text, whatever its case.
    interroga(QStringLiteral(" AND desart >= ?"), {textmatch::firstSpelling(testo)}, perDescrizione);
}

// Enter looks for the text anywhere in the description, unlike typing. Blank text brings the whole
// list back. escapeLike() and the ESCAPE clause belong together: a typed % or _ is meant as that
// character and not as a wildcard.
void ali02::invioDescrizione()
{
    const QString testo = m_ricw->text();
    if (vb::trim(testo).isEmpty())
        interroga({}, {}, perDescrizione);
    else
        interroga(QStringLiteral(" AND desart LIKE ? ESCAPE '\\'"),
                  {QLatin1Char('%') + escapeLike(testo) + QLatin1Char('%')}, perDescrizione);
}

// The same search on the barcode, sorted by barcode: "0123" also finds codes that have it in the
// middle.
void ali02::invioEan()
{
    const QString testo = m_eanw->text();
    if (vb::trim(testo).isEmpty())
        interroga({}, {}, perEan);
    else
        interroga(QStringLiteral(" AND ean LIKE ? ESCAPE '\\'"),
                  {QLatin1Char('%') + escapeLike(testo) + QLatin1Char('%')}, perEan);
}

// Passes the clicked row to the card. An index outside the rows does nothing, and a row without a
// barcode only gives the message, since the card is opened by supplier and barcode.
void ali02::clickRiga(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    Session &s = m_session;
    s.codice_fornitore = m_model->value(row, QStringLiteral("CodFor")).toInt();
    const QString ean = vb::trim(m_model->value(row, QStringLiteral("Ean")).toString());
    if (ean.isEmpty()) {
        s.messages().inform(QStringLiteral("ATTENZIONE !!!. Selezionare prima un Prodotto ..."),
                            msg::Icon::Critical);
        return;
    }
    s.ean_corrente = vb::fixed(ean, 13);
    // The buttons stay disabled while the card is open; its schedaBarcodeChiusa signal enables
    // them again.
    abilitaPulsanti(false);
    s.windows().show(win::ali03);
}

void ali02::inserimento()
{
    // Runs no query, as only Enter is connected for this box; the grid keeps the last search.
    m_eanw->clear();
    // Overwrites the barcode left by an earlier click, which the card would otherwise be given.
    m_session.ean_corrente = vb::fixed(QString(), 13);
    m_session.windows().show(win::ali03);
}

void ali02::abilitaPulsanti(bool on)
{
    for (QPushButton *b : m_pulsanti)
        b->setEnabled(on);
}

bool ali02::eventFilter(QObject *watched, QEvent *event)
{
    // A search box that got the focus stays yellow when the other one gets it.
    if ((watched == m_ricw || watched == m_eanw) &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress)) {
        showFocusColour(static_cast<QLineEdit *>(watched));
        // False lets the box still receive the event; true would keep the click or the focus from
        // it.
        return false;
    }
    return Form::eventFilter(watched, event);
}
