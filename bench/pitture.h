#pragma once

// What the screen showed while a window benchmark ran: the times of the paints of any window, and
// of a progress bar with its value.

#include <algorithm>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QProgressBar>
#include <utility>
#include <vector>

namespace benchsupport {

// The paints of any window, and the values of the progress bar that painted.
class Pitture : public QObject
{
public:
    Pitture() { m_orologio.start(); }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            const qint64 ora = m_orologio.elapsed();
            m_pitture.push_back(ora);
            if (auto *bar = qobject_cast<QProgressBar *>(o)) {
                // A bar without a measure moves by itself at every paint.
                const bool daSola = bar->minimum() == 0 && bar->maximum() == 0;
                if (daSola || m_barra.empty() || m_barra.back().second != bar->value())
                    m_barra.emplace_back(ora, bar->value());
                m_ultimaBarra = ora;
            }
        }
        return false;
    }

    qint64 adesso() const { return m_orologio.elapsed(); }
    // Before the first paint.
    qint64 buio() const { return m_pitture.empty() ? adesso() : m_pitture.front(); }
    // The longest time without a paint, from the start to `fine`.
    qint64 senzaPittura(qint64 fine) const
    {
        qint64 massimo = 0;
        qint64 prima = 0;
        for (qint64 t : m_pitture) {
            massimo = std::max(massimo, t - prima);
            prima = t;
        }
        return std::max(massimo, fine - prima);
    }
    // The longest the bar kept one value while it showed.
    qint64 barraFerma() const
    {
        qint64 massimo = 0;
        for (size_t i = 1; i < m_barra.size(); ++i)
            massimo = std::max(massimo, m_barra[i].first - m_barra[i - 1].first);
        if (!m_barra.empty())
            massimo = std::max(massimo, m_ultimaBarra - m_barra.back().first);
        return massimo;
    }
    size_t valoriBarra() const { return m_barra.size(); }

private:
    QElapsedTimer m_orologio;
    std::vector<qint64> m_pitture;
    std::vector<std::pair<qint64, int>> m_barra;
    qint64 m_ultimaBarra = 0;
};

} // namespace benchsupport
