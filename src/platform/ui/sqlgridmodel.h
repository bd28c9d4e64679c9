#pragma once

#include "platform/ui/gridview.h"

#include <QColor>
#include <QHash>
#include <QPoint>
#include <QSqlQueryModel>
#include <QVariantList>

class Database;

namespace ui {

// How a cell stands out from the rest: an invalid colour keeps the grid's own.
struct CellStyle
{
    QColor foreground;
    QColor background;
    bool bold = false;
};

// A read-only grid over an SQL query with bound parameters, fetched as the view scrolls (lists of
// 100,000 rows stay quick). Its columns are declared once (title, width, how cells show). A cell
// the window has changed shows its new value without a new query, so rows keep their place while
// the user marks or types.
class SqlGridModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    explicit SqlGridModel(Columns columns = {}, QObject *parent = nullptr);

    // Runs the query on the database's connection; false (with the reason) on failure.
    bool run(Database &db, const QString &sql, const QVariantList &params = {}, QString *error = nullptr);

    // Gives a cell a new value in place of the queried one until the next run.
    void setCellValue(int row, int column, const QVariant &value);

    // The cell as the grid shows it.
    QString text(int row, int column) const;
    // The value behind a cell.
    QVariant value(int row, int column) const;
    // The same by the field's name in the query (its AS name), so that a column added to the query
    // shifts nothing a window reads; nothing for a name the query lacks.
    QVariant value(int row, const QString &field) const;

    // Loads every remaining row (for loops over the whole result).
    void fetchAll();

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The view asks for every role of a cell at once: its style is worked out once for them.
    void multiData(const QModelIndex &index, QModelRoleDataSpan roleDataSpan) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    // The colours and weight of a cell; plain unless a window's grid says otherwise.
    virtual CellStyle cellStyle(int row, int column) const;

private:
    static QVariant styleData(const CellStyle &style, int role);

    Columns m_columns;
    QHash<QPoint, QVariant> m_cells;
};

} // namespace ui
