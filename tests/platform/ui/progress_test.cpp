#include "platform/ui/progress.h"

#include <gtest/gtest.h>
#include <QProgressBar>

TEST(Progress, ShowsThePercentageDoneWithoutPassingTheEnd)
{
    QProgressBar bar;
    bar.setValue(50);
    Progress progress(&bar, 3);
    EXPECT_EQ(bar.value(), 0);
    progress.advance();
    EXPECT_EQ(bar.value(), 33);
    progress.advance(5);
    EXPECT_EQ(progress.done(), 6);
    EXPECT_EQ(bar.value(), 100);

    Progress empty(&bar, 0);
    empty.advance(10);
    EXPECT_EQ(bar.value(), 0);
    empty.finish();
    EXPECT_EQ(bar.value(), 100);

    // A large run does not overflow the percentage.
    Progress large(&bar, 2'000'000'000);
    large.advance(1'999'999'999);
    EXPECT_EQ(large.percent(), 99);
}
