// The price-list browser on the generated catalogue of 100,000 articles (and 150,000 order
// lines): opening it (the "Ord" column, the group tree and the first screen of the list), a
// description search and a group filter, each to its first screen of rows. Goal: under 50 ms.
#include "bench/benchsupport.h"
#include "catalogue/art06b.h"
#include "platform/ui/sqlgridmodel.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTreeView>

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

void BM_PriceListOpen(benchmark::State &state)
{
    Session &s = *listino().session;
    for (auto _ : state) {
        auto w = std::make_unique<art06b>(s);
        primaSchermata(state, *w);
        state.PauseTiming(); // closing is not part of the opening
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PriceListOpen)->Unit(benchmark::kMillisecond);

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
