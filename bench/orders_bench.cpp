// Opening an order of 500 lines in the editor on the generated catalogue of 100,000 articles:
// the header load, the grid's lines and the full totalling with its catalogue refresh.
#include "bench/benchdata.h"
#include "bench/benchsupport.h"
#include "core/session.h"
#include "orders/editor/ordermodel.h"
#include "orders/orderstore.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <stdexcept>

namespace {

constexpr qint32 anno = 2099;
constexpr int righe = 500;

struct Ambiente : benchsupport::GeneratedSession
{
    qint32 numero = 0;
};

Ambiente &ambiente()
{
    Ambiente &a = benchsupport::fixture<Ambiente>();
    if (!a.open())
        return a;
    Session &s = *a.session;

    // An order of 500 lines over random articles; every fifth line knows only its barcode.
    Transaction tx(s.dati);
    orders::Header h;
    h.anno = anno;
    h.dataor = QDate(anno, 1, 1);
    orders::insertHeader(s.dati, h);
    a.numero = h.numero;
    QSqlQuery q =
        s.dati.exec(QStringLiteral("SELECT codare, eanare FROM codean ORDER BY random() LIMIT ?"), {righe});
    qint16 bns = 0;
    while (q.next()) {
        orders::Line l;
        l.bannoc = anno;
        l.bnumer = h.numero;
        l.bns = ++bns;
        l.articoli = bns % 5 == 0 ? 0 : q.value(0).toInt();
        l.eanrig = q.value(1).toString();
        l.unitam = bns % 2 ? QStringLiteral("CT") : QStringLiteral("PZ");
        l.prezzo = Currency::fromDouble(1.234);
        l.quantita = bns % 7 + 1;
        l.imballo = 6;
        l.iva = 10;
        orders::insertLine(s.dati, l);
    }
    tx.commit();
    if (bns != righe)
        throw std::runtime_error("the catalogue has too few barcodes");
    return a;
}

void BM_OpenOrder500Lines(benchmark::State &state)
{
    Ambiente &a = ambiente();
    Session &s = *a.session;
    for (auto _ : state) {
        s.anno_ordine = anno;
        s.numero_ordine = a.numero;
        s.codice_cliente = 1;
        const orders::HeaderView header = orders::caricaTestata(s);
        auto rows = orders::readLines(s.dati, orders::LineQuery::fromLine(anno, a.numero, s.prima_riga));
        const auto totals = orders::caltot(s);
        orders::testata(s);
        if (!totals || totals->numeroArticoli != righe || rows.size() != size_t(righe)) {
            state.SkipWithError("the order did not load");
            break;
        }
        benchmark::DoNotOptimize(header);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_OpenOrder500Lines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv);
}
