/*
 * Holds the order lines in memory behind the editor's grid and turns them into cell texts, colours
 * and fonts. Rows arrive through setRows or replaceFrom, and cell edits arrive through
 * setCellValue after the editor has had the store accept them; nothing here writes to the store.
 * Two pieces of state steer the display: whether the grid has been laid out, and which cells
 * changed since. setRows clears both, so a caller that wants formatted totals and coloured lines
 * calls vedo afterwards.
 */
#include "orders/editor/orderlinesmodel.h"

#include <QFont>

using orders::LineRow;

// An entry's position is its column number: cellText and data index this list directly, so its
// order has to match the column constants used in value and setValue.
const ui::Columns &OrderLinesModel::columns()
{
    using ui::Cell;
    static const ui::Columns list = {
        {"", 250},
        {"Articoli", 1050, Cell::Number},
        {"Colli", 600, Cell::Number},
        {"CodiceEan", 1500},
        {"Descrizione", 4500},
        {"UM", 400},
        {"Imb", 400, Cell::Number},
        {"Prezzo_C", 1000, Cell::Number},
        {"Iva", 400, Cell::Number},
        {"Totale", 1300, Cell::Amount, "#,###,##0.000"},
        {"Pezzi", 0, Cell::Number},
        {"anno", 0, Cell::Number},
        {"numero", 0, Cell::Number},
        {"bns", 0, Cell::Number},
        {"Gruppo_Merc", 2500},
        {"note", -1},
        {"tipoff", -1},
        {"tipart", -1},
        {"codgru", -1, Cell::Number},
        {"des50", -1},
        {"dessot", -1},
    };
    return list;
}

void OrderLinesModel::setRows(std::vector<LineRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // The marks are row and column pairs and would point at unrelated lines once the rows are
    // exchanged.
    m_changed.clear();
    m_laidOut = false;
    endResetModel();
}

void OrderLinesModel::vedo()
{
    // The layout formats every total, also one just typed over.
    m_changed.clear();
    // data gives colours and bold only once this is set, so the signal below covers the whole
    // grid, not just the totals.
    m_laidOut = true;
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

void OrderLinesModel::setCellValue(int row, int column, const QVariant &value)
{
    if (row < 0 || row >= rowCount())
        return;
    setValue(m_rows[size_t(row)], column, value);
    m_changed.insert({row, column});
    emit dataChanged(index(row, column), index(row, column));
}

void OrderLinesModel::removeLine(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    // Marks below the removed line move up with their rows. With row 2 removed, a mark on row 4
    // becomes row 3, one on row 2 goes and one on row 1 stays.
    QSet<QPair<int, int>> moved;
    for (const auto &cell : std::as_const(m_changed)) {
        if (cell.first != row)
            moved.insert({cell.first > row ? cell.first - 1 : cell.first, cell.second});
    }
    m_changed = moved;
    endRemoveRows();
}

void OrderLinesModel::replaceFrom(qint32 bns, std::vector<LineRow> rows)
{
    const auto first =
        std::find_if(m_rows.begin(), m_rows.end(), [bns](const LineRow &r) { return r.bns >= bns; });
    const int from = int(first - m_rows.begin());
    if (from < rowCount()) {
        beginRemoveRows({}, from, rowCount() - 1);
        m_rows.erase(first, m_rows.end());
        m_changed.removeIf([from](const QPair<int, int> &cell) { return cell.first >= from; });
        endRemoveRows();
    }
    if (rows.empty())
        return;
    // The range is announced before the rows are appended, so rowCount is still the number kept: 2
    // kept and 3 new give rows 2 to 4.
    beginInsertRows({}, rowCount(), rowCount() + int(rows.size()) - 1);
    std::move(rows.begin(), rows.end(), std::back_inserter(m_rows));
    endInsertRows();
}

qint32 OrderLinesModel::bns(int row) const
{
    // Zero stands for no such line.
    return row >= 0 && row < rowCount() ? m_rows[size_t(row)].bns : 0;
}

QVariant OrderLinesModel::value(const LineRow &r, int column)
{
    switch (column) {
    case Articoli:
        return r.articoli;
    case Colli:
        return r.colli;
    case CodiceEan:
        return r.codiceEan;
    case Descrizione:
        return r.descrizione;
    case UM:
        return r.um;
    case Imb:
        return r.imb;
    case Prezzo_C:
        return r.prezzo;
    case Iva:
        return r.iva;
    case Totale:
        return r.totale;
    case Pezzi:
        return r.pezzi;
    case Anno:
        return r.anno;
    case Numero:
        return r.numero;
    case Bns:
        return r.bns;
    case Gruppo_Merc:
        return r.gruppoMerc;
    case Note:
        return r.note;
    case Tipoff:
        return r.tipoff;
    case Tipart:
        return r.tipart;
    case Codgru:
        return r.codgru;
    case Des50:
        return r.des50;
    case Dessot:
        return r.dessot;
    default:
        return {};
    }
}

// A further column edited in place needs its own case here.
void OrderLinesModel::setValue(LineRow &r, int column, const QVariant &v)
{
    switch (column) {
    case Colli:
        r.colli = v;
        break;
    case UM:
        r.um = v.toString();
        break;
    case Pezzi:
        r.pezzi = v;
        break;
    case Totale:
        r.totale = v;
        break;
    default:
        // The editor changes only quantity, pieces, unit and total in place.
        Q_ASSERT_X(false, "OrderLinesModel::setValue", "column not changed in place");
        break;
    }
}

QString OrderLinesModel::cellText(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount)
        return {};
    // A copy, so that the switch to plain number below affects this one cell and not the shared
    // column list.
    ui::GridColumn shown = columns()[size_t(column)];
    // Totals show as read until the layout, and a total changed since the layout until the next.
    if (shown.cell == ui::Cell::Amount && (!m_laidOut || m_changed.contains({row, column})))
        shown.cell = ui::Cell::Number;
    return ui::displayText(value(m_rows[size_t(row)], column), shown);
}

int OrderLinesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int OrderLinesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant OrderLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), c);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(ui::alignment(columns()[size_t(c)]));
    case Qt::ForegroundRole:
    case Qt::FontRole: {
        const QString tipoff = m_rows[size_t(index.row())].tipoff;
        // An "L" line gets blu on Articoli, Descrizione and Totale, but bold on the last two
        // alone.
        if (!m_laidOut || (tipoff != QLatin1String("L") && tipoff != QLatin1String("V")))
            return {};
        if (role == Qt::ForegroundRole && (c == Articoli || c == Descrizione || c == Totale))
            return tipoff == QLatin1String("L") ? blu : verde;
        if (role == Qt::FontRole && (c == Descrizione || c == Totale)) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    }
    default:
        return {};
    }
}

QVariant OrderLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal)
        return ui::columnHeader(columns(), section, orientation, role);
    return QAbstractTableModel::headerData(section, orientation, role);
}
