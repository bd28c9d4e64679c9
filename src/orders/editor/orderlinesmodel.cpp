#include "orders/editor/orderlinesmodel.h"

#include "platform/vb/format.h"

#include <QFont>

using orders::LineRow;

namespace {
const char *const nomi[] = {"",       "Articoli", "Colli",       "CodiceEan", "Descrizione", "UM",
                            "Imb",    "Prezzo_C", "Iva",         "Totale",    "Pezzi",       "anno",
                            "numero", "bns",      "Gruppo_Merc", "note",      "tipoff",      "tipart",
                            "codgru", "des50",    "dessot"};
static_assert(std::size(nomi) == OrderLinesModel::ColumnCount);
} // namespace

void OrderLinesModel::setRows(std::vector<LineRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_texts.clear();
    m_laidOut = false;
    endResetModel();
}

void OrderLinesModel::vedo()
{
    // The layout formats the totals as the cells show them, also a total just typed over.
    for (auto it = m_texts.begin(); it != m_texts.end(); ++it) {
        if (it.key().second != Totale)
            continue;
        bool ok = false;
        const double value = QString(it.value()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok)
            it.value() = vb::format(value, QStringLiteral("#,###,##0.000"));
    }
    m_laidOut = true;
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

void OrderLinesModel::setCellText(int row, int column, const QString &text)
{
    if (row < 0 || row >= rowCount())
        return;
    m_texts.insert({row, column}, text);
    emit dataChanged(index(row, column), index(row, column));
}

void OrderLinesModel::removeLine(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    QHash<QPair<int, int>, QString> moved;
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        if (it.key().first != row)
            moved.insert({it.key().first > row ? it.key().first - 1 : it.key().first, it.key().second},
                         it.value());
    }
    m_texts = moved;
    endRemoveRows();
}

qint32 OrderLinesModel::bns(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[size_t(row)].bns : 0;
}

QString OrderLinesModel::storedText(const LineRow &r, int column) const
{
    switch (column) {
    case Articoli:
        return orders::testoCampo(r.articoli);
    case Colli:
        return orders::testoCampo(r.colli);
    case CodiceEan:
        return r.codiceEan;
    case Descrizione:
        return r.descrizione;
    case UM:
        return r.um;
    case Imb:
        return orders::testoCampo(r.imb);
    case Prezzo_C:
        return orders::testoCampo(r.prezzo);
    case Iva:
        return orders::testoCampo(r.iva);
    case Totale:
        if (m_laidOut)
            return r.totale.isNull() ? QString()
                                     : vb::format(r.totale.toDouble(), QStringLiteral("#,###,##0.000"));
        return orders::testoCampo(r.totale);
    case Pezzi:
        return orders::testoCampo(r.pezzi);
    case Anno:
        return QString::number(r.anno);
    case Numero:
        return QString::number(r.numero);
    case Bns:
        return QString::number(r.bns);
    case Gruppo_Merc:
        return r.gruppoMerc;
    case Note:
        return r.note;
    case Tipoff:
        return r.tipoff;
    case Tipart:
        return r.tipart;
    case Codgru:
        return orders::testoCampo(r.codgru);
    case Des50:
        return r.des50;
    case Dessot:
        return r.dessot;
    default:
        return {};
    }
}

QString OrderLinesModel::cellText(int row, int column) const
{
    if (row < 0 || row >= rowCount())
        return {};
    const auto it = m_texts.constFind({row, column});
    return it != m_texts.cend() ? *it : storedText(m_rows[size_t(row)], column);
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
    case Qt::ForegroundRole:
    case Qt::FontRole: {
        const QString tipoff = m_rows[size_t(index.row())].tipoff;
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
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromLatin1(nomi[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}
