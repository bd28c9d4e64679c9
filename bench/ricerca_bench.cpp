// A description search in the price list over 100,000 articles whose descriptions are Italian
// capitals with accents ("CAFFÈ MOKA", "PERÒ", "TÈ VERDE"): the window's own search (text in
// "Ricerca alfabetica", Enter, the first screen of rows), typed in lower case as the clerk types
// it and in capitals, beside its floor: the same statement on SQLite's own LIKE, which folds
// ASCII letters only and so is given the capitals, read to the same first screen.
// Goal: the window within 1.2 times the floor.
#include "bench/benchsupport.h"
#include "catalogue/art06b.h"
#include "catalogue/art06blogic.h"
#include "platform/ui/sqlgridmodel.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

struct Ricerca : benchsupport::GeneratedSession
{
    std::unique_ptr<art06b> window;
    // A connection of its own on the same file, with SQLite's own LIKE.
    Database asciiLike;
    std::unique_ptr<ui::SqlGridModel> floorModel;
};

Ricerca &ricerca()
{
    Ricerca &r = benchsupport::fixture<Ricerca>();
    if (!r.open())
        return r;
    // One article in nine of each kind of description; the code keeps each one distinct.
    r.session->dati.exec(QStringLiteral(
        "UPDATE articolo SET desart = CASE codart % 9 WHEN 0 THEN 'CAFFÈ MOKA ' WHEN 1 THEN 'BISCOTTI PERÒ ' "
        "WHEN 2 THEN 'TÈ VERDE ' WHEN 3 THEN 'PURÈ DI PATATE ' WHEN 4 THEN 'CAFFE'' ARABICA ' "
        "WHEN 5 THEN 'PASTA DI SEMOLA ' WHEN 6 THEN 'SPAGHETTI N.5 ' WHEN 7 THEN 'SUCCO DI MELA ' "
        "ELSE 'OLIO EXTRAVERGINE ' END || codart"));
    r.session->codice_listino = QStringLiteral("01");
    r.session->tipo_gestione = QStringLiteral("M");
    r.window = std::make_unique<art06b>(*r.session);
    QString error;
    if (!r.asciiLike.open(r.data->path, &error))
        throw std::runtime_error(error.toStdString());
    r.asciiLike.exec(QStringLiteral("PRAGMA case_sensitive_like = OFF"));
    r.floorModel = std::make_unique<ui::SqlGridModel>();
    return r;
}

// Through the window: typed, Enter, the grid refilled and laid out.
void finestra(benchmark::State &state, const QString &testo)
{
    art06b &w = *ricerca().window;
    auto *ricw = w.controls().get<QLineEdit>(QStringLiteral("ricw"));
    for (auto _ : state) {
        ricw->setText(testo);
        QKeyEvent invio(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(ricw, &invio);
    }
    state.counters["righe"] = w.griglia()->rowCount();
}

// The window's statement on SQLite's own LIKE, to the same first screen.
void pavimento(benchmark::State &state, const QString &testo)
{
    Ricerca &r = ricerca();
    const catalogue::listino::Query q = catalogue::listino::Query::descrizione(testo, QString());
    for (auto _ : state) {
        QString error;
        if (!r.floorModel->run(r.asciiLike, q.sql(), q.params, &error))
            state.SkipWithError(error.toStdString().c_str());
    }
    state.counters["righe"] = r.floorModel->rowCount();
}

// Common: the first screen fills from the start of the description index. Rare: every
// description is read before the result is complete. Each typed in lower case and in the
// distributor's capitals; the floor gets the capitals, which its LIKE finds.
const QString comune = QStringLiteral("caffè");
const QString rara = QStringLiteral("caffè moka 199998");
// A plain word, whose rows stand after most others in the description index, and a word
// beginning with "s", a letter that other characters ("ſ") fold to.
const QString semplice = QStringLiteral("spaghetti");
const QString conS = QStringLiteral("succo");

void BM_SearchWindowCommon(benchmark::State &state)
{
    finestra(state, comune);
}
BENCHMARK(BM_SearchWindowCommon)->Unit(benchmark::kMillisecond);

void BM_SearchWindowCommonCapitals(benchmark::State &state)
{
    finestra(state, comune.toUpper());
}
BENCHMARK(BM_SearchWindowCommonCapitals)->Unit(benchmark::kMillisecond);

void BM_SearchFloorCommon(benchmark::State &state)
{
    pavimento(state, comune.toUpper());
}
BENCHMARK(BM_SearchFloorCommon)->Unit(benchmark::kMillisecond);

void BM_SearchWindowRare(benchmark::State &state)
{
    finestra(state, rara);
}
BENCHMARK(BM_SearchWindowRare)->Unit(benchmark::kMillisecond);

void BM_SearchWindowRareCapitals(benchmark::State &state)
{
    finestra(state, rara.toUpper());
}
BENCHMARK(BM_SearchWindowRareCapitals)->Unit(benchmark::kMillisecond);

void BM_SearchFloorRare(benchmark::State &state)
{
    pavimento(state, rara.toUpper());
}
BENCHMARK(BM_SearchFloorRare)->Unit(benchmark::kMillisecond);

void BM_SearchWindowPlain(benchmark::State &state)
{
    finestra(state, semplice);
}
BENCHMARK(BM_SearchWindowPlain)->Unit(benchmark::kMillisecond);

void BM_SearchWindowPlainCapitals(benchmark::State &state)
{
    finestra(state, semplice.toUpper());
}
BENCHMARK(BM_SearchWindowPlainCapitals)->Unit(benchmark::kMillisecond);

void BM_SearchFloorPlain(benchmark::State &state)
{
    pavimento(state, semplice.toUpper());
}
BENCHMARK(BM_SearchFloorPlain)->Unit(benchmark::kMillisecond);

void BM_SearchWindowS(benchmark::State &state)
{
    finestra(state, conS);
}
BENCHMARK(BM_SearchWindowS)->Unit(benchmark::kMillisecond);

void BM_SearchWindowSCapitals(benchmark::State &state)
{
    finestra(state, conS.toUpper());
}
BENCHMARK(BM_SearchWindowSCapitals)->Unit(benchmark::kMillisecond);

void BM_SearchFloorS(benchmark::State &state)
{
    pavimento(state, conS.toUpper());
}
BENCHMARK(BM_SearchFloorS)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv);
}
