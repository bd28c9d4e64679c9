// The offers import (elabora) of a file of 200 promotions with 100 lines each (20,000 lines)
// into the 100,000-article catalogue: the participation filter, the catalogue look-ups and
// updates, and the rebuilding of the promotion tables in one transaction. Goal: under 1 s.
#include "bench/benchsupport.h"
#include "platform/db/database.h"
#include "platform/files/textfile.h"
#include "promotions/importofferte.h"
#include "promotions/offerte.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int numeroPromozioni = 200;
constexpr int righePerPromozione = 100;

struct Fixture : benchsupport::OpenDatabase
{
    QString offerte = data.dir.filePath(QStringLiteral("voriradura.txt"));
    QString adesioni = data.dir.filePath(QStringLiteral("darurazavev.txt"));

    Fixture() : OpenDatabase(benchsupport::withOrders(10))
    {
        const qint64 negozio =
            db.scalar(QStringLiteral("SELECT codfat FROM clienti WHERE codcliente = 1")).toLongLong();
        QSqlQuery q = db.exec(QStringLiteral("SELECT eanare, codare FROM codean ORDER BY rowid"));
        std::vector<std::pair<QString, qint32>> barcodes;
        while (q.next())
            barcodes.emplace_back(q.value(0).toString(), q.value(1).toInt());
        // Lines spread over the catalogue; one in twenty a barcode and article it lacks.
        QStringList lines;
        QStringList partecipa;
        for (int p = 1; p <= numeroPromozioni; ++p) {
            partecipa
                << QStringLiteral("2024%1%2S").arg(p, 5, 10, QChar(u'0')).arg(negozio, 6, 10, QChar(u'0'));
            for (int i = 0; i < righePerPromozione; ++i) {
                const qint64 n = qint64(p) * righePerPromozione + i;
                promozioni::RigaOfferta r;
                r.anno = 2024;
                r.numero = p;
                r.dataPromozione = QStringLiteral("01/03/24");
                if (n % 20 == 19) {
                    r.codice = QString::number(900000 + n).rightJustified(9, u'0');
                    r.ean = 2900000000000LL + n;
                } else {
                    const auto &[ean, codart] = barcodes.at((n * 7919) % barcodes.size());
                    r.codice = QString::number(codart).rightJustified(9, u'0');
                    r.ean = ean.toLongLong();
                }
                r.descrizione = QStringLiteral("ARTICOLO IN PROMOZIONE %1").arg(n);
                r.imballo = 6;
                r.unita = QStringLiteral("CT");
                r.iva = QStringLiteral("10");
                r.costo = 1000 + n % 5000;
                r.inizio = QStringLiteral("04/03/24");
                r.fine = QStringLiteral("17/03/24");
                r.tipo = QStringLiteral("L");
                r.pubblico = 2000 + n % 7000;
                r.nome = QStringLiteral("VOLANTINO %1").arg(p);
                r.stato = QStringLiteral("NORMALE");
                r.descrizioneLunga = QStringLiteral("DESCRIZIONE LUNGA DELL'ARTICOLO %1").arg(n);
                r.inizioSellIn = QStringLiteral("01/03/24");
                r.fineSellIn = QStringLiteral("10/03/24");
                r.desgru = QStringLiteral("ALIMENTARI");
                r.gruppo = QStringLiteral("0012");
                r.mostra = QStringLiteral("S");
                lines << promozioni::scriviOfferta(r);
            }
        }
        QString error;
        if (!textfile::writeLines(offerte, lines, &error) ||
            !textfile::writeLines(adesioni, partecipa, &error))
            throw std::runtime_error(error.toStdString());
    }
};

void BM_ImportOfferte(benchmark::State &state)
{
    Fixture &f = benchsupport::fixture<Fixture>();
    for (auto _ : state) {
        double ricarico = 0;
        const promozioni::EsitoImport e = promozioni::elabora(f.db, f.offerte, f.adesioni, ricarico);
        if (e.importate != numeroPromozioni * righePerPromozione || e.promozioni != numeroPromozioni)
            state.SkipWithError("import incomplete");
    }
}
BENCHMARK(BM_ImportOfferte)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv);
}
