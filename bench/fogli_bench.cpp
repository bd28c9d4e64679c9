// Importing a 10,000-row order sheet (.xlsx: quantity and barcode) into a new order of the
// 100,000-article catalogue, the workbook's reading included (goal: under 1 s); beside it the floor,
// the sheet's cells read by the same workbook layer and the look-ups and inserts over SQLite's C API.
#include "bench/benchsupport.h"
#include "bench/readingbench.h"
#include "platform/db/database.h"
#include "platform/workbook/workbook.h"
#include "spreadsheets/foglioordine.h"
#include "tests/spreadsheets/foglio_support.h"

#include <QSqlQuery>

namespace {

constexpr int righe = 10000;

struct Fixture : benchsupport::OpenDatabase
{
    QString foglio;

    Fixture() : OpenDatabase(benchsupport::withOrders(100))
    {
        const QStringList barcodes = this->barcodes();
        // Rows spread over the catalogue's barcodes, one in a hundred unknown, a heading on top.
        foglitest::Foglio f{QStringLiteral("Ordine"), {{QStringLiteral("Qta"), QStringLiteral("Ean")}}};
        for (int i = 0; i < righe; ++i) {
            const QString code = benchsupport::spreadBarcode(barcodes, i);
            f.righe.push_back({double(1 + i % 24), code.toDouble()});
        }
        foglio = data.dir.filePath(QStringLiteral("ordine.xlsx"));
        QString error;
        if (!foglitest::scriviXlsx(foglio, {f}, &error))
            throw std::runtime_error(error.toStdString());
    }
};

void BM_ImportaFoglio(benchmark::State &state)
{
    Fixture &f = benchsupport::fixture<Fixture>();
    fogli::Richiesta r;
    r.percorso = f.foglio;
    r.mostrato = f.foglio;
    r.prima = 1;
    r.ultima = righe + 1;
    r.testata.anno = 2024;
    r.testata.dataor = QDate(2024, 3, 5);
    for (auto _ : state) {
        const fogli::Esito e = fogli::importa(f.db, *fogli::politica(QStringLiteral("lis06b")), r);
        state.PauseTiming();
        if (!e.scritto()) {
            state.SkipWithError(e.messaggio.toStdString().c_str());
            break;
        }
        state.counters["scritte"] = e.scritte;
        // The order goes again, and with it the note that this workbook was imported: the next
        // run imports it as the first did.
        f.db.exec(QStringLiteral("DELETE FROM movimenti WHERE bannoc = ? AND bnumer = ?"),
                  {e.anno, e.numero});
        f.db.exec(QStringLiteral("DELETE FROM testa WHERE anno = ? AND numero = ?"), {e.anno, e.numero});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportaFoglio)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor: the quantity and barcode cells of every row through the workbook layer, then the
// look-ups and inserts over SQLite's C API.
void BM_ImportaFoglioFloor(benchmark::State &state)
{
    Fixture &f = benchsupport::fixture<Fixture>();
    benchsupport::measureImportFloor(state, f.db, [&f] {
        benchsupport::Readings readings;
        QString error;
        const auto book = workbook::Workbook::open(f.foglio, &error);
        if (!book)
            throw std::runtime_error(error.toStdString());
        const workbook::Sheet *sheet = book->sheet(0);
        readings.reserve(righe);
        for (int row = 2; row <= righe + 1; ++row)
            readings.emplace_back(QByteArray::number(qint64(sheet->cell(row, 2).number)),
                                  sheet->cell(row, 1).number);
        return readings;
    });
}
BENCHMARK(BM_ImportaFoglioFloor)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv);
}
