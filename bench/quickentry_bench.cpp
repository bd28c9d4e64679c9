// Quick line entry look-ups on the generated catalogue of 100,000 articles: by barcode (codean,
// then the article) and by article code.
#include "bench/benchdata.h"
#include "bench/benchsupport.h"
#include "orders/lists/ord01logic.h"
#include "platform/db/database.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <stdexcept>

namespace {

struct Catalogo
{
    std::unique_ptr<benchsupport::GeneratedDatabase> data;
    Database db;
    QStringList barcode; // a sample of the catalogue's barcodes
    QStringList codici;  // and of its article codes
};

// One catalogue for every benchmark of the run.
Catalogo &catalogo()
{
    Catalogo &c = benchsupport::fixture<Catalogo>();
    if (c.db.isOpen())
        return c;
    c.data = std::make_unique<benchsupport::GeneratedDatabase>();
    QString error;
    if (!c.db.open(c.data->path, &error))
        throw std::runtime_error(error.toStdString());
    QSqlQuery q = c.db.exec(QStringLiteral("SELECT eanare, codare FROM codean ORDER BY random() LIMIT 4096"));
    while (q.next()) {
        c.barcode << q.value(0).toString();
        c.codici << q.value(1).toString();
    }
    if (c.barcode.isEmpty())
        throw std::runtime_error("the catalogue has no barcodes");
    return c;
}

void misura(benchmark::State &state, const QStringList &testi, orders::veloce::Modo modo)
{
    Database &db = catalogo().db;
    qsizetype i = 0;
    for (auto _ : state) {
        const auto codice = orders::veloce::classificaInvio(testi.at(i++ % testi.size()), modo);
        auto a = orders::veloce::trovaArticolo(db, codice);
        if (!a) {
            state.SkipWithError("article not found");
            break;
        }
        benchmark::DoNotOptimize(a);
    }
}

void BM_QuickEntryByBarcode(benchmark::State &state)
{
    misura(state, catalogo().barcode, orders::veloce::Modo::CodiceEan);
}
BENCHMARK(BM_QuickEntryByBarcode)->Unit(benchmark::kMicrosecond);

void BM_QuickEntryByCode(benchmark::State &state)
{
    misura(state, catalogo().codici, orders::veloce::Modo::NrRiga);
}
BENCHMARK(BM_QuickEntryByCode)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv);
}
