// Importing a reading file of 10,000 readings into a new order of a 100,000-article catalogue:
// header, lines and not-found list in one transaction; beside it the floor, a plain loop over
// SQLite's C API doing the same look-ups and inserts in the same run, and the catalogue's
// look-ups by barcode and by code.
#include "bench/benchdata.h"
#include "bench/benchsupport.h"
#include "bench/readingbench.h"
#include "database/catalogue.h"
#include "platform/db/database.h"
#include "platform/files/textfile.h"
#include "terminals/engine/readingimport.h"

#include <sqlite3.h>

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int letture = 10000;

struct Fixture : benchsupport::OpenDatabase
{
    QTemporaryDir &dir = data.dir;
    QStringList lines;
    // The same readings as the floor gets them: barcode and quantity.
    std::vector<std::pair<QByteArray, double>> readings;
    QStringList codes; // article codes of the barcodes read

    Fixture() : OpenDatabase(benchsupport::withOrders(100))
    {
        // Readings spread over the catalogue's barcodes, one in a hundred unknown.
        const QStringList barcodes = this->barcodes();
        for (int i = 0; i < letture; ++i) {
            const QString code = benchsupport::spreadBarcode(barcodes, i);
            lines << QStringLiteral("0001001240320   0") + code +
                         QStringLiteral("%1000").arg(1 + i % 24, 6, 10, QChar(u'0'));
            readings.emplace_back(code.toUtf8(), double(1 + i % 24));
        }
        // The articles of the same barcodes, so both look-ups visit the same rows.
        for (size_t i = 0; i < 4096; ++i) {
            const QVariant code = db.scalar(QStringLiteral("SELECT codare FROM codean WHERE eanare = ?"),
                                            {QString::fromLatin1(readings[i].first)});
            if (code.isValid())
                codes << code.toString();
        }
    }
};

Fixture &fixture()
{
    Fixture &f = benchsupport::fixture<Fixture>();
    return f;
}

void BM_ImportReadings(benchmark::State &state)
{
    Fixture &f = fixture();
    benchsupport::measureReadingImport(state, f.db, f.dir.path() + QStringLiteral("/letture.txt"),
                                       QStringLiteral("Tipo Zado"), f.lines);
}
BENCHMARK(BM_ImportReadings)->Unit(benchmark::kMillisecond)->Iterations(10);

// The floor: SQLite's C API alone, statements prepared once, the readings already in memory.
void BM_ImportFloorCApi(benchmark::State &state)
{
    Fixture &f = fixture();
    sqlite3 *h = f.db.handle();
    auto prepare = [h](const char *sql) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(h));
        return st;
    };
    sqlite3_stmt *byBarcode =
        prepare("SELECT codare FROM codean WHERE eanare = ? ORDER BY eanare, rowid LIMIT 1");
    sqlite3_stmt *article = prepare(
        "SELECT codart, desart, umart, imbart, przart, przoff, ivart, ea1art FROM articolo WHERE codart = ?");
    sqlite3_stmt *maxNumber = prepare("SELECT MAX(numero) FROM testa WHERE anno = ?");
    sqlite3_stmt *header = prepare("INSERT INTO testa (anno, numero, dataor, cliente, dsccliente, codsede, "
                                   "dscsede, codlis, fl1ts, fl3ts) VALUES (?,?,?,?,?,?,?,?,?,?)");
    sqlite3_stmt *line = prepare(
        "INSERT INTO movimenti (bannoc,bnumer,bns,bdator,articoli,eanrig,descrizione,unitam,imballo,prezzo,"
        "quantita,colli,totrig,iva,desgru,codgru,dessot,des50,tipoff,tipart,desfor,note,bflag1,bflag2,"
        "bflag3,sel) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const char *date = "2024-03-20 00:00:00";
    for (auto _ : state) {
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_bind_int(maxNumber, 1, 2024);
        sqlite3_step(maxNumber);
        const int numero = sqlite3_column_int(maxNumber, 0) + 1;
        sqlite3_reset(maxNumber);
        sqlite3_bind_int(header, 1, 2024);
        sqlite3_bind_int(header, 2, numero);
        sqlite3_bind_text(header, 3, date, -1, SQLITE_STATIC);
        sqlite3_bind_int(header, 4, 1);
        sqlite3_bind_text(header, 5, "NEGOZIO", -1, SQLITE_STATIC);
        sqlite3_bind_int(header, 6, 0);
        sqlite3_bind_text(header, 7, "", -1, SQLITE_STATIC);
        sqlite3_bind_text(header, 8, "01", -1, SQLITE_STATIC);
        sqlite3_bind_null(header, 9);
        sqlite3_bind_text(header, 10, "I", -1, SQLITE_STATIC);
        sqlite3_step(header);
        sqlite3_reset(header);
        int bns = 0;
        int missing = 0;
        for (const auto &[code, quantity] : f.readings) {
            sqlite3_bind_text(byBarcode, 1, code.constData(), int(code.size()), SQLITE_STATIC);
            const bool found = sqlite3_step(byBarcode) == SQLITE_ROW;
            const int codart = found ? sqlite3_column_int(byBarcode, 0) : 0;
            sqlite3_reset(byBarcode);
            if (!found) {
                ++missing;
                continue;
            }
            sqlite3_bind_int(article, 1, codart);
            if (sqlite3_step(article) != SQLITE_ROW) {
                sqlite3_reset(article);
                ++missing;
                continue;
            }
            const double imballo = sqlite3_column_double(article, 3);
            const double prezzo = double(float(sqlite3_column_double(article, 4)));
            int i = 1;
            sqlite3_bind_int(line, i++, 2024);
            sqlite3_bind_int(line, i++, numero);
            sqlite3_bind_int(line, i++, ++bns);
            sqlite3_bind_text(line, i++, date, -1, SQLITE_STATIC);
            sqlite3_bind_int(line, i++, codart);
            sqlite3_bind_text(line, i++, code.constData(), int(code.size()), SQLITE_STATIC);
            sqlite3_bind_value(line, i++, sqlite3_column_value(article, 1));
            sqlite3_bind_value(line, i++, sqlite3_column_value(article, 2));
            sqlite3_bind_double(line, i++, imballo);
            sqlite3_bind_double(line, i++, prezzo);
            sqlite3_bind_double(line, i++, quantity);
            sqlite3_bind_double(line, i++, imballo * quantity);
            sqlite3_bind_double(line, i++, prezzo * imballo * quantity);
            sqlite3_bind_int(line, i++, sqlite3_column_int(article, 6));
            sqlite3_bind_null(line, i++);
            sqlite3_bind_int(line, i++, 0);
            for (int n = 0; n < 6; ++n)
                sqlite3_bind_null(line, i++);
            sqlite3_bind_double(line, i++, 0);
            sqlite3_bind_double(line, i++, 0);
            sqlite3_bind_int(line, i++, 0);
            sqlite3_bind_null(line, i++);
            if (sqlite3_step(line) != SQLITE_DONE)
                state.SkipWithError(sqlite3_errmsg(h));
            sqlite3_reset(line);
            sqlite3_reset(article);
        }
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        if (bns + missing != letture)
            state.SkipWithError("floor lost readings");
        f.db.exec(QStringLiteral("DELETE FROM movimenti WHERE bannoc = 2024 AND bnumer = ?"), {numero});
        f.db.exec(QStringLiteral("DELETE FROM testa WHERE anno = 2024 AND numero = ?"), {numero});
        state.ResumeTiming();
    }
    for (sqlite3_stmt *st : {byBarcode, article, maxNumber, header, line})
        sqlite3_finalize(st);
}
BENCHMARK(BM_ImportFloorCApi)->Unit(benchmark::kMillisecond)->Iterations(10);

// A barcode look-up costs what one by code costs.
void lookUps(benchmark::State &state, bool byBarcode)
{
    Fixture &f = fixture();
    catalogo::Catalogo catalogue(f.db);
    qsizetype i = 0;
    for (auto _ : state) {
        if (byBarcode) {
            const auto &code = f.readings[size_t(i++) % 4096].first;
            benchmark::DoNotOptimize(catalogue.articoloDelBarcode(QString::fromLatin1(code)));
        } else {
            benchmark::DoNotOptimize(catalogue.articolo(f.codes.at(i++ % f.codes.size()).toInt()));
        }
    }
}

void BM_LookUpByBarcode(benchmark::State &state)
{
    lookUps(state, true);
}
BENCHMARK(BM_LookUpByBarcode)->Unit(benchmark::kMicrosecond);

void BM_LookUpByCode(benchmark::State &state)
{
    lookUps(state, false);
}
BENCHMARK(BM_LookUpByCode)->Unit(benchmark::kMicrosecond);

// The record-set seek on a named index, by barcode and by code.
void BM_SeekByBarcode(benchmark::State &state)
{
    Fixture &f = fixture();
    qsizetype i = 0;
    for (auto _ : state) {
        const auto &code = f.readings[size_t(i++) % 4096].first;
        benchmark::DoNotOptimize(
            f.db.seek(QStringLiteral("codean"), QStringLiteral("keyean"), {QString::fromLatin1(code)}));
    }
}
BENCHMARK(BM_SeekByBarcode)->Unit(benchmark::kMicrosecond);

void BM_SeekByCode(benchmark::State &state)
{
    Fixture &f = fixture();
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.db.seek(QStringLiteral("articolo"), QStringLiteral("primary"),
                                           {f.codes.at(i++ % f.codes.size()).toInt()}));
}
BENCHMARK(BM_SeekByCode)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv);
}
