#include "platform/ui/sqlgridmodel.h"

#include "platform/db/database.h"

#include <optional>
#include <QFont>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace ui {

SqlGridModel::SqlGridModel(Columns columns, QObject *parent)
    : QSqlQueryModel(parent), m_columns(std::move(columns))
{}

bool SqlGridModel::run(Database &db, const QString &sql, const QVariantList &params, QString *error)
{
    QSqlQuery q(db.connection());
    bool ok = q.prepare(sql);
    if (ok) {
        for (const QVariant &p : params)
            q.addBindValue(p);
        ok = q.exec();
    }
    m_cells.clear();
    if (!ok) {
        if (error)
            *error = q.lastError().text();
        clear();
        return false;
    }
    setQuery(std::move(q));
    return true;
}

void SqlGridModel::setCellValue(int row, int column, const QVariant &value)
{
    m_cells.insert(QPoint(column, row), value);
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

QVariant SqlGridModel::value(int row, int column) const
{
    const auto cell = m_cells.constFind(QPoint(column, row));
    if (cell != m_cells.constEnd())
        return *cell;
    return QSqlQueryModel::data(index(row, column), Qt::DisplayRole);
}

QVariant SqlGridModel::value(int row, const QString &field) const
{
    const int column = record().indexOf(field);
    return column < 0 ? QVariant() : value(row, column);
}

QString SqlGridModel::text(int row, int column) const
{
    return data(index(row, column), Qt::DisplayRole).toString();
}

void SqlGridModel::fetchAll()
{
    while (canFetchMore())
        fetchMore();
}

namespace {

bool isStyleRole(int role)
{
    return role == Qt::ForegroundRole || role == Qt::BackgroundRole || role == Qt::FontRole;
}

} // namespace

QVariant SqlGridModel::styleData(const CellStyle &style, int role)
{
    const QColor &colour = role == Qt::ForegroundRole ? style.foreground : style.background;
    if (role != Qt::FontRole)
        return colour.isValid() ? QVariant(colour) : QVariant();
    if (!style.bold)
        return {};
    QFont bold;
    bold.setBold(true);
    return bold;
}

void SqlGridModel::multiData(const QModelIndex &index, QModelRoleDataSpan roleDataSpan) const
{
    std::optional<CellStyle> style;
    for (QModelRoleData &d : roleDataSpan) {
        if (!index.isValid() || !isStyleRole(d.role())) {
            d.setData(data(index, d.role()));
            continue;
        }
        if (!style)
            style = cellStyle(index.row(), index.column());
        d.setData(styleData(*style, d.role()));
    }
}

QVariant SqlGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (isStyleRole(role))
        return styleData(cellStyle(index.row(), index.column()), role);
    if (role != Qt::DisplayRole && role != Qt::TextAlignmentRole)
        return QSqlQueryModel::data(index, role);
    // Columns past the declared ones show as numbers or texts.
    static const GridColumn plain{"", -1, Cell::Number};
    const GridColumn &column =
        index.column() < int(m_columns.size()) ? m_columns[size_t(index.column())] : plain;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alignment(column));
    return displayText(value(index.row(), index.column()), column);
}

CellStyle SqlGridModel::cellStyle(int, int) const
{
    return {};
}

QVariant SqlGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section < int(m_columns.size()) &&
        (role == WidthRole || role == Qt::TextAlignmentRole))
        return columnHeader(m_columns, section, orientation, role);
    return QSqlQueryModel::headerData(section, orientation, role);
}

} // namespace ui
