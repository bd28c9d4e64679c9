#pragma once

#include <QHash>
#include <QPoint>
#include <QSet>
#include <QSqlQueryModel>
#include <QVariantList>

class Database;

// A read-only grid over an SQL query with bound parameters, fetched as the view scrolls (lists of
// 100,000 rows stay quick). Cells the window has changed show their new text without a new query,
// so rows keep their place while the user marks or types.
class SqlGridModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    explicit SqlGridModel(QObject *parent = nullptr);

    // Runs the query on the database's connection; false (with the reason) on failure.
    bool run(Database &db, const QString &sql, const QVariantList &params = {}, QString *error = nullptr);

    // Shows text in a cell in place of the queried value until the next run.
    void setCellText(int row, int column, const QString &text);

    // Columns that hold stored dates, shown as dd/mm/yyyy.
    void setDateColumns(const QSet<int> &columns) { m_dateColumns = columns; }

    // The cell as the grid shows it.
    QString text(int row, int column) const;

    // Loads every remaining row (for loops over the whole result).
    void fetchAll();

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QHash<QPoint, QString> m_cells;
    QSet<int> m_dateColumns;
};
