// Importing a 10,000-row order sheet (.xlsx: quantity and barcode) into a new order of the
// 100,000-article catalogue, the workbook's reading included (goal: under 1 s).
#include "bench/benchsupport.h"
#include "platform/db/database.h"
#include "spreadsheets/foglioordine.h"
#include "tests/spreadsheets/foglio_support.h"

#include <QSqlQuery>

namespace {

constexpr int righe = 10000;

struct Fixture
{
    benchsupport::GeneratedDatabase data{options()};
    Database db;
    QString foglio;

    static benchdata::Options options()
    {
        benchdata::Options o;
        o.orders = 100;
        return o;
    }

    Fixture()
    {
        QString error;
        if (!db.open(data.path, &error))
            throw std::runtime_error(error.toStdString());
        QSqlQuery q = db.exec(QStringLiteral("SELECT eanare FROM codean ORDER BY rowid"));
        QStringList barcodes;
        while (q.next())
            barcodes << q.value(0).toString();
        // Rows spread over the catalogue's barcodes, one in a hundred unknown, a heading on top.
        foglitest::Foglio f{QStringLiteral("Ordine"), {{QStringLiteral("Qta"), QStringLiteral("Ean")}}};
        for (int i = 0; i < righe; ++i) {
            const QString code = i % 100 == 99 ? QStringLiteral("9999999999999")
                                               : barcodes.at((qint64(i) * 7919) % barcodes.size());
            f.righe.push_back({double(1 + i % 24), code.toDouble()});
        }
        foglio = data.dir.filePath(QStringLiteral("ordine.xlsx"));
        if (!foglitest::scriviXlsx(foglio, {f}, &error))
            throw std::runtime_error(error.toStdString());
    }
};

void BM_ImportaFoglio(benchmark::State &state)
{
    static Fixture f;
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
