#pragma once

#include "platform/ui/gridview.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QPoint>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantList>
#include <vector>

class Database;
class QSqlQuery;

namespace ui {

// How a cell stands out from the rest: an invalid colour keeps the grid's own.
struct CellStyle
{
    QColor foreground;
    QColor background;
    bool bold = false;
};

// A read-only grid over an SQL query with bound parameters, read a page at a time as the view
// scrolls (lists of 100,000 rows stay quick). Each page is read whole and its statement reset: the
// grid holds no read of the database open while it stands, so that the connection never stays on
// what the database was before another program's write (its own next write would be refused as
// busy). Its columns are declared once (title, width, how cells show). A cell the window has
// changed shows its new value without a new query, so rows keep their place while the user marks
// or types; a row a write of the window moved from one page to another is read on once.
class SqlGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit SqlGridModel(Columns columns = {}, QObject *parent = nullptr);

    // Runs the query on the database's connection and reads its first page; false (with the
    // reason) on failure.
    bool run(Database &db, const QString &sql, const QVariantList &params = {}, QString *error = nullptr);
    // The rows of a query already run, read whole at once, and the query ended (a short list).
    // Throws DbError, naming the failure, when the query failed.
    void setQuery(QSqlQuery query);
    // No rows and no query.
    void clear();

    // Gives a cell a new value in place of the queried one until the next run.
    void setCellValue(int row, int column, const QVariant &value);

    // The cell as the grid shows it.
    QString text(int row, int column) const;
    // The value behind a cell.
    QVariant value(int row, int column) const;
    // The same by the field's name in the query (its AS name), so that a column added to the query
    // shifts nothing a window reads; nothing for a name the query lacks.
    QVariant value(int row, const QString &field) const;
    // A row's fields by their names, as the query gave them.
    QSqlRecord record(int row) const;

    // Loads every remaining row (for loops over the whole result).
    void fetchAll();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The view asks for every role of a cell at once: its style is worked out once for them.
    void multiData(const QModelIndex &index, QModelRoleDataSpan roleDataSpan) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    // The colours and weight of a cell; plain unless a window's grid says otherwise.
    virtual CellStyle cellStyle(int row, int column) const;
    // The value as the query gave it, whatever the window put in its place.
    QVariant queried(int row, int column) const;

private:
    static QVariant styleData(const CellStyle &style, int role);
    // No rows, no changed cell; rows to read from `db`, none when it is null.
    void empty(Database *db);
    // Reads the next page and ends its statement; false, with the reason, when the database
    // could not be read (nothing more is read then).
    bool readPage(QString *error = nullptr);

    Columns m_columns;
    QHash<QPoint, QVariant> m_cells;
    Database *m_db = nullptr;
    QString m_pageSql; // the query, one page of it
    QVariantList m_params;
    QStringList m_names;
    std::vector<QVariantList> m_rows;
    bool m_atEnd = true;
};

} // namespace ui
