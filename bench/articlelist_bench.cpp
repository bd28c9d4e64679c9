// The order editor's article list ("Listino" with the article search, art07) on the generated
// catalogue of 100,000 articles: opening it as the clerk sees it (the window made, shown and
// painted, its first screen of rows with "Ord") with 0 and 300,000 unsent lines of the order's
// year in the archive, beside its floor, a bare grid window laid out as the list's grid (the same
// cells show) over the plainest query of the list's rows in its order, answered by the catalogue's
// index. Each opening of the list is followed at once by its floor: the counters give the CPU of
// both and their ratio over the run. "--articles N" sets the catalogue's size (100,000).
#include "bench/benchsupport.h"
#include "bench/windowbench.h"
#include "orders/lists/art07.h"
#include "platform/ui/gridview.h"
#include "platform/ui/sqlgridmodel.h"

#include <benchmark/benchmark.h>
#include <QSqlQuery>
#include <QSqlQueryModel>

namespace {

constexpr qint32 anno = 2098;
// The catalogue's size: "--articles N".
int articoli = 100000;

benchsupport::GeneratedSession &sessione()
{
    benchsupport::GeneratedSession &g = benchsupport::fixture<benchsupport::GeneratedSession>();
    g.options.articles = articoli;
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

// The floor's query: the list's columns and order written the plainest way, read through the
// catalogue's index of that order and "Ord" through the index of unsent lines, spelled as that
// index is (the plan is checked: a floor that sorted would hide a list that sorts too, and one that
// scanned the lines would be no floor).
const QString pavimento = QStringLiteral(
    "SELECT colli, COALESCE((SELECT IFNULL(m.quantita, 0) FROM movimenti m WHERE m.articoli = a.codart "
    "AND coalesce(m.bflag3, 0) = 0 AND m.bannoc = ? "
    "ORDER BY m.bannoc DESC, m.bnumer DESC, m.bns DESC LIMIT 1), 0 * quantiuo), codart, desart, umart, "
    "imbart, przart, ivart, desgru, ea1art, desfor, marchio, fl1art, "
    "przoff FROM articolo a WHERE tipges = ? ORDER BY colli DESC, desart");

// What is wrong with the floor's plan: a sort, or a scan of the lines; empty when nothing.
QString pianoDelPavimento(Session &s)
{
    QSqlQuery q = s.dati.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + pavimento, {anno, QStringLiteral("M")});
    while (q.next()) {
        const QString passo = q.value(3).toString();
        if (passo.contains(QStringLiteral("TEMP B-TREE")))
            return QStringLiteral("the floor's query sorts the catalogue");
        if (passo.startsWith(QStringLiteral("SCAN m")) ||
            (passo.contains(QStringLiteral(" m ")) && !passo.contains(QStringLiteral("movimenti_daInviare"))))
            return QStringLiteral("the floor's query reads the lines without their index: ") + passo;
    }
    return {};
}

// The bare grid over the floor's query.
QWidget *apriGriglia(Session &s, const Forma &forma)
{
    return windowbench::apriGriglia(
        [&](QSqlQueryModel &m) {
            QSqlQuery q(s.dati.connection());
            q.prepare(pavimento);
            q.bindValue(0, anno);
            q.bindValue(1, QStringLiteral("M"));
            q.exec();
            m.setQuery(std::move(q));
        },
        forma);
}

void BM_ArticleListOpenBesideFloor(benchmark::State &state)
{
    Session &s = *sessione().session;
    nonInviate(s, int(state.range(0)));
    if (const QString errore = pianoDelPavimento(s); !errore.isEmpty()) {
        state.SkipWithError(errore.toStdString().c_str());
        return;
    }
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
        [&] { return apriGriglia(s, forma); });
}
BENCHMARK(BM_ArticleListOpenBesideFloor)->Arg(0)->Arg(300000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv, benchsupport::Platform::Any, {{"--articles", &articoli, 1}});
}
