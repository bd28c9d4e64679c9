/*
 * Shows the price list in a grid and collects order quantities in it. A tree click, one of four
 * searches or a price sort builds a query, and the last one is kept in m_query so that a change
 * reported by another window can repeat it. A press on a Colli cell makes that row the target in
 * m_riga, and the quantity box then stores each valid entry at once. Confirming lists the rows
 * with a quantity, obtains the order from creoOff and opens ord02 on it.
 */
#include "catalogue/art06b.h"

#include "core/session.h"
#include "core/windownames.h"
#include "database/catalogue.h"
#include "database/unita.h"
#include "orders/lists/art07logic.h"
#include "orders/lists/ord01editor.h"
#include "orders/quantita.h"
#include "platform/ui/sqlgridmodel.h"
#include "platform/ui/textcelldelegate.h"
#include "platform/vb/vb.h"

#include <QCloseEvent>
#include <QFont>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>

using namespace catalogue::listino;

namespace {

// The grid with the colours of vedo_articoli: an article on an unsent line has a bold red
// description and a bold red "Ord" on yellow; an offer "L" shows blue, an offer "V" green.
class ListinoModel : public ui::SqlGridModel
{
public:
    using SqlGridModel::SqlGridModel;

protected:
    // The offer colour wins over the order colour. With off "L" and Ord 3, description and price
    // are bold blue, the code is plain blue, and only the Ord cell is bold red on yellow. With Ord
    // 3 and no offer the description turns bold red as well.
    ui::CellStyle cellStyle(int row, int c) const override
    {
        // The other columns never stand out: their cells read nothing more of the row.
        if (c != ColCodice && c != ColDescrizione && c != ColPrezzo && c != ColOrd)
            return {};
        const bool ord = value(row, ColOrd).toDouble() != 0;
        const QString off = value(row, ColOff).toString();
        QColor offerta;
        if (off == QLatin1String("L"))
            offerta = QColor(0, 0, 255);
        else if (off == QLatin1String("V"))
            offerta = QColor(0, 168, 0);
        const bool inOfferta = offerta.isValid() && (c == ColCodice || c == ColDescrizione || c == ColPrezzo);
        const bool inOrdine = ord && (c == ColOrd || c == ColDescrizione);
        ui::CellStyle style;
        if (inOfferta)
            style.foreground = offerta;
        else if (inOrdine)
            style.foreground = QColor(255, 0, 0);
        if (ord && c == ColOrd)
            style.background = QColor(255, 255, 0);
        style.bold = (inOfferta && c != ColCodice) || inOrdine;
        return style;
    }
};

using ui::Kind;

const ui::Table &controlliArt06b()
{
    static const ui::Table t = {
        {"Label1", Kind::Label, 0, 0, 3495, 315, "Elenco Guppi merceologici"},
        {"TreeView1", Kind::Tree, 0, 360, 3495, 9300},
        {"Label4", Kind::Label, 3600, 0, 4455, 315, "  Gruppo"},
        {"deslisw", Kind::Edit, 3600, 360, 4455, 495, "", nullptr, ui::ReadOnly},
        {"Label5", Kind::Label, 8160, 0, 4455, 315, "  SottoGruppo"},
        {"Deslisw2", Kind::Edit, 8160, 360, 4455, 495, "", nullptr, ui::ReadOnly},
        {"Frame1", Kind::Group, 12720, 0, 1095, 855},
        {"quanw", Kind::Edit, 240, 360, 735, 375, "", "Frame1"},
        {"Command1", Kind::Button, 13920, 0, 1335, 420, "Conferma"},
        {"Cmdesc", Kind::Button, 13920, 435, 1335, 420, "Uscita"},
        {"Label6", Kind::Label, 3600, 960, 3480, 315, "Ricerca alfabetica"},
        {"ricw", Kind::Edit, 3600, 1320, 3480, 375},
        {"Label7", Kind::Label, 7080, 960, 2280, 315, "Ricerca X Ean"},
        {"gruw", Kind::Edit, 7080, 1320, 2280, 375},
        {"Label8", Kind::Label, 9360, 960, 4200, 315, "Ricerca per Fornitore"},
        {"forw", Kind::Edit, 9360, 1320, 4200, 375},
        {"Label9", Kind::Label, 13560, 960, 1695, 315, "Per Codice"},
        {"codw", Kind::Edit, 13560, 1320, 1695, 375},
        {"flex1", Kind::Grid, 3600, 1740, 11655, 7920},
    };
    return t;
}

// The order of the columns has to match the Col constants, through which cells are read and clicks
// told apart; doppioClick also relies on Codice, Descrizione and Ean standing first. The amount
// format keeps two decimals and allows four: 1.5 gets 2 decimals, 1.2345 keeps its 4.
ui::Columns colonneArt06b()
{
    using ui::Cell;
    return {{"Codice", 950, Cell::Number},
            {"Descrizione", 3450},
            {"Ean", 1300},
            {"Gruppo", 1000},
            {"Sottogruppo", 1750},
            {"UM", 350},
            {"Imb", 350, Cell::Number},
            {"Prezzo", 900, Cell::Amount, "#,##0.00##"},
            {"Iva", 300, Cell::Number},
            {"Fornitore", 0},
            // Five digits, in bold: the largest quantity of a line.
            {"Colli", 700, Cell::Number},
            {"Ord", 700, Cell::Number},
            {"off", -1},
            {"przoff", -1, Cell::Amount, "#,##0.00##"}};
}

} // namespace

art06b::art06b(Session &session, QWidget *parent)
    : Form(win::art06b, session.messages(), parent), OrderEntry(session), m_s(session)
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setClientTwips(15360, 9780);

    const ui::Controls &c = declare(controlliArt06b());
    m_tree = c.get<QTreeView>("TreeView1");
    m_albero = new QStandardItemModel(this);
    m_tree->setModel(m_albero);
    m_tree->setHeaderHidden(true);
    // Every node is one line of the same font: the tree measures one row, not each of them.
    m_tree->setUniformRowHeights(true);
    // Standard items are editable by default, so a double-click would otherwise open an editor on
    // a group's name.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each name laid out once, as in the grid.
    m_tree->setItemDelegate(new ui::TextCellDelegate(m_tree));
    on(m_tree, &QTreeView::clicked, [this](const QModelIndex &i) { clickAlbero(i); });

    m_deslisw = c.get<QLineEdit>("deslisw");
    m_deslisw2 = c.get<QLineEdit>("Deslisw2");
    QFont grande(QStringLiteral("Times New Roman"));
    grande.setPointSize(16);
    for (QLineEdit *box : {m_deslisw, m_deslisw2}) {
        box->setFont(grande);
        colora(box, QColor(0x80, 0xFF, 0x80));
    }

    m_ricw = c.get<QLineEdit>("ricw");
    m_gruw = c.get<QLineEdit>("gruw");
    m_forw = c.get<QLineEdit>("forw");
    m_codw = c.get<QLineEdit>("codw");
    for (QLineEdit *box : {m_ricw, m_gruw, m_forw, m_codw}) {
        colora(box, riposo());
        box->installEventFilter(this);
    }
    on(m_ricw, &QLineEdit::returnPressed, [this] { cercaDescrizione(); });
    on(m_gruw, &QLineEdit::returnPressed, [this] { cercaEan(); });
    on(m_forw, &QLineEdit::returnPressed, [this] { cercaFornitore(); });
    on(m_codw, &QLineEdit::returnPressed, [this] { cercaCodice(); });
    // textEdited fires for typing alone, so the clear and setText calls made in code do not turn
    // these boxes to the in-use colour.
    on(m_ricw, &QLineEdit::textEdited, [this] { colora(m_ricw, inUso()); });
    on(m_gruw, &QLineEdit::textEdited, [this] { colora(m_gruw, inUso()); });

    m_quanw = c.get<QLineEdit>("quanw");
    m_quanw->installEventFilter(this);
    orders::casellaQuantita(m_quanw, m_s.messages());
    // textChanged fires on every change, typed or made in code. Typing 25 therefore stores 2 and
    // then 25.
    on(m_quanw, &QLineEdit::textChanged, [this](const QString &t) { quantitaDigitata(t); });

    auto *conferma = c.get<QPushButton>("Command1");
    conferma->setIcon(standardIcon(QStyle::SP_DialogApplyButton));
    // The local button hides the method of the same name, hence the explicit this.
    on(conferma, &QPushButton::clicked, [this] { this->conferma(); });
    auto *uscita = c.get<QPushButton>("Cmdesc");
    uscita->setIcon(standardIcon(QStyle::SP_DialogCloseButton));
    on(uscita, &QPushButton::clicked, [this] { close(); });

    m_model = new ListinoModel(colonneArt06b(), this);
    m_flex1 = c.get<ui::GridView>("flex1");
    m_flex1->setModel(m_model);
    // Hundreds of cells a screen: each text laid out once.
    m_flex1->setItemDelegate(new ui::TextCellDelegate(m_flex1));
    m_flex1->setFixedColumnTwips(0);
    m_flex1->setRowTwips(240);
    on(m_flex1, &QTableView::pressed, [this](const QModelIndex &i) { clickCella(i.row(), i.column()); });
    on(m_flex1, &QTableView::doubleClicked,
       [this](const QModelIndex &i) { doppioClick(i.row(), i.column()); });
    m_flex1->installEventFilter(this);
    on(m_flex1->horizontalHeader(), &QHeaderView::sectionClicked, [this](int section) {
        // The rows may move: no quantity goes to whatever row now stands where the target was.
        m_riga = -1;
        if (section == ColPrezzo)
            ordinaPrezzo();
        ripristinaListinoMain();
    });

    on(&session.orderHandOver(), &CurrentOrderHandOver::currentOrderChanged,
       [this](qint32 anno, qint32 numero) { seguiOrdine(anno, numero); });
    // These two reread everything and drop the target row. The typed-quantity signal below must
    // not do that: this window receives its own signal too, and would lose m_riga in the middle of
    // typing, so there only the one article's Colli is refreshed.
    on(&session.links(), &WindowLinks::catalogoCambiato, [this] { rileggiCatalogo(); });
    on(&session.links(), &WindowLinks::quantitaOrdinate, [this] { rileggiCatalogo(); });
    on(&session.links(), &WindowLinks::quantitaDigitata, [this](qint32 codart) {
        orders::articoli::mostraColli(m_s.dati, *m_model, ColCodice, ColColli, codart);
    });

    // Load.
    Session &s = m_s;
    vedoAlbero();
    refill(Query::apertura(), Vista::Lista);
    setWindowTitle(titolo(s.dati, s.codice_listino.text(), s.tipo_gestione.text()));
}

void art06b::colora(QLineEdit *box, const QColor &colour)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Base, colour);
    box->setPalette(p);
}

// Puts all four boxes at rest; eventFilter colours the clicked one afterwards, so the two calls
// there must keep their order.
void art06b::chiaroRicerca()
{
    for (QLineEdit *box : {m_ricw, m_codw, m_gruw, m_forw})
        colora(box, riposo());
}

void art06b::refill(const Query &query, Vista vista)
{
    m_query = query;
    m_model->run(m_s.dati, query.sql(), query.params);
    vedoArticoli(vista);
}

// The rerun may put other articles at the same row numbers, so the target row is dropped first and
// a new click has to choose it. Query and view are kept, and the clerk stays in the same search.
void art06b::rileggiCatalogo()
{
    m_riga = -1;
    m_quanw->clear();
    vedoAlbero();
    m_model->run(m_s.dati, m_query.sql(), m_query.params);
    vedoArticoli(m_vista);
    setWindowTitle(titolo(m_s.dati, m_s.codice_listino.text(), m_s.tipo_gestione.text()));
}

// layColumns runs before the supplier view changes three columns, so that each view starts from
// the common layout. The code column is only hidden: codiceRiga still reads it from the model, and
// quantities can be typed in this view too.
void art06b::vedoArticoli(Vista vista)
{
    m_vista = vista;
    m_flex1->layColumns();
    if (vista == Vista::Fornitore) {
        const int standard = m_flex1->horizontalHeader()->defaultSectionSize();
        m_flex1->setColumnHidden(ColCodice, true);
        m_flex1->setColumnWidth(ColDescrizione, standard);
        m_flex1->setColumnWidth(ColIva, standard);
    }
}

// Without the clear a reread would append every group a second time. Subgroups lie one level below
// their group, which is how clickAlbero tells them apart, and UserRole holds the plain name for
// the queries. appendRow hands each item to its parent, which then owns it.
void art06b::vedoAlbero()
{
    m_albero->clear();
    for (const Gruppo &g : catalogue::listino::albero(m_s.dati, m_s.tipo_gestione.text())) {
        auto *gruppo = new QStandardItem(g.nome);
        gruppo->setData(g.nome, Qt::UserRole);
        for (const QString &sotto : g.sottogruppi) {
            auto *figlio = new QStandardItem(sotto);
            figlio->setData(sotto, Qt::UserRole);
            gruppo->appendRow(figlio);
        }
        m_albero->appendRow(gruppo);
    }
}

qint32 art06b::codiceRiga(int row) const
{
    return m_model->value(row, ColCodice).toInt();
}

// Runs the candidates of codiciDaProvare in order and stops at the first that finds rows. When
// none does, the grid stays empty and m_query holds the last one tried.
void art06b::cercaCodice()
{
    const QString testo = m_codw->text();
    if (!vb::isNumeric(testo))
        return;
    for (double codice : codiciDaProvare(vb::val(testo))) {
        m_query = Query::codice(codice);
        m_model->run(m_s.dati, m_query.sql(), m_query.params);
        if (m_model->rowCount() > 0)
            break;
    }
    vedoArticoli(Vista::Lista);
}

// Works in two steps: the barcode leads to an article code, and the grid is then filled by that
// code. An unknown barcode leaves the grid as it was.
void art06b::cercaEan()
{
    const QString testo = m_gruw->text();
    if (testo.isEmpty() || !vb::isNumeric(testo))
        return;
    const auto codare = catalogo::articoloDelBarcode(m_s.dati, chiaveEan(vb::val(testo)));
    if (!codare) {
        m_s.messages().inform(msgEanNonEsiste, msg::Icon::Information);
        return;
    }
    refill(Query::ean(*codare), Vista::Lista);
}

// The group boxes and the stored group names are emptied together, as this search takes no group;
// a supplier in forw does narrow it. For dell'olio the query gets that text while the box then
// reads dell''olio, which is why cercaFornitore passes ricw through dimezza.
void art06b::cercaDescrizione()
{
    m_deslisw->clear();
    m_deslisw2->clear();
    m_gruppo.clear();
    m_sottogruppo.clear();
    // The box shows the text with its apostrophes doubled, as it always has; the search takes
    // the text as it stood.
    const QString testo = m_ricw->text();
    if (!testo.isEmpty())
        m_ricw->setText(raddoppia(testo));
    refill(Query::descrizione(testo, dimezza(m_forw->text())), Vista::Lista);
}

// Combines the supplier with what is already chosen: click a group, type a supplier, press Enter,
// and the group goes into the query too. The boxes only decide whether a group applies; the names
// come from m_gruppo and m_sottogruppo, because the box texts are reshaped for display.
void art06b::cercaFornitore()
{
    colora(m_forw, inUso());
    refill(Query::fornitore(dimezza(m_forw->text()), m_s.tipo_gestione.text(),
                            m_deslisw->text().isEmpty() ? QString() : m_gruppo,
                            m_deslisw2->text().isEmpty() ? QString() : m_sottogruppo,
                            dimezza(m_ricw->text())),
           Vista::Fornitore);
}

// A node with a parent is a subgroup, and its group is taken from that parent. A choice in the
// tree also empties the description and supplier boxes, so their old texts do not slip into a
// later search.
void art06b::clickAlbero(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QString tag = index.data(Qt::UserRole).toString();
    const QString tipo = m_s.tipo_gestione.text();
    if (index.parent().isValid()) {
        m_gruppo = index.parent().data(Qt::UserRole).toString();
        m_sottogruppo = tag;
        refill(Query::sottogruppo(tag, tipo), Vista::Albero);
        m_deslisw->setText(index.parent().data(Qt::DisplayRole).toString());
        m_deslisw2->setText(raddoppia(tag));
    } else {
        m_gruppo = tag;
        m_sottogruppo.clear();
        refill(Query::gruppo(tag, tipo), Vista::Albero);
        m_deslisw->setText(vb::fixed(tag, 20));
        m_deslisw2->clear();
    }
    for (QLineEdit *box : {m_ricw, m_forw}) {
        box->clear();
        colora(box, vuota());
    }
}

// Changes only the order part of the current query, so rereads keep that order until the next
// search replaces m_query.
void art06b::ordinaPrezzo()
{
    m_query.ordine = ordinePrezzo(m_s);
    refill(m_query, Vista::Lista);
}

// A press on Colli prepares the quantity box, and the row becomes the target only once the box has
// been emptied. A press on UM steps the unit and writes it at once, without confirmation. A press
// outside the data rows clears the target.
void art06b::clickCella(int row, int column)
{
    const bool dati = row >= 0 && row < m_model->rowCount();
    if (dati && column == ColColli) {
        m_riga = -1; // emptying the box stores nothing
        m_quanw->clear();
        m_colonna = ColColli;
        m_quanw->setFocus();
    }
    m_riga = dati ? row : -1;
    if (dati && column == ColUM) {
        const QString unita = unita::seguente(m_model->text(row, ColUM));
        m_model->setCellValue(row, ColUM, unita);
        scriviUnita(m_s.dati, codiceRiga(row), unita);
    }
    ripristinaListinoMain();
}

void art06b::doppioClick(int row, int column)
{
    if (row >= 0 && row < m_model->rowCount() && column <= ColEan &&
        m_s.windows().ensureAvailable(win::art03, m_s.messages())) {
        // Set before the show, because the card reads the code while it loads.
        m_s.articolo_scelto = codiceRiga(row);
        m_s.windows().show(win::art03);
    }
    ripristinaListinoMain();
}

// Runs on each change of the box. An empty box, no target row or a text that is no quantity ends
// the call before the database is touched.
void art06b::quantitaDigitata(const QString &testo)
{
    // Only a data row's "Colli" cell takes a quantity.
    if (testo.isEmpty() || m_riga < 0 || m_riga >= m_model->rowCount() || m_colonna != ColColli)
        return;
    // A text that is not a quantity is not stored, and the cell keeps showing what is: also when
    // the write fails (the database's refusal reaches the clerk through the handler's guard) or
    // finds the article gone (told here).
    const auto colli = orders::quantitaIntera(testo);
    if (!colli || !orders::articoli::quantitaScritta(m_s.dati, m_s.messages(), codiceRiga(m_riga), testo))
        return;
    m_model->setCellValue(m_riga, ColColli, *colli);
    emit m_s.links().quantitaDigitata(codiceRiga(m_riga));
}

// m_colonna stays on Colli, so the next digits go to the new row's quantity. Selecting text raises
// no textChanged, so moving down alone writes nothing.
void art06b::rigaSuccessiva()
{
    // The target stays on the grid's rows: Down stops at the last one.
    if (m_riga >= 0 && m_riga + 1 < m_model->rowCount())
        ++m_riga;
    // The box keeps its text, chosen: the next digit starts the next article's quantity rather
    // than adding to the last one's ("5" after "2" is 5, not 25).
    m_quanw->selectAll();
}

// Nothing changes until the clerk says yes. The grid then turns to the selected rows; if there are
// none, a message says so, the empty selection stays on screen and no order is made.
void art06b::conferma()
{
    Session &s = m_s;
    if (!s.messages().askYesNo(domandaConferma(ordineAffidato()), msg::Icon::Critical, true, titoloConferma))
        return;
    refill(Query::selezione(), Vista::Lista);
    if (m_model->rowCount() == 0) {
        s.messages().inform(msgNessunaQuantita, msg::Icon::Information);
        return;
    }
    // The order is fixed before anything is written: the one handed, or a new one.
    const Ordine ordine = creoOff(s, ordineAffidato());
    WindowRegistry &windows = s.windows();
    windows.unload(codeName());
    // The editor opens anew on the order: its load reads the hand-over.
    windows.unload(win::ord02);
    // The hand-over has to be in place before ord02 is shown. It is made even when ord02 is not
    // available; only the opening is skipped then.
    s.orderHandOver().makeCurrent(ordine.anno, ordine.numero, ordine.dataOrdine, this);
    s.numero_riga = ordine.ultimaRiga;
    if (windows.isAvailable(win::ord02)) {
        windows.show(win::ord02);
        orders::editore::ripristina(s);
    }
}

void art06b::ripristinaListinoMain()
{
    emit m_s.links().listinoPronto();
}

// Returning true swallows the event; false lets it go on to the box but skips Form's own filter,
// which is how these boxes keep their colours.
bool art06b::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if (watched == m_flex1 && t == QEvent::KeyPress) {
        // Ctrl+End goes to the last article, not to the last of the rows read so far.
        const auto *key = static_cast<QKeyEvent *>(event);
        // The filter runs before the grid handles the key, so the grid's own Ctrl+End already
        // finds all rows in the model.
        if (key->key() == Qt::Key_End && key->modifiers().testFlag(Qt::ControlModifier))
            guarded([this] { m_model->fetchAll(); });
        return Form::eventFilter(watched, event);
    }
    if (watched == m_quanw) {
        if (t == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down) {
            guarded([this] { rigaSuccessiva(); });
            return true;
        }
        // The quantity box takes the focus colour alone: the group and search boxes keep theirs.
        if (t == QEvent::FocusIn || t == QEvent::MouseButtonPress)
            colora(m_quanw, focusColour());
        else if (t == QEvent::FocusOut)
            colora(m_quanw, palette().color(QPalette::Base));
        return false;
    }
    if (watched == m_deslisw || watched == m_deslisw2)
        return false;
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (!box || !(box == m_ricw || box == m_gruw || box == m_forw || box == m_codw))
        return Form::eventFilter(watched, event);
    // The search boxes keep their own colours rather than the window's focus colour.
    if (t == QEvent::MouseButtonPress) {
        chiaroRicerca();
        colora(box, inUso());
        return false;
    }
    if (t == QEvent::FocusIn)
        return false;
    if (t == QEvent::FocusOut) {
        // The barcode and code boxes are emptied when left, so neither text outlives its search.
        // The description and supplier texts stay, because each of those two searches also reads
        // the other's box.
        if (box == m_gruw) {
            box->clear();
            colora(box, vuota());
        } else if (box == m_codw) {
            box->clear();
            colora(box, riposo());
        } else {
            colora(box, box->text().isEmpty() ? vuota() : inUso());
        }
    }
    return false;
}

// The order is left last, after Form has handled the close. That step is guarded by hand because
// Qt calls closeEvent directly, not through on.
void art06b::closeEvent(QCloseEvent *event)
{
    ripristinaListinoMain();
    orders::editore::ripristina(m_s);
    m_s.windows().unload(win::aggean);
    Form::closeEvent(event);
    guarded([this] { lasciaOrdine(); });
}
