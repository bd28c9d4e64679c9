// The check that ends every catalogue import: the lines still to send whose article code the
// catalogue now gives to another product (orders::righeDiAltroProdotto, as the update window runs
// it, its bar moving between ranges of the articles' codes), with 300,000 unsent lines in the
// archive on a catalogue of 100,000 articles. Beside its floor: its own statement over the whole
// range, run over SQLite's C API, every row it gives read. The lines carry their article's words as
// the writers store them (as they stand, trimmed, in small letters, with blanks doubled); one in a
// thousand names another product, one in 997 another VAT rate.
#include "bench/benchsupport.h"
#include "orders/dainviare.h"
#include "platform/db/database.h"

#include <benchmark/benchmark.h>
#include <limits>
#include <sqlite3.h>
#include <stdexcept>

namespace {

constexpr qint32 anno = 2098;
constexpr int ordini = 10;
constexpr int righePerOrdine = 30000;

benchsupport::GeneratedSession &ambiente()
{
    benchsupport::GeneratedSession &a = benchsupport::fixture<benchsupport::GeneratedSession>();
    if (!a.open())
        return a;
    Database &db = a.session->dati;
    Transaction tx(db);
    db.exec(QStringLiteral("UPDATE movimenti SET bflag3 = 1"));
    const qint64 articoli = db.scalar(QStringLiteral("SELECT count(*) FROM articolo")).toLongLong();
    const qint64 primo = db.scalar(QStringLiteral("SELECT min(codart) FROM articolo")).toLongLong();
    for (int n = 1; n <= ordini; ++n) {
        db.exec(QStringLiteral(
                    "INSERT INTO testa (anno, numero, codsede, fl3ts, sel) VALUES (?, ?, 0, 'I', 'X')"),
                {anno, n});
        db.exec(
            QStringLiteral(
                "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < ?) "
                "INSERT INTO movimenti (bannoc, bnumer, bns, articoli, descrizione, iva, unitam, quantita, "
                "bflag3) SELECT ?, ?, k.i, a.codart, CASE WHEN k.i % 1000 = 0 THEN 'ALTRO PRODOTTO' "
                "WHEN k.i % 4 = 1 THEN trim(a.desart) WHEN k.i % 4 = 2 THEN lower(a.desart) "
                "WHEN k.i % 4 = 3 THEN replace(a.desart, ' ', '  ') ELSE a.desart END, "
                "CASE WHEN k.i % 997 = 0 THEN a.ivart + 1 ELSE a.ivart END, 'PZ', 1, 0 FROM k "
                "JOIN articolo a ON a.codart = ? + (k.i * 7919 + ? * 104729) % ?"),
            {righePerOrdine, anno, n, primo, n, articoli});
    }
    tx.commit();
    return a;
}

// The check as the update window runs it.
qsizetype controllo(Database &db)
{
    return orders::righeDiAltroProdotto(db, [](int valore) { benchmark::DoNotOptimize(valore); }).size();
}

// Its statement over the whole range of the articles' codes, every row read.
qsizetype pavimento(Database &db, const QString &sql)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray testo = sql.toUtf8();
    if (sqlite3_prepare_v2(db.handle(), testo.constData(), int(testo.size()), &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db.handle()));
    sqlite3_bind_int64(st, 1, 0);
    sqlite3_bind_int64(st, 2, std::numeric_limits<qint32>::max());
    qsizetype righe = 0;
    qint64 somma = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < 8; ++c)
            somma += sqlite3_column_bytes(st, c) + sqlite3_column_int64(st, c);
        ++righe;
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(somma);
    return righe;
}

void BM_AltroProdotto300000(benchmark::State &st)
{
    Database &db = ambiente().session->dati;
    for (auto _ : st)
        benchmark::DoNotOptimize(controllo(db));
}
BENCHMARK(BM_AltroProdotto300000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AltroProdotto300000Floor(benchmark::State &st)
{
    Database &db = ambiente().session->dati;
    const QString sql = orders::righeDiAltroProdottoSql(db);
    for (auto _ : st)
        benchmark::DoNotOptimize(pavimento(db, sql));
}
BENCHMARK(BM_AltroProdotto300000Floor)->Unit(benchmark::kMillisecond)->Iterations(5);

// The two in turn, so that the machine's load weighs on both: the CPU of each and their ratio.
void BM_AltroProdotto300000BesideFloor(benchmark::State &st)
{
    Database &db = ambiente().session->dati;
    const QString sql = orders::righeDiAltroProdottoSql(db);
    qsizetype trovate = 0;
    benchsupport::besideFloor(
        st, [&] { return (trovate = controllo(db)) > 0; }, [&] { return pavimento(db, sql) == trovate; },
        "the check and its statement found other lines");
    st.counters["lines_found"] = double(trovate);
}
BENCHMARK(BM_AltroProdotto300000BesideFloor)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv);
}
