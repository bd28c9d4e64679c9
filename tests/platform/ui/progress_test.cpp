#include "platform/ui/progress.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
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

// A run of many records paints the bar about once a percent (or once a tenth of a second), not at
// every record, and still ends on the last value.
TEST(Progress, ABarIsPaintedOncePerPercentNotPerRecord)
{
    QProgressBar bar;
    bar.setRange(0, 20100);
    int dipinti = 0;
    QObject::connect(&bar, &QProgressBar::valueChanged, [&] { ++dipinti; });
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= 20000; ++i)
        ui::showProgress(&bar, i);
    EXPECT_LE(dipinti, 100 + clock.elapsed() / 100 + 1);
    EXPECT_GE(bar.value(), 20000 - 201);
    ui::showProgress(&bar, 30000); // held to the range
    EXPECT_EQ(bar.value(), 20100);
    ui::showProgress(&bar, 0); // back to the start (a pass that wraps)
    EXPECT_EQ(bar.value(), 0);
}
