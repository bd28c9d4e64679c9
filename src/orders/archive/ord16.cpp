/*
 * Drives a window in three steps: choose a sent order, compare it with the invoice, write a new
 * order from the lines the invoice lacks. A click in the left grid stores the order's number, year
 * and date; the comparison turns number and year into a list of line numbers; the right grid and
 * the re-order both work from that same list. A new choice drops the list, so it always belongs to
 * the order chosen now. The SQL and the writing are done by the functions of the orders namespace.
 */
#include "orders/archive/ord16.h"

#include "core/session.h"
#include "core/windownames.h"
#include "orders/archive/ord16logic.h"
#include "platform/vb/dates.h"

#include "platform/ui/sqlgridmodel.h"
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

namespace {

QDate dataDi(const QVariant &value)
{
    // The date is parsed from its database text; a text that gives no date becomes a null QDate.
    const auto dt = vb::fromDbText(value.toString());
    return dt ? dt->date() : QDate();
}

using ui::Kind;

const ui::Table &controlliOrd16()
{
    // Positions are in twips, and those of a control inside a frame count from that frame. The
    // frames fill the client area set in the constructor: 7260 + 7020 = 14280, which leaves the
    // same margin of 120 on the right of the 14400 as on the left. Both buttons start disabled,
    // since no order is chosen yet.
    static const ui::Table table = {
        {"Label23", Kind::Label, 120, 120, 14160, 495, "CONFRONTA FATTURA CON ORDINE INVIATO", nullptr,
         ui::AlignCenter},
        {"Frame1", Kind::Group, 120, 720, 7020, 6960, "Seleziona un ordine trasmesso"},
        {"flex1", Kind::Grid, 120, 360, 6780, 5700, "", "Frame1"},
        {"Command1", Kind::Button, 120, 6240, 1815, 495, "Confronta", "Frame1", ui::Disabled},
        {"Frame2", Kind::Group, 7260, 720, 7020, 6960, "Articoli"},
        {"flex2", Kind::Grid, 120, 360, 6780, 5700, "", "Frame2"},
        {"Command2", Kind::Button, 120, 6240, 1815, 495, "Crea Ordine", "Frame2", ui::Disabled},
    };
    return table;
}

// The sent orders: date, number, customer and site shown, the rest read but hidden.
ui::Columns ordini()
{
    using ui::Cell;
    // flex1Click() reads Data, Num and anno by these names, which are also the column names of
    // queryOrdiniInviati(). The year must stay in the query although it is hidden: the number
    // alone does not identify an order.
    return {{"Data", 1000, Cell::Date},
            {"Num", 500, Cell::Number},
            {"RagioneSociale", 2350},
            {"Sede", 1350},
            {"cliente", 0},
            {"codsede", 0},
            {"codlis", 0},
            {"fl1ts", 0},
            {"fl2ts", 0},
            {"anno", 0}};
}

// The lines the invoice lacks.
ui::Columns righe()
{
    using ui::Cell;
    return {{"Descrizione", 2100},
            {"EAN", 1000},
            {"Prezzo", 700, Cell::Amount, "#######0.000"},
            {"Colli", 500, Cell::Number},
            {"Totale", 800, Cell::Amount, "#######0.000"}};
}

} // namespace

ord16::ord16(Session &session, QWidget *parent)
    : Form(win::ord16, session.messages(), parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Controlla ordine inviato DRAVONELLI"));
    setClientTwips(14400, 7800);

    const ui::Controls &c = declare(controlliOrd16());
    auto *label23 = c.get<QLabel>("Label23");
    QFont banner = label23->font();
    banner.setPointSize(14);
    banner.setBold(true);
    label23->setFont(banner);
    m_flex1 = c.get<ui::GridView>("flex1");
    m_flex2 = c.get<ui::GridView>("flex2");
    for (ui::GridView *g : {m_flex1, m_flex2}) {
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setFixedColumnTwips(250);
    }
    m_command1 = c.get<QPushButton>("Command1");
    on(m_command1, &QPushButton::clicked, [this] { command1Click(); });
    m_frameArticoli = c.get<QGroupBox>("Frame2");
    m_command2 = c.get<QPushButton>("Command2");
    on(m_command2, &QPushButton::clicked, [this] { command2Click(); });

    // Data1: the sent orders, read once.
    m_data1 = new ui::SqlGridModel(ordini(), this);
    m_flex1->setModel(m_data1);
    // A database that cannot be read is no empty list: the failure reaches the guard of the handler
    // that opens the window.
    m_data1->setQuery(orders::queryOrdiniInviati(session.dati));
    m_flex1->layColumns();
    on(m_flex1, &QTableView::clicked, [this](const QModelIndex &i) { flex1Click(i.row()); });
    // Row -1 fails the range test in flex1Click(), so a click on the header drops the choice.
    on(m_flex1->horizontalHeader(), &QHeaderView::sectionClicked, [this] { flex1Click(-1); });
    // The row is chosen first because command1Click() takes no row: it compares whatever order the
    // fields hold.
    on(m_flex1, &QTableView::doubleClicked, [this](const QModelIndex &i) {
        flex1Click(i.row());
        command1Click();
    });

    // Data2: the lines the invoice lacks.
    m_data2 = new ui::SqlGridModel(righe(), this);
    // Needs m_data2 to exist already, as it clears that model too.
    pulisciFlex2();
}

QString ord16::righeMancanti() const
{
    return orders::testoRigheMancanti(m_righeMancanti);
}

void ord16::pulisciFlex2()
{
    // An empty grid of one cell, as before any comparison.
    QAbstractItemModel *old = m_flex2->model();
    m_flex2->setModel(new QStandardItemModel(1, 1, m_flex2));
    // A former placeholder model is thrown away, but m_data2 is kept, because the next comparison
    // fills it again. It is detached from the grid before it is cleared.
    if (old && old != m_data2)
        old->deleteLater();
    m_data2->clear();
}

void ord16::flex1Click(int row)
{
    if (row >= 0 && row < m_data1->rowCount()) {
        const QSqlRecord r = m_data1->record(row);
        m_numeroScelto = r.value(QStringLiteral("Num")).toInt();
        m_annoScelto = r.value(QStringLiteral("anno")).toInt();
        m_dataScelta = dataDi(r.value(QStringLiteral("Data")));
        m_command1->setEnabled(true);
    } else {
        m_numeroScelto = 0;
        m_annoScelto = 0;
        m_dataScelta = QDate();
        m_command1->setEnabled(false);
    }
    m_righeMancanti.clear();
    pulisciFlex2();
    m_frameArticoli->setTitle(QStringLiteral("Articoli"));
    m_command2->setEnabled(false);
}

void ord16::command1Click()
{
    // The disabled button is not the only way in: a double click calls this directly.
    if (m_numeroScelto == 0)
        return;
    try {
        m_righeMancanti = orders::righeMancanti(m_session.dati, m_annoScelto, m_numeroScelto);
    } catch (const std::exception &e) {
        // A failed comparison must not leave the list of an earlier one on the same order, or it
        // would be shown and could be re-ordered.
        m_righeMancanti.clear();
        m_session.messages().inform(QStringLiteral("Confronto non eseguito: ") + QString::fromUtf8(e.what()),
                                    msg::Icon::Critical);
    }
    pulisciFlex2();
    m_frameArticoli->setTitle(orders::didascaliaMancanti(int(m_righeMancanti.size())));
    // With nothing missing the grid keeps its single blank cell. The query is skipped, as an empty
    // list would give it an IN list without any marker.
    if (!m_righeMancanti.isEmpty()) {
        m_data2->setQuery(
            orders::queryRigheMancanti(m_session.dati, m_annoScelto, m_numeroScelto, m_righeMancanti));
        m_flex2->setModel(m_data2);
        m_flex2->layColumns();
    }
    m_command2->setEnabled(!m_righeMancanti.isEmpty());
}

void ord16::command2Click()
{
    if (m_righeMancanti.isEmpty() || m_numeroScelto == 0)
        return;
    if (!m_session.messages().askYesNo(
            QStringLiteral("Sei sicuro di voler creare un nuovo ordine tarvek con questi articoli?"),
            msg::Icon::None, false))
        return;
    // The new order takes its date and its year from this day, not from the order it copies: one
    // of 2023 repeated in 2024 is numbered among those of 2024.
    const QDate oggi = m_session.today();
    try {
        // Written through the order store, which tells open lists of the new order.
        orders::creaRiordino(m_session.dati, m_annoScelto, m_numeroScelto, m_righeMancanti, oggi);
    } catch (const std::exception &e) {
        m_session.messages().inform(QStringLiteral("Creazione ordine non eseguita: ") +
                                        QString::fromUtf8(e.what()),
                                    msg::Icon::Critical);
        // Choice and list stay as they were, so the same re-order can be tried again without a new
        // comparison.
        return;
    }
    m_session.messages().inform(QStringLiteral("Creazione ordine tarvek conclusa con successo ..."),
                                msg::Icon::Information);
}
