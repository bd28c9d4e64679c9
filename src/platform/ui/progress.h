#pragma once

class QProgressBar;

// Drives a progress bar through a long run on the window thread: it repaints the bar only when
// the shown percentage changes, so a run of many lines is not slowed by painting.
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
    void show();

    QProgressBar *m_bar;
    int m_total;
    int m_done = 0;
    int m_shown = -1;
};
