#include "platform/ui/gridview.h"

#include <gtest/gtest.h>
#include <QHeaderView>
#include <QStandardItemModel>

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
