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

struct Catalogo : benchsupport::OpenDatabase
{
    QStringList barcode; // a sample of the catalogue's barcodes
    QStringList codici;  // and of its article codes

    Catalogo()
    {
        QSqlQuery q =
            db.exec(QStringLiteral("SELECT eanare, codare FROM codean ORDER BY random() LIMIT 4096"));
        while (q.next()) {
            barcode << q.value(0).toString();
            codici << q.value(1).toString();
        }
        if (barcode.isEmpty())
            throw std::runtime_error("the catalogue has no barcodes");
    }
};

// One catalogue for every benchmark of the run.
Catalogo &catalogo()
{
    return benchsupport::fixture<Catalogo>();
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
