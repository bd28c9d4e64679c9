// A large order (30,000 lines on the generated catalogue of 100,000 articles): quick entry's
// CONFERMA as the program runs it (the line written with the header's totals raised by its
// amounts, the editor's lines from the new one, the header's totals), and the editor's opening with
// its full totalling, each beside its floor in plain SQL.
#include "bench/benchdata.h"
#include "bench/benchorder.h"
#include "bench/benchsupport.h"
#include "core/session.h"
#include "orders/editor/ordermodel.h"
#include "orders/lists/ord01logic.h"

#include <benchmark/benchmark.h>
#include <QSqlQuery>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace {

constexpr qint32 anno = 2099;
constexpr int righe = 30000;

struct Ambiente : benchorder::Ambiente
{
    QStringList codici; // articles that quick entry types
};

// Takes the lines a run added out of the order again, and its header's totals back to its lines:
// each run starts from the same order, far from the most lines an order can have.
void riporta(Ambiente &a)
{
    a.session->dati.exec(QStringLiteral("DELETE FROM movimenti WHERE bannoc = ? AND bnumer = ? AND bns > ?"),
                         {anno, a.numero, righe});
    orders::totalizza(a.session->dati, anno, a.numero, orders::TotalMode::Full);
}

Ambiente &ambiente()
{
    Ambiente &a = benchsupport::fixture<Ambiente>();
    if (a.apri(anno, righe)) {
        QSqlQuery q =
            a.session->dati.exec(QStringLiteral("SELECT codart FROM articolo ORDER BY random() LIMIT 1000"));
        while (q.next())
            a.codici << q.value(0).toString();
    }
    return a;
}

// Quick entry's CONFERMA with the editor open: the line written (its amounts added to the header's
// totals in the same transaction), then what the editor reads when the hand-over tells it: its
// lines from the one written, and the header's totals.
void BM_Conferma30000Lines(benchmark::State &state)
{
    Ambiente &a = ambiente();
    Session &s = *a.session;
    int i = 0;
    for (auto _ : state) {
        const orders::veloce::Voce voce{a.codici.at(i++ % a.codici.size()),
                                        QStringLiteral("2"),
                                        QStringLiteral("CT"),
                                        {},
                                        orders::veloce::Modo::NrRiga};
        const auto esito =
            orders::veloce::carica(s, s.chiave(), voce, orders::veloce::Variante::Ord01, std::nullopt);
        auto rows = orders::readLines(s.dati, orders::LineQuery::fromLine(anno, a.numero, esito.bns));
        const auto totals = orders::totaliOrdine(s.dati, anno, a.numero);
        if (esito.stato != orders::veloce::Esito::Stato::Scritto || !totals || rows.empty()) {
            state.SkipWithError("the line was not written");
            break;
        }
        benchmark::DoNotOptimize(rows);
    }
    riporta(a);
}
BENCHMARK(BM_Conferma30000Lines)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// Its floor over SQLite's C API, statements prepared once: the article by its code, the next line
// number, the line's INSERT and the header's totals raised by its amounts in one transaction, then
// the lines from the new one and the header's totals read back.
void BM_Conferma30000LinesSqlFloor(benchmark::State &state)
{
    Ambiente &a = ambiente();
    sqlite3 *h = a.session->dati.handle();
    benchsupport::CStatements statements(h);
    sqlite3_stmt *article =
        statements.prepare("SELECT codart, ea1art, desart, imbart, przart, przoff, ivart, desgru, codgru, "
                           "dessot, desa50, tipoff, tipart FROM articolo WHERE codart = ?");
    sqlite3_stmt *next =
        statements.prepare("SELECT COALESCE(MAX(bns), 0) + 1 FROM movimenti WHERE bannoc = ? AND bnumer = ?");
    sqlite3_stmt *line =
        statements.prepare("INSERT INTO movimenti (bannoc, bnumer, bns, bdator, articoli, eanrig, "
                           "descrizione, unitam, imballo, prezzo, quantita, colli, totrig, iva, desgru, "
                           "codgru, dessot, des50, tipoff, tipart) VALUES (?, ?, ?, '2099-01-01 00:00:00', "
                           "?, ?, ?, 'CT', ?, ?, 2, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    sqlite3_stmt *header =
        statements.prepare("UPDATE testa SET impon = impon + ?, iva = iva + ?, totale = totale + ? "
                           "WHERE anno = ? AND numero = ?");
    sqlite3_stmt *lines = statements.prepare(
        "SELECT * FROM movimenti WHERE bannoc = ? AND bnumer = ? AND bns >= ? ORDER BY bns");
    sqlite3_stmt *totals =
        statements.prepare("SELECT impon, iva, totale FROM testa WHERE anno = ? AND numero = ?");
    bool ok = true;
    int i = 0;
    for (auto _ : state) {
        ok = ok && sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_bind_int(article, 1, a.codici.at(i++ % a.codici.size()).toInt());
        ok = ok && sqlite3_step(article) == SQLITE_ROW;
        for (sqlite3_stmt *st : {next, header, lines, totals}) {
            sqlite3_bind_int(st, st == header ? 4 : 1, anno);
            sqlite3_bind_int(st, st == header ? 5 : 2, a.numero);
        }
        ok = ok && sqlite3_step(next) == SQLITE_ROW;
        const int bns = sqlite3_column_int(next, 0);
        sqlite3_reset(next);
        const double imballo = sqlite3_column_double(article, 3);
        const double offerta = sqlite3_column_double(article, 5);
        const double prezzo = offerta > 0 ? offerta : sqlite3_column_double(article, 4);
        const double totale = double(qRound64(prezzo * 2 * imballo * 100)) / 100;
        const double iva = totale * sqlite3_column_double(article, 6) / 100;
        sqlite3_bind_int(line, 1, anno);
        sqlite3_bind_int(line, 2, a.numero);
        sqlite3_bind_int(line, 3, bns);
        for (int c = 0; c < 3; ++c) // codart, barcode, description
            sqlite3_bind_value(line, 4 + c, sqlite3_column_value(article, c));
        sqlite3_bind_double(line, 7, imballo);
        sqlite3_bind_double(line, 8, prezzo);
        sqlite3_bind_double(line, 9, 2 * imballo);
        sqlite3_bind_double(line, 10, totale);
        for (int c = 6; c < 13; ++c) // VAT rate, group, sub-group, descriptions, offer and goods type
            sqlite3_bind_value(line, 5 + c, sqlite3_column_value(article, c));
        ok = ok && sqlite3_step(line) == SQLITE_DONE;
        sqlite3_reset(line);
        sqlite3_reset(article);
        sqlite3_bind_double(header, 1, totale);
        sqlite3_bind_double(header, 2, iva);
        sqlite3_bind_double(header, 3, totale + iva);
        ok = ok && sqlite3_step(header) == SQLITE_DONE;
        sqlite3_reset(header);
        ok = ok && sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_bind_int(lines, 3, bns);
        int letti = 0;
        while (sqlite3_step(lines) == SQLITE_ROW)
            ++letti;
        sqlite3_reset(lines);
        ok = ok && letti == 1 && sqlite3_step(totals) == SQLITE_ROW;
        benchmark::DoNotOptimize(sqlite3_column_double(totals, 2));
        sqlite3_reset(totals);
        if (!ok) {
            state.SkipWithError(sqlite3_errmsg(h));
            break;
        }
    }
    riporta(a);
}
BENCHMARK(BM_Conferma30000LinesSqlFloor)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_OpenOrder30000Lines(benchmark::State &state)
{
    benchorder::apertura(state, ambiente(), righe, benchorder::totaliProgramma);
}
BENCHMARK(BM_OpenOrder30000Lines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_OpenOrder30000LinesSqlFloor(benchmark::State &state)
{
    benchorder::apertura(state, ambiente(), righe, benchorder::totaliFloor);
}
BENCHMARK(BM_OpenOrder30000LinesSqlFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv);
}
