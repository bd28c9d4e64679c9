#pragma once

#include <QObject>

// A long job on the window thread: while it runs the windows take no user input. Clicks and keys
// the window system queued during the job are dropped when it ends, instead of running one after
// the other once the job has returned.
class BusyScope : public QObject
{
public:
    BusyScope();
    ~BusyScope() override;
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
