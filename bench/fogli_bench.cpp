// Importing a 10,000-row order sheet (.xlsx: quantity and barcode) into a new order of the
// 100,000-article catalogue, the workbook's reading included (goal: under 1 s).
#include "bench/benchsupport.h"
#include "platform/db/database.h"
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
        if (!e.scritto())
            state.SkipWithError(e.messaggio.toStdString().c_str());
        state.counters["scritte"] = e.scritte;
    }
}
BENCHMARK(BM_ImportaFoglio)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv);
}
