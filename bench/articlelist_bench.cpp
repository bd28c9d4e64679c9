// The order editor's article list ("Listino" with the article search, art07) on the generated
// catalogue of 100,000 articles: opening it as the clerk sees it (the window made, shown and
// painted, its first screen of rows with "Ord") with 0 and 300,000 unsent lines of the order's
// year in the archive, beside its floor, a bare grid window over the same query laid out as the
// list's grid (the same cells show). Each opening of the list is followed at once by its floor:
// the counters give the CPU of both and their ratio over the run.
#include "bench/benchorder.h"
#include "bench/benchsupport.h"
#include "orders/lists/art07.h"
#include "orders/lists/art07logic.h"
#include "platform/ui/gridview.h"
#include "platform/ui/sqlgridmodel.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QHeaderView>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTest>
#include <stdexcept>
#include <vector>

namespace {

constexpr qint32 anno = 2098;

benchsupport::GeneratedSession &sessione()
{
    benchsupport::GeneratedSession &g = benchsupport::fixture<benchsupport::GeneratedSession>();
    if (g.open())
        g.session->codice_listino = QStringLiteral("01");
    return g;
}

// The archive holds exactly `righe` unsent lines, all of the order's year (written in orders of
// 30,000 lines); every other line is sent. The list's order is the year's first.
void nonInviate(Session &s, int righe)
{
    Database &db = s.dati;
    db.exec(QStringLiteral("UPDATE movimenti SET bflag3 = 1 WHERE bflag3 = 0"));
    const QString righeAnno = QStringLiteral("SELECT count(*) FROM movimenti WHERE bannoc = ?");
    for (int n = db.scalar(righeAnno, {anno}).toInt(); n < righe; n += 30000)
        benchorder::ordine(db, anno, std::min(30000, righe - n));
    if (righe > 0)
        db.exec(QStringLiteral("UPDATE movimenti SET bflag3 = 0 WHERE bannoc = ?"), {anno});
    const qint32 numero =
        db.scalar(QStringLiteral("SELECT IFNULL(MIN(numero), 0) FROM testa WHERE anno = ?"), {anno}).toInt();
    s.orderHandOver().makeCurrent(anno, numero, QStringLiteral("01/01/2098"));
}

// What the clerk waits for: the events the opening posted run and the window paints.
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
    delete w;
    QCoreApplication::processEvents();
}

// The timed openings, apart so that an instruction count (valgrind --tool=callgrind
// --toggle-collect='*apri*') takes them alone.
[[gnu::noinline]] art07 *apriLista(Session &s)
{
    auto *w = new art07(s);
    w->show();
    dipingi(w);
    return w;
}

// The list's grid as laid out: place, row height, column widths (0: hidden).
struct Forma
{
    QSize size;
    int riga = 0;
    std::vector<int> colonne;
};

Forma formaDi(const QTableView &griglia)
{
    Forma f{griglia.size(), griglia.verticalHeader()->defaultSectionSize(), {}};
    for (int c = 0; c < griglia.model()->columnCount(); ++c)
        f.colonne.push_back(griglia.isColumnHidden(c) ? 0 : griglia.columnWidth(c));
    return f;
}

[[gnu::noinline]] QWidget *apriGriglia(Session &s, const orders::articoli::Lista &lista, const Forma &forma)
{
    auto *view = new QTableView;
    auto *model = new QSqlQueryModel(view);
    QSqlQuery q(s.dati.connection());
    q.prepare(lista.sql());
    const QVariantList valori = lista.valori(anno);
    for (qsizetype i = 0; i < valori.size(); ++i)
        q.bindValue(int(i), valori.at(i));
    q.exec();
    model->setQuery(std::move(q));
    view->setModel(model);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(forma.riga);
    for (int c = 0; c < int(forma.colonne.size()); ++c) {
        view->setColumnHidden(c, forma.colonne[size_t(c)] == 0);
        view->setColumnWidth(c, forma.colonne[size_t(c)]);
    }
    view->resize(forma.size);
    view->show();
    dipingi(view);
    return view;
}

void BM_ArticleListOpenBesideFloor(benchmark::State &state)
{
    Session &s = *sessione().session;
    nonInviate(s, int(state.range(0)));
    const orders::articoli::Lista lista = orders::articoli::Lista::apertura(QStringLiteral("M"));
    Forma forma;
    {
        art07 *w = apriLista(s);
        forma = formaDi(*w->flex1());
        chiudi(w);
    }
    double aperture = 0;
    double pavimento = 0;
    for (auto _ : state) {
        const double t0 = benchsupport::threadCpuMicros();
        art07 *w = apriLista(s);
        const double t1 = benchsupport::threadCpuMicros();
        state.PauseTiming();
        if (w->griglia()->rowCount() == 0)
            state.SkipWithError("no rows");
        chiudi(w);
        const double t2 = benchsupport::threadCpuMicros();
        QWidget *griglia = apriGriglia(s, lista, forma);
        pavimento += benchsupport::threadCpuMicros() - t2;
        aperture += t1 - t0;
        chiudi(griglia);
        state.ResumeTiming();
    }
    benchsupport::sideBySide(state, aperture, pavimento, "ms", 1000);
}
BENCHMARK(BM_ArticleListOpenBesideFloor)->Arg(0)->Arg(300000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv);
}
