#pragma once

#include <QPointer>
#include <QProgressBar>

namespace ui {

// The one way a long run moves a progress bar: the value (held to the bar's range) is put on the
// bar and painted only when the bar would show it a whole percent of its range away, or when a
// tenth of a second passed since the bar was last painted. Otherwise the call costs next to
// nothing, so a run of many records is not slowed by painting. In a long job (BusyScope) each
// step painted also serves the events that wait, and so does a call with the same value once a
// tenth of a second has passed: the windows keep painting.
void showProgress(QProgressBar *bar, int value);

// A step of a long job (BusyScope) whose window has no bar: once a tenth of a second has passed
// since the last time, it serves the events that wait, so that the windows keep painting.
void keepPainting();

// While it lives, the bar of the running job (BusyScope::bar) shows work without a measure, which
// the style keeps moving by itself: the job waits meanwhile on something else (a transfer) while
// the window thread goes on. The bar's range and value come back after.
class JobGoingOn
{
public:
    JobGoingOn();
    ~JobGoingOn();
    JobGoingOn(const JobGoingOn &) = delete;
    JobGoingOn &operator=(const JobGoingOn &) = delete;

private:
    QPointer<QProgressBar> m_bar;
    int m_minimum = 0;
    int m_maximum = 0;
    int m_value = 0;
};

} // namespace ui

// Drives a progress bar through a run of a known number of steps, in percent.
class Progress
{
public:
    // total: the number of steps (lines, records); 0 or less shows an empty bar.
    Progress(QProgressBar *bar, int total);

    void advance(int steps = 1);
    // Shows the bar full.
    void finish();
    int done() const { return m_done; }
    int percent() const;

private:
    QProgressBar *m_bar;
    int m_total;
    int m_done = 0;
};
