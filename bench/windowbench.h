#pragma once

// What the window benchmarks share: the unsent lines of the archive, a window shown and painted as
// the clerk waits for it, and the bare grid window that is their floor.

#include "bench/benchorder.h"
#include "bench/benchsupport.h"
#include "core/session.h"
#include "database/ordinisql.h"
#include "platform/db/database.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <QCoreApplication>
#include <QHeaderView>
#include <QRect>
#include <QSize>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTest>
#include <QWidget>
#include <stdexcept>
#include <vector>

namespace windowbench {

// The archive holds exactly `righe` unsent lines: the orders of year `anno`, written once in orders
// of 30,000 lines, are the unsent ones; every other line is sent.
inline void nonInviate(Session &s, int righe, qint32 anno)
{
    Database &db = s.dati;
    db.exec(QStringLiteral("UPDATE movimenti SET bflag3 = 1 WHERE ") + ordinisql::rigaDaInviare());
    const QString righeAnno = QStringLiteral("SELECT count(*) FROM movimenti WHERE bannoc = ?");
    for (int n = db.scalar(righeAnno, {anno}).toInt(); n < righe; n += 30000)
        benchorder::ordine(db, anno, std::min(30000, righe - n));
    if (righe > 0)
        db.exec(QStringLiteral("UPDATE movimenti SET bflag3 = 0 WHERE bannoc = ?"), {anno});
}

// What the clerk waits for: the events the opening posted run and the windows paint, until
// nothing is left to do.
inline void dipingi(QWidget *w)
{
    if (!QTest::qWaitForWindowExposed(w))
        throw std::runtime_error("the window did not show");
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);
}

// Closes a window that goes with its closing.
inline void chiudi(QWidget *w)
{
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A window's grid as it is laid out (its place and size, row height and column widths), so that
// the bare grid shows the same cells; with a window size, it stands in a plain window that large.
struct Forma
{
    QRect posto;
    int riga = 0;
    std::vector<int> colonne; // widths; 0: hidden
    QSize finestra;           // empty: the grid is the window
};

inline Forma formaDi(const QTableView &griglia)
{
    Forma f{griglia.geometry(), griglia.verticalHeader()->defaultSectionSize(), {}, {}};
    for (int c = 0; c < griglia.model()->columnCount(); ++c)
        f.colonne.push_back(griglia.isColumnHidden(c) ? 0 : griglia.columnWidth(c));
    return f;
}

// The bare grid over the query that `riempi` gives its model, laid out as `forma`, shown and
// painted; it goes with its closing.
[[gnu::noinline]] inline QWidget *apriGriglia(const std::function<void(QSqlQueryModel &)> &riempi,
                                              const Forma &forma)
{
    QWidget *window = forma.finestra.isEmpty() ? nullptr : new QWidget;
    auto *view = new QTableView(window);
    QWidget *shown = window ? window : view;
    shown->setAttribute(Qt::WA_DeleteOnClose);
    auto *model = new QSqlQueryModel(view);
    riempi(*model);
    view->setModel(model);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(forma.riga);
    for (int c = 0; c < int(forma.colonne.size()); ++c) {
        view->setColumnHidden(c, forma.colonne[size_t(c)] == 0);
        view->setColumnWidth(c, forma.colonne[size_t(c)]);
    }
    if (window) {
        view->setGeometry(forma.posto);
        window->resize(forma.finestra);
    } else {
        view->resize(forma.posto.size());
    }
    shown->show();
    dipingi(shown);
    return shown;
}

// Each opening of a window, then at once its floor, so that what the machine does meanwhile weighs
// on both alike: the time is the window's; the counters give the CPU of each and their ratio over
// the run. `guarda` checks the window opened before it closes.
template <typename W>
void besideFloor(benchmark::State &state, const std::function<W *()> &apri,
                 const std::function<void(W &)> &guarda, const std::function<QWidget *()> &apriPavimento)
{
    double finestra = 0;
    double pavimento = 0;
    for (auto _ : state) {
        const double t0 = benchsupport::threadCpuMicros();
        W *w = apri();
        const double t1 = benchsupport::threadCpuMicros();
        state.PauseTiming();
        guarda(*w);
        chiudi(w);
        const double t2 = benchsupport::threadCpuMicros();
        QWidget *griglia = apriPavimento();
        pavimento += benchsupport::threadCpuMicros() - t2;
        finestra += t1 - t0;
        chiudi(griglia);
        state.ResumeTiming();
    }
    benchsupport::sideBySide(state, finestra, pavimento, "ms", 1000);
}

} // namespace windowbench
