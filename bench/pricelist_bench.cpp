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

// The archive holds exactly `righe` unsent lines (0 or 300,000): the orders of a year of their
// own, written once in orders of 30,000 lines, are the unsent ones; every other line is sent.
// The "Ord" column reads unsent lines; the list shows none of them.
void nonInviate(Session &s, int righe)
{
    constexpr qint32 anno = 2098;
    Database &db = s.dati;
    db.exec(QStringLiteral("UPDATE movimenti SET bflag3 = 1 WHERE bflag3 = 0"));
    const QString righeAnno = QStringLiteral("SELECT count(*) FROM movimenti WHERE bannoc = ?");
    for (int n = db.scalar(righeAnno, {anno}).toInt(); n < righe; n += 30000)
        benchorder::ordine(db, anno, std::min(30000, righe - n));
    if (righe > 0)
        db.exec(QStringLiteral("UPDATE movimenti SET bflag3 = 0 WHERE bannoc = ?"), {anno});
}

// What the clerk waits for: the events the opening posted run and the windows paint, until
// nothing is left to do.
void dipingi(QWidget *w)
{
    if (!QTest::qWaitForWindowExposed(w))
        throw std::runtime_error("the window did not show");
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);
}

void chiudi(QWidget *w)
{
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The timed openings, apart so that an instruction count (valgrind --tool=callgrind
// --toggle-collect='*apri*') takes them alone.
[[gnu::noinline]] art06b *apriListino(Session &s)
{
    auto *w = qobject_cast<art06b *>(s.windows().show(win::art06b));
    dipingi(w);
    return w;
}

// The grid of the list as it is laid out (its place and size, row height and column widths), so
// that the bare grid shows the same cells; with the list's window size, it stands in a plain
// window that large.
struct Forma
{
    QRect posto;
    int riga = 0;
    std::vector<int> colonne; // widths; 0: hidden
    QSize finestra;           // empty: the grid is the window
};

Forma formaDi(const QTableView &griglia)
{
    Forma f{griglia.geometry(), griglia.verticalHeader()->defaultSectionSize(), {}, {}};
    for (int c = 0; c < griglia.model()->columnCount(); ++c)
        f.colonne.push_back(griglia.isColumnHidden(c) ? 0 : griglia.columnWidth(c));
    return f;
}

[[gnu::noinline]] QWidget *apriGriglia(Session &s, const QString &sql, const Forma &forma)
{
    QWidget *window = forma.finestra.isEmpty() ? nullptr : new QWidget;
    auto *view = new QTableView(window);
    QWidget *shown = window ? window : view;
    shown->setAttribute(Qt::WA_DeleteOnClose);
    auto *model = new QSqlQueryModel(view);
    model->setQuery(sql, s.dati.connection());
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
    double listino = 0;
    double pavimento = 0;
    for (auto _ : state) {
        const double t0 = benchsupport::threadCpuMicros();
        art06b *w = apriListino(s);
        const double t1 = benchsupport::threadCpuMicros();
        state.PauseTiming();
        primaSchermata(state, *w);
        chiudi(w);
        const double t2 = benchsupport::threadCpuMicros();
        QWidget *griglia = apriGriglia(s, sql, forma);
        pavimento += benchsupport::threadCpuMicros() - t2;
        listino += t1 - t0;
        chiudi(griglia);
        state.ResumeTiming();
    }
    benchsupport::sideBySide(state, listino, pavimento, "ms", 1000);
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
