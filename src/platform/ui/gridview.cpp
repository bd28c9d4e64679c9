#include "platform/ui/gridview.h"

#include "platform/ui/form.h"
#include "platform/vb/dates.h"
#include "platform/vb/format.h"

#include <algorithm>
#include <functional>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyleOptionHeader>
#include <QTimerEvent>
#include <utility>

namespace ui {

namespace {

// Ties `changed` to the model's signals, dropping the ties to the model watched before.
template <typename... Signals>
void watch(QList<QMetaObject::Connection> &watched, const QAbstractItemModel *model, QObject *receiver,
           const std::function<void()> &changed, Signals... changes)
{
    for (const QMetaObject::Connection &c : std::as_const(watched))
        QObject::disconnect(c);
    watched.clear();
    if (model)
        watched = {QObject::connect(model, changes, receiver, changed)...};
}

// The fixed first column: a band of header cells without text, whatever the model numbers its
// rows with.
class FixedColumn : public SteadyView<QHeaderView>
{
public:
    explicit FixedColumn(QWidget *parent) : SteadyView(Qt::Vertical, parent)
    {
        // As the view's own row header: a click selects the row.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        if (!rect.isValid())
            return;
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = logicalIndex;
        option.text.clear();
        style()->drawControl(QStyle::CE_Header, &option, painter, this);
    }
};

// The column titles. Their height follows the titles, not the rows: a refill of the rows keeps
// it instead of measuring every title again.
class ColumnTitles : public SteadyView<QHeaderView>
{
public:
    explicit ColumnTitles(QWidget *parent) : SteadyView(Qt::Horizontal, parent)
    {
        // As the view's own column header.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

    // Measured again only when the titles, the columns shown, the font or the style change: the
    // view asks at every layout, and measuring walks every title.
    QSize sizeHint() const override
    {
        QList<bool> hidden(count());
        for (int i = 0; i < count(); ++i)
            hidden[i] = isSectionHidden(i);
        if (!m_hint.isValid() || hidden != m_hidden) {
            m_hidden = hidden;
            m_hint = QHeaderView::sizeHint();
        }
        return m_hint;
    }

    void setModel(QAbstractItemModel *model) override
    {
        m_hint = QSize();
        QHeaderView::setModel(model);
        using M = QAbstractItemModel;
        watch(
            m_watched, model, this, [this] { m_hint = QSize(); }, &M::headerDataChanged, &M::modelReset,
            &M::layoutChanged, &M::columnsInserted, &M::columnsRemoved, &M::columnsMoved);
    }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            m_hint = QSize();
        QHeaderView::changeEvent(event);
    }

private:
    mutable QList<bool> m_hidden;
    mutable QSize m_hint;
    QList<QMetaObject::Connection> m_watched;
};

} // namespace

QString displayText(const QVariant &value, const GridColumn &column)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (column.cell) {
    case Cell::Text:
        break;
    case Cell::Number:
        if (vb::holdsNumber(value))
            return vb::numberText(value.toDouble());
        break;
    case Cell::Amount:
        if (vb::holdsNumber(value))
            return vb::format(value.toDouble(), QString::fromLatin1(column.mask ? column.mask : ""));
        break;
    case Cell::Date: {
        const auto date = vb::fromDbText(value.toString());
        if (!date)
            break;
        // A date at midnight shows without its time, as the grid of a date field does.
        return date->time() == QTime(0, 0) ? date->toString(QStringLiteral("dd/MM/yyyy"))
                                           : date->toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    }
    return value.toString();
}

Qt::Alignment alignment(const GridColumn &column)
{
    return column.cell == Cell::Number || column.cell == Cell::Amount ? Qt::AlignRight | Qt::AlignVCenter
                                                                      : Qt::AlignLeft | Qt::AlignVCenter;
}

QVariant columnHeader(const Columns &columns, int section, Qt::Orientation orientation, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(columns.size()))
        return {};
    const GridColumn &c = columns[size_t(section)];
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromUtf8(c.title);
    case WidthRole:
        return c.width;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignment(c));
    default:
        return {};
    }
}

GridView::GridView(QWidget *parent) : SteadyView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // One text line per row: long texts are cut, not wrapped.
    setWordWrap(false);
    setHorizontalHeader(new ColumnTitles(this));
    setVerticalHeader(new FixedColumn(this));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    setRowTwips(0);
}

void GridView::setFixedColumnTwips(int twips)
{
    verticalHeader()->setVisible(twips > 0);
    if (twips > 0)
        verticalHeader()->setFixedWidth(Form::twips(twips));
}

void GridView::setRowTwips(int twips)
{
    verticalHeader()->setDefaultSectionSize(twips > 0 ? Form::twips(twips) : fontMetrics().height() + 4);
}

void GridView::layColumns()
{
    if (!model())
        return;
    for (int c = 0; c < model()->columnCount(); ++c) {
        const QVariant width = model()->headerData(c, Qt::Horizontal, WidthRole);
        if (!width.isValid())
            continue;
        const int twips = width.toInt();
        setColumnHidden(c, twips == 0);
        if (twips > 0)
            setColumnWidth(c, Form::twips(twips));
    }
}

void GridView::setModel(QAbstractItemModel *model)
{
    m_layoutAll = true;
    SteadyView::setModel(model);
    using M = QAbstractItemModel;
    watch(
        m_watched, model, this, [this] { m_layoutAll = true; }, &M::layoutChanged, &M::rowsRemoved,
        &M::rowsMoved, &M::columnsInserted, &M::columnsRemoved, &M::columnsMoved);
}

void GridView::setRootIndex(const QModelIndex &index)
{
    m_layoutAll = true;
    SteadyView::setRootIndex(index);
}

void GridView::reset()
{
    m_layoutAll = true;
    SteadyView::reset();
}

void GridView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    SteadyView::rowsInserted(parent, start, end);
    if (parent.isValid() || !model() || end != model()->rowCount() - 1) {
        m_layoutAll = true;
        return;
    }
    m_appended = true;
    if (m_layoutAll)
        return;
    // Below the row before them, which stays where it was, on what was empty and stays so under
    // them; new rows take the default height (a header that sizes rows itself repaints them).
    const int top = start == 0 ? 0 : rowViewportPosition(start - 1) + rowHeight(start - 1);
    const int height = (end - start + 1) * verticalHeader()->defaultSectionSize();
    if (top < 0)
        viewport()->update();
    else if (top < viewport()->height())
        viewport()->update(QRect(0, top, viewport()->width(), std::min(height, viewport()->height() - top)));
}

bool GridView::event(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::LayoutDirectionChange)
        m_layoutAll = true;
    return SteadyView::event(event);
}

void GridView::timerEvent(QTimerEvent *event)
{
    // Qt's timers of the view: the layout it runs from one has stopped it.
    const QScopedValueRollback<bool> delayed(m_delayedLayout, true);
    SteadyView::timerEvent(event);
}

void GridView::doItemsLayout()
{
    const bool appended = std::exchange(m_appended, false);
    const bool all = std::exchange(m_layoutAll, false);
    // Called directly, the layout also stops Qt's pending one, which only Qt's own does.
    if (all || !appended || !m_delayedLayout)
        SteadyView::doItemsLayout();
    else
        updateGeometries();
}

} // namespace ui
