#pragma once

#include <QEvent>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QPalette>
#include <QTableView>
#include <QVariant>
#include <vector>

// The program's grids: a view over a model whose columns are declared once (title, width in
// twips, how cells show), a fixed first column, rows of a height in twips.
namespace ui {

// How a column shows its values; the one display formatter below applies it.
enum class Cell
{
    Text,   // as stored
    Number, // a number as the general format shows it, right-aligned
    Amount, // a number through the column's mask, right-aligned
    Date,   // a stored date as dd/mm/yyyy (with its time when it has one)
};

struct GridColumn
{
    const char *title;
    int width; // twips; 0: hidden; -1: the default width
    Cell cell = Cell::Text;
    const char *mask = nullptr; // the format mask of an Amount column
};

using Columns = std::vector<GridColumn>;

// The one display formatter of grid cells.
QString displayText(const QVariant &value, const GridColumn &column);
// Amounts and numbers are right-aligned, texts left-aligned.
Qt::Alignment alignment(const GridColumn &column);

// The header role under which a model gives a column's width in twips.
constexpr int WidthRole = Qt::UserRole + 100;

// Answers headerData for declared columns: the title, the width and the alignment.
QVariant columnHeader(const Columns &columns, int section, Qt::Orientation orientation, int role);

// An item view painted again only where a change of focus shows: Qt paints every item view of a
// window whole when the window gains or loses the focus, and a view whole when it does, while
// only the colours of the two window states (when they differ) and the current row show them.
// A window opened or clicked paints its grids and trees once.
template <class View> class SteadyView : public View
{
public:
    using View::View;

protected:
    bool viewportEvent(QEvent *event) override
    {
        const bool activation =
            event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate;
        if (activation && this->palette().isEqual(QPalette::Active, QPalette::Inactive))
            return QAbstractScrollArea::viewportEvent(event);
        return View::viewportEvent(event);
    }

    void focusInEvent(QFocusEvent *event) override
    {
        QAbstractScrollArea::focusInEvent(event);
        // As Qt does: the keyboard's focus lands on the first item, which is not scrolled to.
        QItemSelectionModel *selection = this->selectionModel();
        if (selection && !this->currentIndex().isValid() && event->reason() != Qt::MouseFocusReason) {
            const bool scroll = this->hasAutoScroll();
            this->setAutoScroll(false);
            const QModelIndex first = this->moveCursor(QAbstractItemView::MoveNext, Qt::NoModifier);
            if (first.isValid() && first.flags().testFlag(Qt::ItemIsEnabled))
                selection->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
            this->setAutoScroll(scroll);
        }
        this->setAttribute(Qt::WA_InputMethodEnabled,
                           this->currentIndex().flags().testFlag(Qt::ItemIsEditable));
        paintCurrentRow();
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        QAbstractScrollArea::focusOutEvent(event);
        paintCurrentRow();
    }

private:
    void paintCurrentRow()
    {
        const QRect current = this->visualRect(this->currentIndex());
        if (current.isValid())
            this->viewport()->update(QRect(0, current.top(), this->viewport()->width(), current.height()));
    }
};

class GridView : public SteadyView<QTableView>
{
    Q_OBJECT
public:
    explicit GridView(QWidget *parent = nullptr);

    // The fixed first column: the row header, so many twips wide (0: none).
    void setFixedColumnTwips(int twips);
    // Every row this many twips high (0: one text line).
    void setRowTwips(int twips);
    // Widths of the model's columns from its WidthRole: 0 hides a column, -1 keeps the default.
    void layColumns();

    void setModel(QAbstractItemModel *model) override;
    void setRootIndex(const QModelIndex &index) override;
    void reset() override;
    void doItemsLayout() override;

protected:
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void timerEvent(QTimerEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Rows appended at the end change nothing above them: they are painted with the window's
    // next paint, while Qt would lay the view out again from a timer and paint it whole once
    // more. Any other change of the rows, the columns, the font or the style lays it out whole.
    bool m_appended = false;
    bool m_layoutAll = false;
    bool m_delayedLayout = false; // the layout runs from Qt's timer
    QList<QMetaObject::Connection> m_watched;
};

} // namespace ui
