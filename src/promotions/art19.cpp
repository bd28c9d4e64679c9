/*
 * Shows one promotion's lines in a grid and lets the user search them, step a line's unit, enter
 * quantities, print, export, or turn the chosen lines into an order. Searches go through esegui,
 * which keeps the query in m_query; stampa and esporta read the rows again with that query, so
 * they follow the last search, while creaOrdine works on the whole promotion. m_riga, the row in
 * hand, ties the grid to the quantity box: a change of the box's text is stored at once against
 * that row, so m_riga has to be right before the box changes.
 */
#include "promotions/art19.h"

#include "core/session.h"
#include "core/windownames.h"
#include "database/unita.h"
#include "platform/ui/busy.h"
#include "platform/ui/sqlgridmodel.h"
#include "platform/vb/vb.h"
#include "promotions/creooff.h"
#include "promotions/fogli.h"
#include "promotions/stampa3.h"

#include <QComboBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

using namespace promozioni;

namespace {

using ui::Kind;

// The names are keys: the constructor looks its controls up by them, so a row renamed here must be
// renamed there too. A row that names a frame gives its position inside that frame: quanw stands
// at 240, 360 within Frame6, whose own corner is at 120, 6360.
const ui::Table &controlliArt19()
{
    static const ui::Table table = {
        {"Label1", Kind::Label, 0, 0, 14000, 500, "Prodotti in Offerta", nullptr, ui::AlignCenter},
        {"deslisw", Kind::Label, 120, 600, 10000, 375, ""},
        {"Label5", Kind::Label, 10300, 630, 1150, 315, "Nr. Articoli", nullptr, ui::AlignRight},
        {"nrartw", Kind::Edit, 11520, 600, 1000, 375, "", nullptr, ui::ReadOnly | ui::AlignCenter},
        {"Label2", Kind::Label, 120, 1080, 1800, 285, "Ricerca alfabetica"},
        {"ricw", Kind::Edit, 1920, 1050, 4500, 345, ""},
        {"Label3", Kind::Label, 6600, 1080, 1100, 285, "Per Codice"},
        {"codw", Kind::Edit, 7700, 1050, 1500, 345, ""},
        {"Label6", Kind::Label, 9400, 1080, 900, 285, "Per Ean"},
        {"Eanw", Kind::Edit, 10300, 1050, 2200, 345, "", nullptr, ui::None, 13},
        {"flex1", Kind::Grid, 0, 1560, 14000, 4700},
        {"Frame6", Kind::Group, 120, 6360, 2400, 975, "Inserire la quantita"},
        {"quanw", Kind::Edit, 240, 360, 1920, 450, "", "Frame6", ui::AlignCenter},
        {"Cmdok", Kind::Button, 2760, 6480, 1700, 735, "Crea Ordine "},
        {"Command10", Kind::Button, 4600, 6480, 1400, 735, "Stampa"},
        {"Command1", Kind::Button, 6140, 6480, 1400, 735, "Esporta", nullptr, ui::None, 0,
         "Esporta Ordine in formato EXCEL"},
        {"Command2", Kind::Button, 7680, 6480, 2300, 735, "Esporta X Confronto", nullptr, ui::None, 0,
         "Esporta Ordine in formato EXCEL"},
        {"Cmdesc", Kind::Button, 12840, 6480, 1000, 735, "", nullptr, ui::None, 0, "Uscita"},
        {"Frame7", Kind::Group, 3500, 2400, 7000, 2200, "Stampa", nullptr, ui::Hidden | ui::Overlay},
        {"Label7", Kind::Label, 240, 360, 6500, 300, "Selezionare la Stampante desiderata", "Frame7"},
        {"DBCombo1", Kind::Combo, 240, 720, 6500, 375, "", "Frame7", ui::Editable},
        {"Command8", Kind::Button, 240, 1300, 1800, 600, "Stampa ", "Frame7"},
        {"Command9", Kind::Button, 4940, 1300, 1800, 600, "Uscita", "Frame7"},
        {"Frame8", Kind::Group, 3500, 2600, 7000, 1000, "Attendere prego ....", nullptr,
         ui::Hidden | ui::Overlay},
        {"ProgressBar1", Kind::Progress, 240, 400, 6500, 375, "", "Frame8"},
    };
    return table;
}

// The handlers reach cells by position (ColQta, ColUM, ColBns), so a column added or moved here
// has to stay in step with those constants. The columns of width 0 or -1 still carry data: bns()
// reads its key from one of them.
ui::Columns colonneArt19()
{
    using ui::Cell;
    const char *due = "##0.00";
    return {{"Qta", 400},
            {"Cod_Int", 1100},
            {"Ean", 1600},
            {"Desc_Art", 6500},
            {"UM", 500},
            {"Imb", 500, Cell::Number},
            {"Costo", 800, Cell::Amount, due},
            {"Iva", 500},
            {"PrzPro", 800, Cell::Amount, due},
            {"Marg", 700, Cell::Amount, due},
            {"Stato", 1500},
            {"PrzVen", 0, Cell::Amount, due},
            {"MargVen", 0, Cell::Number},
            {"CodFor", 0},
            {"T_Off", 0},
            {"codrep", 0, Cell::Number},
            {"codfor", -1},
            {"Gruppo", -1},
            {"bns", -1, Cell::Number},
            {"CosVen", -1, Cell::Amount, due}};
}

} // namespace

// A null page counter is replaced by a fresh one starting at 0, so stampa can dereference m_pagine
// without a check.
art19::art19(Session &session, const Promozione &promozione, std::shared_ptr<qint32> pagine, QWidget *parent)
    : Form(win::art19, session.messages(), parent), m_session(session), m_promozione(promozione),
      m_pagine(pagine ? std::move(pagine) : std::make_shared<qint32>(0))
{
    setClientTwips(14000, 7400);
    const ui::Controls &c = declare(controlliArt19());
    ui::styleTitle(c.get<QLabel>("Label1"));
    m_deslisw = c.get<QLabel>("deslisw");
    {
        QFont f = m_deslisw->font();
        f.setBold(true);
        m_deslisw->setFont(f);
        QPalette p = m_deslisw->palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        m_deslisw->setPalette(p);
    }
    m_nrartw = c.get<QLineEdit>("nrartw");
    m_ricw = c.get<QLineEdit>("ricw");
    m_codw = c.get<QLineEdit>("codw");
    m_eanw = c.get<QLineEdit>("Eanw");
    m_quanw = c.get<QLineEdit>("quanw");
    m_frameStampa = c.get<QGroupBox>("Frame7");
    m_frameStampa->setAutoFillBackground(true);
    m_stampanti = c.get<QComboBox>("DBCombo1");
    c.get("Frame8")->setAutoFillBackground(true);

    m_model = new ui::SqlGridModel(colonneArt19(), this);
    m_flex1 = c.get<ui::GridView>("flex1");
    m_flex1->setModel(m_model);
    m_flex1->setFixedColumnTwips(200);
    // Connected after setModel, because it is setModel that gives the view the selection model
    // used here.
    on(m_flex1->selectionModel(), &QItemSelectionModel::currentChanged,
       [this](const QModelIndex &current, const QModelIndex &) {
           cellaCorrente(current.row(), current.column());
       });
    // In Qt the first press of a double click emits pressed and the second emits doubleClicked
    // instead. With both connected, two quick clicks on the unit cell step the unit twice, just as
    // two slow ones do.
    on(m_flex1, &QTableView::pressed, [this](const QModelIndex &i) { clickCella(i.row(), i.column()); });
    on(m_flex1, &QTableView::doubleClicked, [this](const QModelIndex &i) {
        if (i.column() == ColUM)
            cambioUnita(i.row());
    });
    m_flex1->installEventFilter(this);
    m_quanw->installEventFilter(this);
    m_ricw->installEventFilter(this);
    m_codw->installEventFilter(this);

    // textChanged also fires for setText, which tastoGriglia relies on to store the digits it adds
    // to the box. The description search listens to textEdited instead, so only the user's own
    // typing runs it.
    on(m_quanw, &QLineEdit::textChanged, [this](const QString &t) { quantitaCambiata(t); });
    on(m_ricw, &QLineEdit::textEdited, [this](const QString &t) { cercaDescrizione(t, false); });
    on(m_ricw, &QLineEdit::returnPressed, [this] { cercaDescrizione(m_ricw->text(), true); });
    on(m_codw, &QLineEdit::returnPressed, [this] { cercaCodice(); });
    on(m_eanw, &QLineEdit::returnPressed, [this] { cercaEan(); });
    on(c.get<QPushButton>("Cmdok"), &QPushButton::clicked, [this] { creaOrdine(); });
    on(c.get<QPushButton>("Command10"), &QPushButton::clicked, [this] {
        m_frameStampa->show();
        m_frameStampa->raise();
    });
    on(c.get<QPushButton>("Command9"), &QPushButton::clicked, [this] { m_frameStampa->hide(); });
    on(c.get<QPushButton>("Command8"), &QPushButton::clicked, [this] { stampa(); });
    on(c.get<QPushButton>("Command1"), &QPushButton::clicked, [this] { esporta(false); });
    on(c.get<QPushButton>("Command2"), &QPushButton::clicked, [this] { esporta(true); });
    auto *esci = c.get<QPushButton>("Cmdesc");
    esci->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    esci->setIconSize(QSize(twips(480), twips(480)));
    connect(esci, &QPushButton::clicked, this, &QWidget::close);

    // Load: the promotion's lines to be shown.
    esegui(QueryRighe::caricamento(m_promozione));
    m_deslisw->setText(QStringLiteral("Promozione  Nr. %1 Sell_out dal  %2  Al %3")
                           .arg(m_promozione.numero)
                           .arg(dataBreve(m_promozione.inizio), dataBreve(m_promozione.fine)));
    // Everything is fetched before counting, so that the count covers the whole promotion. The box
    // stays blank when there are no lines, and later searches leave it as it is.
    m_model->fetchAll();
    if (m_model->rowCount() > 0)
        m_nrartw->setText(QString::number(m_model->rowCount()));
    setWindowTitle(QStringLiteral("Gestione Promozioni  1 ") + QString(m_session.nome_cliente) + u' ' +
                   QString::number(m_session.today().year()));
    QStringList nomi = m_session.printers().names();
    nomi.sort(Qt::CaseInsensitive);
    m_stampanti->addItems(nomi);
    // The session's chosen printer comes first and the default one stands in when none is set. The
    // text is set after the names are added, since filling an empty combo box selects its first
    // item.
    m_stampanti->setEditText(m_session.stampante_predefinita.isEmpty() ? m_session.printers().defaultName()
                                                                       : m_session.stampante_predefinita);
    centre();
}

QString art19::deslisw() const
{
    return m_deslisw->text();
}

QString art19::nrartw() const
{
    return m_nrartw->text();
}

// The query is kept before it runs, so printing and exporting use it even if the run reports an
// error. The new result makes the old row number meaningless, hence m_riga goes back to -1 and a
// quantity typed before a row is picked is not stored.
void art19::esegui(const QueryRighe &query)
{
    m_query = query;
    QString errore;
    if (!m_model->run(m_session.dati, query.sql(), query.params, &errore))
        m_session.messages().inform(errore, msg::Icon::Critical);
    m_riga = -1;
    vedo();
}

void art19::vedo()
{
    m_flex1->layColumns();
}

// Together with the promotion this identifies a line for salvaUnita and salvaQuantita. The row
// number cannot serve, as it changes with each search.
int art19::bns(int row) const
{
    return m_model->value(row, ColBns).toInt();
}

void art19::svuotaQuantita()
{
    // Emptied by the window, not by the user: no quantity is stored for it.
    const QSignalBlocker blocker(m_quanw);
    m_quanw->clear();
}

// Makes the row current and enables the quantity box, which tastoQuantita may have disabled. An
// invalid index arrives as row -1, which is also the value for no row. The box is emptied only on
// the quantity column, so the next digits start a new quantity instead of extending the previous
// row's.
void art19::cellaCorrente(int row, int column)
{
    m_riga = row;
    m_quanw->setEnabled(true);
    if (column == ColQta && row >= 0 && row < m_model->rowCount())
        svuotaQuantita();
}

void art19::clickCella(int row, int column)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Called here as well as from currentChanged, because pressing the cell that is already
    // current changes nothing in the selection and sends no signal. It must come before setFocus:
    // a disabled box cannot take the focus.
    cellaCorrente(row, column);
    if (column == ColQta)
        m_quanw->setFocus();
    if (column == ColUM)
        cambioUnita(row);
}

void art19::cambioUnita(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_riga = row;
    const QString unita = unita::seguente(m_model->text(row, ColUM));
    m_model->setCellValue(row, ColUM, unita);
    // A unit of two blanks is only shown in the cell; the stored unit is left alone for that step
    // of the cycle.
    if (unita != QLatin1String("  "))
        salvaUnita(m_session.dati, m_promozione, bns(row), unita);
}

// Setting the current index normally fires currentChanged, and so cellaCorrente, which enables and
// empties the quantity box. Callers that want the box disabled must do so afterwards.
void art19::vaiA(int row)
{
    m_riga = row;
    m_flex1->setCurrentIndex(m_model->index(row, ColQta));
}

// Lets the user type a quantity without leaving the grid. Each character is appended to the box,
// whose textChanged then runs quantitaCambiata: "1" followed by "2" stores 1 and then 12. Digits
// and separators are always taken, so the view does not use them for its own keyboard search.
bool art19::tastoGriglia(int key, const QString &text)
{
    const int ultima = m_model->rowCount() - 1;
    // The key's own text: main-row and keypad digits alike.
    if (text.size() == 1 &&
        (text.at(0).isDigit() || text == QLatin1String(".") || text == QLatin1String(","))) {
        if (m_riga >= 0 && m_riga < ultima) {
            m_quanw->setEnabled(true);
            m_quanw->setText(m_quanw->text() + text);
        }
        return true;
    }
    if (key == Qt::Key_Down && m_riga >= 0 && m_riga < ultima) {
        vaiA(m_riga + 1);
        return true;
    }
    if (key == Qt::Key_Up && m_riga > 0) {
        vaiA(m_riga - 1);
        return true;
    }
    return false;
}

// Down and Up leave the box for the neighbouring row; at either end of the grid, or with no row in
// hand, the key is not taken and goes on to the box.
bool art19::tastoQuantita(int key)
{
    const int ultima = m_model->rowCount() - 1;
    int verso = 0;
    if (key == Qt::Key_Down && m_riga >= 0 && m_riga < ultima)
        verso = 1;
    else if (key == Qt::Key_Up && m_riga > 0)
        verso = -1;
    if (verso == 0)
        return false;
    vaiA(m_riga + verso);
    // Disabling follows vaiA, which enables the box through cellaCorrente. By now m_riga is the
    // new row, so the emptying has to be silent: a signalled clear would store 0 on the line just
    // reached.
    m_quanw->setEnabled(false);
    m_flex1->setFocus();
    svuotaQuantita();
    return true;
}

void art19::quantitaCambiata(const QString &text)
{
    if (m_riga >= 0 && m_riga < m_model->rowCount()) {
        // Stored first: a write the database refuses (told through the handler's guard) or that
        // finds the line gone (told here) leaves the cell showing what is stored.
        const double v = text.isEmpty() ? 0 : vb::val(text);
        // An empty text is stored as 0, which takes the quantity away. A text that is not empty
        // but worth 0 is shown and not stored: on the way to "0.5", the first "0" writes nothing
        // and the full text writes 0.5.
        if ((text.isEmpty() || v != 0) && !salvaQuantita(m_session.dati, m_promozione, bns(m_riga), v)) {
            m_session.messages().inform(msgRigaNonPiu.arg(bns(m_riga)), msg::Icon::Exclamation);
            return;
        }
        m_model->setCellValue(m_riga, ColQta, text);
    }
    vedo();
}

// Runs at each edit with the text trimmed, and on Enter with the text exactly as typed, spaces
// included. Emptying the box by hand searches again with an empty text, whereas Enter on an empty
// box does nothing.
void art19::cercaDescrizione(const QString &text, bool invio)
{
    if (invio && text.isEmpty())
        return;
    esegui(QueryRighe::descrizione(m_promozione, invio ? text : vb::trim(text)));
}

void art19::cercaCodice()
{
    if (!m_codw->text().isEmpty())
        esegui(QueryRighe::codice(m_promozione, m_codw->text()));
}

void art19::cercaEan()
{
    if (!m_eanw->text().isEmpty())
        esegui(QueryRighe::ean(m_promozione, m_eanw->text()));
    // The next scan replaces this one.
    m_eanw->selectAll();
}

void art19::creaOrdine()
{
    Session &s = m_session;
    if (!s.messages().askYesNo(
            QStringLiteral("Attenzione  !!  Sei sicuro di voler confermare questo Ordine ?"),
            msg::Icon::Critical, true, QStringLiteral("Conferma articoli in offerta")))
        return;
    const QString nessuna = QStringLiteral("ATTENZIONE !!! Non è stata fatta nessuna selezione !!!");
    if (righeScelte(s.dati, m_promozione) == 0) {
        s.messages().inform(nessuna, msg::Icon::Information);
        return;
    }
    // This can still come back empty after the check above, because creo_off also requires each
    // line's article to exist in articolo.
    const std::optional<OrdineCreato> ordine =
        creo_off(s.dati, m_promozione, {QString(s.nome_cliente), s.codice_cliente, QString(s.codice_listino)},
                 s.today());
    if (!ordine) {
        s.messages().inform(nessuna, msg::Icon::Information);
        return;
    }
    s.orderHandOver().makeCurrent(ordine->anno, ordine->numero,
                                  s.today().toString(QStringLiteral("dd/MM/yyyy")), this);
    s.numero_riga = ordine->righe;
    // Both windows are closed only once the order is handed over. From here on the code uses the
    // local s and no member, so it does not depend on this window still existing.
    s.windows().unload(win::art19);
    s.windows().unload(win::art16t);
    s.windows().show(win::ord02);
}

void art19::stampa()
{
    // A click or key made while the sheet prints goes nowhere: a second click would print it again.
    BusyScope busy;
    // The rows are read again from the database with the last query, so the sheet carries the
    // quantities stored so far and is narrowed by a search just as the grid is.
    stampaFoglioPromozione(m_session, m_stampanti->currentText(), m_promozione,
                           leggiRighe(m_session.dati, m_query), *m_pagine);
}

void art19::esporta(bool confronto)
{
    const Foglio foglio = confronto ? Foglio::Confronto : Foglio::Gr;
    // A false result keeps the window open with its rows. Otherwise the unload is the last step,
    // after the message, as nothing may touch this window's members once it is closed.
    if (!esportaFoglio(m_session, foglio, m_promozione.numero, leggiRighe(m_session.dati, m_query)))
        return;
    if (confronto)
        m_session.messages().inform(QStringLiteral("Elaborazione terminata"), msg::Icon::Information);
    m_session.windows().unload(win::art19);
}

bool art19::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Starts as false so that a handler that fails before giving its answer leaves the key to
        // the base class. The two search boxes need only Down, which moves to the grid; their
        // other keys pass through.
        bool taken = false;
        if (watched == m_flex1)
            guarded([&] { taken = tastoGriglia(key->key(), key->text()); });
        else if (watched == m_quanw)
            guarded([&] { taken = tastoQuantita(key->key()); });
        else if ((watched == m_ricw || watched == m_codw) && key->key() == Qt::Key_Down) {
            m_flex1->setFocus();
            taken = true;
        }
        if (taken)
            return true;
    }
    return Form::eventFilter(watched, event);
}
