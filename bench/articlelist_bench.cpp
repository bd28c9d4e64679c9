// The order editor's article list ("Listino" with the article search, art07) on the generated
// catalogue of 100,000 articles: opening it as the clerk sees it (the window made, shown and
// painted, its first screen of rows with "Ord") with 0 and 300,000 unsent lines of the order's
// year in the archive, beside its floor, a bare grid window over the same query laid out as the
// list's grid (the same cells show). Each opening of the list is followed at once by its floor:
// the counters give the CPU of both and their ratio over the run.
#include "bench/benchsupport.h"
#include "bench/windowbench.h"
#include "orders/lists/art07.h"
#include "orders/lists/art07logic.h"
#include "platform/ui/gridview.h"
#include "platform/ui/sqlgridmodel.h"

#include <benchmark/benchmark.h>
#include <QSqlQuery>
#include <QSqlQueryModel>

namespace {

constexpr qint32 anno = 2098;

benchsupport::GeneratedSession &sessione()
{
    benchsupport::GeneratedSession &g = benchsupport::fixture<benchsupport::GeneratedSession>();
    if (g.open())
        g.session->codice_listino = QStringLiteral("01");
    return g;
}

using windowbench::chiudi;
using windowbench::Forma;

// The archive holds exactly `righe` unsent lines, all of the order's year; the list's order is the
// year's first.
void nonInviate(Session &s, int righe)
{
    windowbench::nonInviate(s, righe, anno);
    const qint32 numero =
        s.dati.scalar(QStringLiteral("SELECT IFNULL(MIN(numero), 0) FROM testa WHERE anno = ?"), {anno})
            .toInt();
    s.orderHandOver().makeCurrent(anno, numero, QStringLiteral("01/01/2098"));
}

// The timed openings, apart so that an instruction count (valgrind --tool=callgrind
// --toggle-collect='*apri*') takes them alone.
[[gnu::noinline]] art07 *apriLista(Session &s)
{
    auto *w = new art07(s);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    windowbench::dipingi(w);
    return w;
}

// The bare grid over the list's query, its values bound.
QWidget *apriGriglia(Session &s, const orders::articoli::Lista &lista, const Forma &forma)
{
    return windowbench::apriGriglia(
        [&](QSqlQueryModel &m) {
            QSqlQuery q(s.dati.connection());
            q.prepare(lista.sql());
            const QVariantList valori = lista.valori(anno);
            for (qsizetype i = 0; i < valori.size(); ++i)
                q.bindValue(int(i), valori.at(i));
            q.exec();
            m.setQuery(std::move(q));
        },
        forma);
}

void BM_ArticleListOpenBesideFloor(benchmark::State &state)
{
    Session &s = *sessione().session;
    nonInviate(s, int(state.range(0)));
    const orders::articoli::Lista lista = orders::articoli::Lista::apertura(QStringLiteral("M"));
    Forma forma;
    {
        art07 *w = apriLista(s);
        forma = windowbench::formaDi(*w->flex1());
        chiudi(w);
    }
    windowbench::besideFloor<art07>(
        state, [&s] { return apriLista(s); },
        [&state](art07 &w) {
            if (w.griglia()->rowCount() == 0)
                state.SkipWithError("no rows");
        },
        [&] { return apriGriglia(s, lista, forma); });
}
BENCHMARK(BM_ArticleListOpenBesideFloor)->Arg(0)->Arg(300000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv);
}
