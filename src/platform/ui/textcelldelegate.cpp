#include "platform/ui/textcelldelegate.h"

#include <cmath>
#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace ui {

namespace {

// The styles that draw an item as Qt's common style does: the light path copies that drawing.
bool commonItems(const QStyle *style)
{
    const QString name = style->name();
    return name.compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0;
}

bool plain(const QStyleOptionViewItem &opt)
{
    constexpr auto other = QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator |
                           QStyleOptionViewItem::HasDecoration;
    return !(opt.features & other) && !(opt.state & QStyle::State_HasFocus) &&
           opt.direction == Qt::LeftToRight && !opt.text.contains(QChar::LineSeparator);
}

// The text on one line of the given width.
QTextLine layOutLine(QTextLayout &layout, const QTextOption &option, int width)
{
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(width);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    return line;
}

} // namespace

void TextCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = option.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    if (!plain(opt) || !commonItems(style)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    painter->save();
    painter->setClipRect(opt.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    if (!opt.text.isEmpty()) {
        QPalette::ColorGroup group =
            opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter->setPen(opt.palette.color(
            group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));

        // The text's place as the common style gives it: the whole cell inside its margins, the
        // line aligned in it and centred or not in height as a block.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect box = opt.rect.adjusted(margin, 0, -margin, 0);
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::ManualWrap);
        textOption.setTextDirection(opt.direction);
        textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
        QTextLayout layout(opt.text, opt.font);
        const QTextLine line = layOutLine(layout, textOption, box.width());
        const int height = int(std::ceil(line.height()));
        const QPointF at(box.x(), QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                                      QSize(box.width(), height), box)
                                      .top());
        if (line.naturalTextWidth() <= box.width()) {
            layout.draw(painter, at);
        } else {
            // A text wider than its place is cut as the default delegate cuts it.
            QTextLayout elided(opt.fontMetrics.elidedText(opt.text, opt.textElideMode, box.width()),
                               opt.font);
            layOutLine(elided, textOption, box.width());
            elided.draw(painter, at);
        }
    }
    painter->restore();
}

} // namespace ui
