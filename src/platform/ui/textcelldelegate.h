#pragma once

#include <QStyledItemDelegate>

// A delegate for grids of one-line text cells that paints them as Qt's default delegate does, with
// the text laid out once: the default lays each cell's text out to measure it, again to elide it,
// and again to draw it. The style still draws the panel, the selection and the focus frame.
// A cell with an icon, a check box, wrapped or multi-line text, a right-to-left layout, or a style
// that may draw items its own way is painted by the default delegate.
namespace ui {

class TextCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

} // namespace ui
