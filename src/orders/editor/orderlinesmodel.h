#pragma once

#include "orders/editor/ordermodel.h"
#include "platform/ui/gridview.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QSet>
#include <vector>

// The lines of the editor's grid. Column 0 is the grid's fixed column; columns 1 to 20 are the
// columns of the line query, declared once in columns(). Until the layout has run (vedo) totals
// show as read and offer lines are not coloured, as after a plain re-read of the grid; a cell
// changed since the layout shows its new value as read until the next one.
class OrderLinesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        Fissa = 0,
        Articoli,
        Colli,
        CodiceEan,
        Descrizione,
        UM,
        Imb,
        Prezzo_C,
        Iva,
        Totale,
        Pezzi,
        Anno,
        Numero,
        Bns,
        Gruppo_Merc,
        Note,
        Tipoff,
        Tipart,
        Codgru,
        Des50,
        Dessot,
        ColumnCount
    };

    static inline const QColor blu = QColor(0, 0, 255);
    static inline const QColor verde = QColor(0, 168, 0);

    using QAbstractTableModel::QAbstractTableModel;

    // Titles, widths in twips and formats of the columns.
    static const ui::Columns &columns();

    void setRows(std::vector<orders::LineRow> rows);
    const std::vector<orders::LineRow> &rows() const { return m_rows; }
    // The layout: totals formatted, offer lines coloured.
    void vedo();
    bool isLaidOut() const { return m_laidOut; }
    // Gives a cell of a line a new value (what was typed, a new total) until the next re-read.
    void setCellValue(int row, int column, const QVariant &value);
    void removeLine(int row);
    // The lines from line `bns` on give way to `rows` (read from it on); the lines before stay
    // as they are.
    void replaceFrom(qint32 bns, std::vector<orders::LineRow> rows);
    bool hasChangedCells() const { return !m_changed.isEmpty(); }
    qint32 bns(int row) const;
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    static QVariant value(const orders::LineRow &row, int column);
    static void setValue(orders::LineRow &row, int column, const QVariant &value);

    std::vector<orders::LineRow> m_rows;
    QSet<QPair<int, int>> m_changed; // cells changed since the layout
    bool m_laidOut = false;
};
