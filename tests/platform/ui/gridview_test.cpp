#include "platform/ui/gridview.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QStandardItemModel>
#include <QTest>

// The titles' height is measured once for a set of titles: a refill of the rows keeps it, and
// titles of another height are measured again.
TEST(GridView, TheTitlesHeightFollowsTheTitlesNotTheRows)
{
    QStandardItemModel model(3, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Codice"), QStringLiteral("Descrizione")});
    ui::GridView grid;
    grid.setModel(&model);
    QHeaderView *titles = grid.horizontalHeader();
    const int one = titles->sizeHint().height();
    ASSERT_GT(one, 0);

    model.setRowCount(0);
    model.setRowCount(19);
    EXPECT_EQ(titles->sizeHint().height(), one);

    model.setHorizontalHeaderLabels({QStringLiteral("Codice"), QStringLiteral("Descrizione\ndell'articolo")});
    const int two = titles->sizeHint().height();
    EXPECT_GT(two, one) << "a title of two lines is measured again";
    grid.setColumnHidden(1, true);
    EXPECT_EQ(titles->sizeHint().height(), one) << "a hidden title does not count";
    grid.setColumnHidden(1, false);
    QStandardItemModel other(1, 2);
    other.setHorizontalHeaderLabels({QStringLiteral("Uno"), QStringLiteral("Due")});
    grid.setModel(&other);
    EXPECT_EQ(titles->sizeHint().height(), one) << "another model's titles are measured";
    grid.setModel(&model);

    QFont large = grid.font();
    large.setPointSizeF(large.pointSizeF() * 2);
    titles->setFont(large);
    EXPECT_GT(titles->sizeHint().height(), two) << "a larger face is measured again";
}

namespace {

// Counts the paints of the widgets it watches.
class Paints : public QObject
{
public:
    explicit Paints(std::initializer_list<QWidget *> widgets)
    {
        for (QWidget *w : widgets)
            w->installEventFilter(this);
    }
    int count = 0;
    QRegion painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++count;
            painted += static_cast<QPaintEvent *>(event)->region();
        }
        return false;
    }
};

} // namespace

// The window gaining or losing the focus paints a grid again only when its colours differ between
// the two states: a window opened or clicked does not paint its grids twice for nothing.
TEST(GridView, TheWindowsFocusPaintsAGridAgainOnlyWhenItsColoursChange)
{
    QStandardItemModel model(3, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Codice"), QStringLiteral("Descrizione")});
    for (const bool altriColori : {false, true}) {
        SCOPED_TRACE(altriColori);
        ui::GridView grid;
        grid.setModel(&model);
        grid.setFixedColumnTwips(250);
        QPalette p = grid.palette();
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto role = QPalette::ColorRole(r);
            p.setBrush(QPalette::Inactive, role, p.brush(QPalette::Active, role));
        }
        if (altriColori)
            p.setColor(QPalette::Inactive, QPalette::Highlight, Qt::gray);
        grid.setPalette(p);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        QCoreApplication::processEvents();
        Paints paints{grid.viewport(), grid.horizontalHeader()->viewport(),
                      grid.verticalHeader()->viewport()};
        for (const QEvent::Type t : {QEvent::WindowActivate, QEvent::WindowDeactivate}) {
            QEvent e(t);
            QCoreApplication::sendEvent(&grid, &e);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(paints.count > 0, altriColori);
    }
}

// The grid gaining and losing the focus paints again only the current row, which shows it; the
// keyboard's focus lands on the first cell, as Qt's own views do, and a click's on the cell
// clicked.
TEST(GridView, TheFocusPaintsOnlyTheCurrentRow)
{
    QStandardItemModel model(19, 3);
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            model.setItem(r, c, new QStandardItem(QStringLiteral("%1/%2").arg(r).arg(c)));
    QWidget window;
    auto *grid = new ui::GridView(&window);
    grid->setModel(&model);
    grid->resize(300, 400);
    auto *other = new QLineEdit(&window);
    other->move(0, 410);
    window.resize(300, 450);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    other->setFocus();
    QCoreApplication::processEvents();

    Paints paints{grid->viewport()};
    grid->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->currentIndex(), model.index(0, 0));
    const QRect first = grid->visualRect(model.index(0, 0));
    EXPECT_TRUE(paints.painted.boundingRect().contains(first));
    EXPECT_LE(paints.painted.boundingRect().height(), first.height());

    paints.painted = {};
    other->setFocus();
    QCoreApplication::processEvents();
    EXPECT_LE(paints.painted.boundingRect().height(), first.height());

    const QModelIndex cella = model.index(5, 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cella).center());
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(grid->currentIndex(), cella);
}

// Rows appended at the end are painted alone, in the window's next paint, and the grid on the
// screen shows every row as a grid painted whole does; rows inserted above the end, removed or
// read again paint the grid whole, since the rows below them move.
TEST(GridView, RowsAppendedPaintOnlyThemselvesAndTheGridShowsEveryRow)
{
    enum class Cambio
    {
        UnaInFondo,
        DueInFondo,
        InGrigliaVuota,
        InMezzo,
        Tolta,
        Riletta,
    };
    const struct
    {
        Cambio cambio;
        int righe;      // before the change
        bool soloNuove; // only the rows appended are painted
    } casi[] = {
        {Cambio::UnaInFondo, 3, true}, {Cambio::DueInFondo, 3, true}, {Cambio::InGrigliaVuota, 0, true},
        {Cambio::InMezzo, 3, false},   {Cambio::Tolta, 3, false},     {Cambio::Riletta, 3, false},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(int(caso.cambio));
        QStandardItemModel model(0, 3);
        const auto riga = [](int n) {
            QList<QStandardItem *> celle;
            for (int c = 0; c < 3; ++c)
                celle << new QStandardItem(QStringLiteral("riga %1/%2").arg(n).arg(c));
            return celle;
        };
        for (int r = 0; r < caso.righe; ++r)
            model.appendRow(riga(r));
        QWidget window;
        auto *grid = new ui::GridView(&window);
        grid->setModel(&model);
        grid->resize(300, 200);
        auto *box = new QLineEdit(&window);
        box->move(0, 210);
        window.resize(300, 250);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();

        Paints paints{grid->viewport()};
        // As a CONFERMA: a box of the window changes with the rows.
        box->setText(QStringLiteral("12,50"));
        switch (caso.cambio) {
        case Cambio::UnaInFondo:
        case Cambio::InGrigliaVuota:
            model.appendRow(riga(caso.righe));
            break;
        case Cambio::DueInFondo:
            model.appendRow(riga(caso.righe));
            model.appendRow(riga(caso.righe + 1));
            break;
        case Cambio::InMezzo:
            model.insertRow(1, riga(9));
            break;
        case Cambio::Tolta:
            model.removeRow(1);
            break;
        case Cambio::Riletta:
            model.setRowCount(0);
            for (int r = 0; r < 3; ++r)
                model.appendRow(riga(r + 5));
            break;
        }
        // Until the window is still: the grid lays its rows out from a timer.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);

        QRect nuove(0, grid->rowViewportPosition(caso.righe), grid->viewport()->width(), 0);
        for (int r = caso.righe; r < model.rowCount(); ++r)
            nuove.setHeight(nuove.height() + grid->rowHeight(r));
        if (caso.soloNuove) {
            EXPECT_EQ(paints.painted.boundingRect(), nuove);
            EXPECT_EQ(paints.count, 1) << "painted once, with the box";
        } else {
            EXPECT_EQ(paints.painted.boundingRect(), grid->viewport()->rect());
        }

        // What the window shows is what it shows painted whole.
        const QImage mostrata = window.screen()->grabWindow(window.winId()).toImage();
        const QImage intera = window.grab().toImage();
        EXPECT_EQ(mostrata.convertToFormat(intera.format()), intera);
    }
}
