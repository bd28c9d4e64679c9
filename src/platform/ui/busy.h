#pragma once

#include <QObject>

class QProgressBar;

// A long job on the window thread: while it runs the windows take no user input. Clicks and keys
// the window system queued during the job are dropped when it ends, instead of running one after
// the other once the job has returned. Each step of the job's progress bar (ui::showProgress)
// serves the events meanwhile: the windows paint, and the clicks and keys are dropped at once.
class BusyScope : public QObject
{
public:
    BusyScope();
    ~BusyScope() override;
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

    // Whether a long job runs on the window thread: its progress then serves the events that wait
    // (painting, the window system's), the user's input going nowhere.
    static bool running();
    // The bar the running job moves (ui::showProgress), null when it has none or it is gone: what
    // the job does out of its own steps (a transfer) keeps it moving.
    static QProgressBar *bar();
    static void follow(QProgressBar *bar);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
