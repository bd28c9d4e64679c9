// The price-list browser on the generated catalogue of 100,000 articles (and 150,000 order
// lines): opening it as the clerk sees it (the window shown and painted: the "Ord" column, the
// group tree and the first screen of the list) with 0 and 300,000 unsent lines in the archive,
// beside its floor, a bare grid window over the same query, and the same bare grid where the list
// has it in a window as large as the list's (a new window's every pixel costs its first write, and
// the list's window holds its tree and boxes beside the grid); a description search and a group
// filter, each to its first screen of rows. The list and its bare grid also open in turn in one run,
// each beside the other.
#include "bench/benchorder.h"
#include "bench/benchsupport.h"
#include "bench/windowbench.h"
#include "catalogue/art06b.h"
#include "catalogue/catalog_art06b.h"
#include "core/windownames.h"
#include "platform/ui/sqlgridmodel.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <stdexcept>
#include <vector>

namespace {

struct Listino : benchsupport::GeneratedSession
{
    std::unique_ptr<art06b> window;
};

Listino &listino()
{
    Listino &l = benchsupport::fixture<Listino>();
    if (!l.open())
        return l;
    l.session->codice_listino = QStringLiteral("01");
    l.session->tipo_gestione = QStringLiteral("M");
    l.window = std::make_unique<art06b>(*l.session);
    return l;
}

void primaSchermata(benchmark::State &state, const art06b &w)
{
    if (w.griglia()->rowCount() == 0)
        state.SkipWithError("no rows");
}

using windowbench::chiudi;
using windowbench::dipingi;
using windowbench::Forma;
using windowbench::formaDi;

// The archive holds exactly `righe` unsent lines (0 or 300,000), of a year of their own; the
// "Ord" column reads unsent lines; the list shows none of them.
void nonInviate(Session &s, int righe)
{
    windowbench::nonInviate(s, righe, 2098);
}

// The timed openings, apart so that an instruction count (valgrind --tool=callgrind
// --toggle-collect='*apri*') takes them alone.
[[gnu::noinline]] art06b *apriListino(Session &s)
{
    auto *w = qobject_cast<art06b *>(s.windows().show(win::art06b));
    dipingi(w);
    return w;
}

QWidget *apriGriglia(Session &s, const QString &sql, const Forma &forma)
{
    return windowbench::apriGriglia([&](QSqlQueryModel &m) { m.setQuery(sql, s.dati.connection()); }, forma);
}

// The opening from the main window's "Listino": the window made, shown and painted.
void BM_PriceListOpen(benchmark::State &state)
{
    Session &s = *listino().session;
    nonInviate(s, int(state.range(0)));
    registerPriceListWindows(s.windows(), s);
    for (auto _ : state) {
        art06b *w = apriListino(s);
        primaSchermata(state, *w);
        state.PauseTiming(); // closing is not part of the opening
        chiudi(w);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PriceListOpen)->Arg(0)->Arg(300000)->Unit(benchmark::kMillisecond);

void apriGriglie(benchmark::State &state, bool grandeComeListino)
{
    Listino &l = listino();
    Session &s = *l.session;
    nonInviate(s, int(state.range(0)));
    const QString sql = l.window->query().sql();
    Forma forma = formaDi(*l.window->flex1());
    if (grandeComeListino)
        forma.finestra = l.window->size();
    for (auto _ : state) {
        QWidget *window = apriGriglia(s, sql, forma);
        if (window->findChild<QSqlQueryModel *>()->rowCount() == 0)
            state.SkipWithError("no rows");
        state.PauseTiming();
        chiudi(window);
        state.ResumeTiming();
    }
}

// Its floor: a bare grid window over the same query, shown and painted, laid out as the list's
// grid (its size, rows and columns: the same cells show).
void BM_PriceListOpenFloor(benchmark::State &state)
{
    apriGriglie(state, false);
}
BENCHMARK(BM_PriceListOpenFloor)->Arg(0)->Arg(300000)->Unit(benchmark::kMillisecond);

// The same bare grid, where the list has it, in a plain window of the list's size: what the
// window's area costs beside the grid's own cells.
void BM_PriceListOpenFloorSameArea(benchmark::State &state)
{
    apriGriglie(state, true);
}
BENCHMARK(BM_PriceListOpenFloorSameArea)->Arg(0)->Arg(300000)->Unit(benchmark::kMillisecond);

// The two side by side: each opening of the list, then at once its bare grid floor, so that what
// the machine does meanwhile weighs on both alike. The time is the list's; the counters give the
// CPU of each and their ratio over the run.
void BM_PriceListOpenBesideFloor(benchmark::State &state)
{
    Listino &l = listino();
    Session &s = *l.session;
    nonInviate(s, int(state.range(0)));
    registerPriceListWindows(s.windows(), s);
    const QString sql = l.window->query().sql();
    const Forma forma = formaDi(*l.window->flex1());
    windowbench::besideFloor<art06b>(
        state, [&s] { return apriListino(s); }, [&state](art06b &w) { primaSchermata(state, w); },
        [&] { return apriGriglia(s, sql, forma); });
}
BENCHMARK(BM_PriceListOpenBesideFloor)->Arg(0)->Arg(300000)->Unit(benchmark::kMillisecond);

void cerca(benchmark::State &state, const QString &testo)
{
    art06b &w = *listino().window;
    auto *ricw = w.controls().get<QLineEdit>(QStringLiteral("ricw"));
    for (auto _ : state) {
        ricw->setText(testo);
        QKeyEvent invio(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(ricw, &invio);
        primaSchermata(state, w);
    }
}

// A common text: the first screen comes from the start of the description index.
void BM_PriceListDescriptionSearch(benchmark::State &state)
{
    cerca(state, QStringLiteral("ARTICOLO 10"));
}
BENCHMARK(BM_PriceListDescriptionSearch)->Unit(benchmark::kMillisecond);

// A rare text: every description is read before the screen is full (the worst case).
void BM_PriceListRareDescriptionSearch(benchmark::State &state)
{
    cerca(state, QStringLiteral("ARTICOLO 199999"));
}
BENCHMARK(BM_PriceListRareDescriptionSearch)->Unit(benchmark::kMillisecond);

void BM_PriceListGroupFilter(benchmark::State &state)
{
    art06b &w = *listino().window;
    QStandardItemModel *albero = w.albero();
    auto *tree = w.controls().get<QTreeView>(QStringLiteral("TreeView1"));
    if (albero->rowCount() == 0) {
        state.SkipWithError("no groups");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        emit tree->clicked(albero->index(i++ % albero->rowCount(), 0));
        primaSchermata(state, w);
    }
}
BENCHMARK(BM_PriceListGroupFilter)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv);
}
