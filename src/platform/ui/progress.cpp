#include "platform/ui/progress.h"

#include "platform/ui/busy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QProgressBar>
#include <QtGlobal>

namespace ui {

namespace {

// When the bar was last painted; a child of the bar, so it lives as long as the bar.
class ProgressClock : public QObject
{
public:
    explicit ProgressClock(QObject *parent) : QObject(parent) { clock.start(); }
    QElapsedTimer clock;
};

int percentOf(const QProgressBar *bar, int value)
{
    const qint64 span = qint64(bar->maximum()) - bar->minimum();
    return span > 0 ? int((qint64(value) - bar->minimum()) * 100 / span) : 0;
}

} // namespace

void showProgress(QProgressBar *bar, int value)
{
    if (!bar)
        return;
    BusyScope::follow(bar);
    value = qBound(bar->minimum(), value, qMax(bar->minimum(), bar->maximum()));
    auto *clock = bar->findChild<ProgressClock *>(QString(), Qt::FindDirectChildrenOnly);
    const bool moved = value != bar->value();
    // In a long job the same value still keeps the windows alive every tenth of a second.
    if (!moved && !BusyScope::running())
        return;
    const bool due = !clock || (moved && percentOf(bar, value) != percentOf(bar, bar->value())) ||
                     clock->clock.elapsed() >= 100;
    if (!due)
        return;
    if (!clock)
        clock = new ProgressClock(bar);
    if (moved) {
        // Painted once: Qt's bar would paint itself on its new value, and again below.
        const bool updates = bar->updatesEnabled();
        bar->setUpdatesEnabled(false);
        bar->setValue(value);
        bar->setUpdatesEnabled(updates);
        bar->repaint();
    }
    clock->clock.restart();
    // A long job on the window thread serves, at each step of its bar, what waits meanwhile: the
    // windows paint again, and the clicks and keys go nowhere.
    if (BusyScope::running())
        QCoreApplication::processEvents();
}

void keepPainting()
{
    static QElapsedTimer clock;
    if (!BusyScope::running() || (clock.isValid() && clock.elapsed() < 100))
        return;
    clock.start();
    QCoreApplication::processEvents();
}

JobGoingOn::JobGoingOn() : m_bar(BusyScope::bar())
{
    if (!m_bar || !m_bar->isVisible())
        return;
    m_minimum = m_bar->minimum();
    m_maximum = m_bar->maximum();
    m_value = m_bar->value();
    m_bar->setRange(0, 0);
}

JobGoingOn::~JobGoingOn()
{
    if (!m_bar || (m_minimum == 0 && m_maximum == 0))
        return;
    m_bar->setRange(m_minimum, m_maximum);
    m_bar->setValue(m_value);
}

} // namespace ui

Progress::Progress(QProgressBar *bar, int total) : m_bar(bar), m_total(qMax(0, total))
{
    if (m_bar) {
        m_bar->setRange(0, 100);
        m_bar->setValue(0);
    }
}

int Progress::percent() const
{
    if (m_total == 0)
        return 0;
    return static_cast<int>(qint64(qMin(m_done, m_total)) * 100 / m_total);
}

void Progress::advance(int steps)
{
    m_done += qMax(0, steps);
    ui::showProgress(m_bar, percent());
}

void Progress::finish()
{
    m_done = m_total;
    ui::showProgress(m_bar, 100);
}
