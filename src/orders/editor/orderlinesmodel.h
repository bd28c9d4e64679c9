#pragma once

#include "orders/editor/ordermodel.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <vector>

// The lines of the editor's grid. Column 0 is the grid's fixed column; columns 1 to 20 are the
// columns of the line query. Until the layout has run (vedo) totals show as read and offer
// lines are not coloured, as after a plain re-read of the grid.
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

    void setRows(std::vector<orders::LineRow> rows);
    const std::vector<orders::LineRow> &rows() const { return m_rows; }
    // The layout: totals formatted, offer lines coloured.
    void vedo();
    bool isLaidOut() const { return m_laidOut; }
    // Shows a text in a cell until the next re-read.
    void setCellText(int row, int column, const QString &text);
    void removeLine(int row);
    qint32 bns(int row) const;
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString storedText(const orders::LineRow &row, int column) const;

    std::vector<orders::LineRow> m_rows;
    QHash<QPair<int, int>, QString> m_texts;
    bool m_laidOut = false;
};
