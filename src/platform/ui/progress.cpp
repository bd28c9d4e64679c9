#include "platform/ui/progress.h"

#include <QProgressBar>
#include <QtGlobal>

Progress::Progress(QProgressBar *bar, int total) : m_bar(bar), m_total(qMax(0, total))
{
    if (m_bar) {
        m_bar->setRange(0, 100);
        m_bar->setValue(0);
    }
    show();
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
    show();
}

void Progress::finish()
{
    m_done = m_total;
    if (m_bar) {
        m_bar->setValue(100);
        m_bar->repaint();
    }
    m_shown = 100;
}

void Progress::show()
{
    const int p = percent();
    if (p == m_shown || !m_bar)
        return;
    m_shown = p;
    m_bar->setValue(p);
    m_bar->repaint();
}
