/*
 * Runs a query with bound parameters into a table model and turns displayed values into text. A
 * successful run replaces the result and drops the changed cells; a failed one leaves the model
 * empty. Display reads look among the changed cells first, then in the query's row. Changed cells
 * are keyed by position, not by record.
 */
#include "orders/lists/ord03grid.h"

#include "platform/db/database.h"
#include "platform/vb/dates.h"
#include "platform/vb/format.h"

#include <QSqlError>
#include <QSqlQuery>

SqlGridModel::SqlGridModel(QObject *parent) : QSqlQueryModel(parent) {}

bool SqlGridModel::run(Database &db, const QString &sql, const QVariantList &params, QString *error)
{
    QSqlQuery q(db.connection());
    bool ok = q.prepare(sql);
    if (ok) {
        for (const QVariant &p : params)
            q.addBindValue(p);
        ok = q.exec();
    }
    if (!ok) {
        if (error)
            *error = q.lastError().text();
        clear();
        m_cells.clear();
        return false;
    }
    // Emptied before setQuery, whose model reset makes views read again: an old text would
    // otherwise cover the new row at its position.
    m_cells.clear();
    setQuery(std::move(q));
    return true;
}

void SqlGridModel::setCellText(int row, int column, const QString &text)
{
    m_cells.insert(QPoint(column, row), text);
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

QString SqlGridModel::text(int row, int column) const
{
    return data(index(row, column), Qt::DisplayRole).toString();
}

void SqlGridModel::fetchAll()
{
    // Where the driver reports no result size, rowCount() grows in steps: 600 rows count as 255,
    // 510, then 600.
    while (canFetchMore())
        fetchMore();
}

QVariant SqlGridModel::data(const QModelIndex &index, int role) const
{
    // Other roles bypass the changed cells: Qt::EditRole still gives the queried value after
    // setCellText.
    if (role != Qt::DisplayRole || !index.isValid())
        return QSqlQueryModel::data(index, role);
    const auto cell = m_cells.constFind(QPoint(index.column(), index.row()));
    if (cell != m_cells.constEnd())
        return *cell;
    const QVariant value = QSqlQueryModel::data(index, role);
    if (value.isNull())
        return QString();
    if (m_dateColumns.contains(index.column())) {
        const auto date = vb::fromDbText(value.toString());
        if (!date)
            return value.toString();
        // A date at midnight shows without its time, as the grid of a date field does.
        return date->time() == QTime(0, 0) ? date->toString(QStringLiteral("dd/MM/yyyy"))
                                           : date->toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    if (value.typeId() == QMetaType::Double)
        return vb::numberText(value.toDouble());
    return value.toString();
}
