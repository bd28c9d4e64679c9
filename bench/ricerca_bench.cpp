// A description search in the price list over 100,000 articles whose descriptions are Italian
// capitals with accents ("CAFFÈ MOKA", "PERÒ", "TÈ VERDE"): the window's own search (text in
// "Ricerca alfabetica", Enter, the first screen of rows), typed in lower case as the clerk types
// it and in capitals, beside its floor: the same statement on SQLite's own LIKE, which folds
// ASCII letters only and so is given the capitals, read to the same first screen.
// Goal: the window within 1.2 times the floor. BM_SearchBesideFloor* follows each search at once
// by its floor and gives the CPU of both and their ratio.
#include "bench/benchsupport.h"
#include "catalogue/art06b.h"
#include "catalogue/art06blogic.h"
#include "platform/ui/sqlgridmodel.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <string>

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
void cercaNellaFinestra(const QString &testo)
{
    art06b &w = *ricerca().window;
    auto *ricw = w.controls().get<QLineEdit>(QStringLiteral("ricw"));
    ricw->setText(testo);
    QKeyEvent invio(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(ricw, &invio);
}

// The window's statement on SQLite's own LIKE, to the same first screen.
void cercaNelPavimento(benchmark::State &state, const catalogue::listino::Query &q)
{
    QString error;
    if (!ricerca().floorModel->run(ricerca().asciiLike, q.sql(), q.params, &error))
        state.SkipWithError(error.toStdString().c_str());
}

void finestra(benchmark::State &state, const QString &testo)
{
    for (auto _ : state)
        cercaNellaFinestra(testo);
    state.counters["righe"] = ricerca().window->griglia()->rowCount();
}

void pavimento(benchmark::State &state, const QString &testo)
{
    const catalogue::listino::Query q = catalogue::listino::Query::descrizione(testo, QString());
    for (auto _ : state)
        cercaNelPavimento(state, q);
    state.counters["righe"] = ricerca().floorModel->rowCount();
}

// Each search in the window (typed in lower case) followed at once by its floor: the CPU of both
// and their ratio, steady on a busy machine.
void besideFloor(benchmark::State &state, const QString &testo)
{
    const catalogue::listino::Query q = catalogue::listino::Query::descrizione(testo.toUpper(), QString());
    // The catalogue made and each search run once, untimed.
    cercaNellaFinestra(testo);
    cercaNelPavimento(state, q);
    double cpu = 0;
    double floorCpu = 0;
    for (auto _ : state) {
        const double t0 = benchsupport::threadCpuMicros();
        cercaNellaFinestra(testo);
        const double t1 = benchsupport::threadCpuMicros();
        cercaNelPavimento(state, q);
        floorCpu += benchsupport::threadCpuMicros() - t1;
        cpu += t1 - t0;
    }
    benchsupport::sideBySide(state, cpu, floorCpu, "ms", 1000);
}

// Each text typed in lower case and in the distributor's capitals; the floor gets the capitals,
// which its LIKE finds. Common: the first screen fills from the start of the description index.
// Rare: every description is read before the result is complete. Plain: a word whose rows stand
// after most others in the description index. S: a word beginning with "s", a letter that other
// characters ("ſ") fold to.
const struct
{
    const char *nome;
    QString testo;
} testi[] = {
    {"Common", QStringLiteral("caffè")},
    {"Rare", QStringLiteral("caffè moka 199998")},
    {"Plain", QStringLiteral("spaghetti")},
    {"S", QStringLiteral("succo")},
};

} // namespace

int main(int argc, char **argv)
{
    for (const auto &t : testi) {
        const std::string nome = t.nome;
        const QString testo = t.testo;
        benchmark::RegisterBenchmark(("BM_SearchWindow" + nome).c_str(), [testo](benchmark::State &state) {
            finestra(state, testo);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_SearchWindow" + nome + "Capitals").c_str(),
                                     [testo](benchmark::State &state) { finestra(state, testo.toUpper()); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_SearchFloor" + nome).c_str(), [testo](benchmark::State &state) {
            pavimento(state, testo.toUpper());
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_SearchBesideFloor" + nome).c_str(), [testo](
                                                                                  benchmark::State &state) {
            besideFloor(state, testo);
        })->Unit(benchmark::kMillisecond);
    }
    return benchsupport::run(argc, argv);
}
