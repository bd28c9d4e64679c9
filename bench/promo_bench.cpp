// The offers import (elabora) of a file of 200 promotions with 100 lines each (20,000 lines)
// into the 100,000-article catalogue: the participation filter, the catalogue look-ups and
// updates, and the rebuilding of the promotion tables in one transaction. Goal: under 1 s. Beside it
// the floor: the same look-ups and writes over SQLite's C API, the records already read.
#include "bench/benchsupport.h"
#include "platform/db/database.h"
#include "platform/files/textfile.h"
#include "promotions/importofferte.h"
#include "promotions/offerte.h"

#include <benchmark/benchmark.h>
#include <QDate>
#include <QSet>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace {

// Builds one set of synthetic promotion records and keeps it in two forms: text files whose paths
// go to the program's import, and a vector that a hand-written SQLite loop walks. Both forms are
// made in the fixture's constructor, before the timed loops start. The floor empties the promotion
// tables at the start of each pass, but the articles and barcodes it adds stay in the catalogue,
// so its later passes find them and take the update branch. Records must stay grouped by
// promotion, because the floor's line counter restarts when a new one appears.
constexpr int numeroPromozioni = 200;
constexpr int righePerPromozione = 100;

// The base class is constructed before the members, so data.dir already exists when the two paths
// below are initialised from it. A file that can't be written throws from the constructor, and no
// benchmark then runs on half a data set.
struct Fixture : benchsupport::OpenDatabase
{
    QString offerte = data.dir.filePath(QStringLiteral("voriradura.txt"));
    QString adesioni = data.dir.filePath(QStringLiteral("darurazavev.txt"));
    std::vector<promozioni::RigaOfferta> righe; // the records as the floor has them

    Fixture() : OpenDatabase(benchsupport::withOrders(10))
    {
        const qint64 negozio =
            db.scalar(QStringLiteral("SELECT codfat FROM clienti WHERE codcliente = 1")).toLongLong();
        // The fixed order gives the same barcode at the same index for a given catalogue, so the
        // records generated from it repeat from run to run.
        QSqlQuery q = db.exec(QStringLiteral("SELECT eanare, codare FROM codean ORDER BY rowid"));
        std::vector<std::pair<QString, qint32>> barcodes;
        while (q.next())
            barcodes.emplace_back(q.value(0).toString(), q.value(1).toInt());
        // Lines spread over the catalogue; one in twenty a barcode and article it lacks.
        QStringList lines;
        QStringList partecipa;
        for (int p = 1; p <= numeroPromozioni; ++p) {
            // Fixed-width row: year, promotion on five digits, shop on six, then S. Promotion 1
            // and a shop numbered 57 give 202400001000057S.
            partecipa
                << QStringLiteral("2024%1%2S").arg(p, 5, 10, QChar(u'0')).arg(negozio, 6, 10, QChar(u'0'));
            for (int i = 0; i < righePerPromozione; ++i) {
                // Unique across the whole file: it runs from 100 (p = 1, i = 0) to 20,099 (p =
                // 200, i = 99).
                const qint64 n = qint64(p) * righePerPromozione + i;
                promozioni::RigaOfferta r;
                r.anno = 2024;
                r.numero = p;
                r.dataPromozione = QStringLiteral("01/03/24");
                // True for i = 19, 39, 59, 79 and 99, so five lines in each promotion and 1,000 in
                // all. For n = 119 the code is 000900119 and the barcode 2900000000119.
                if (n % 20 == 19) {
                    r.codice = QString::number(900000 + n).rightJustified(9, u'0');
                    r.ean = 2900000000000LL + n;
                } else {
                    // Multiplying by a large prime makes neighbouring lines land far apart in the
                    // catalogue. With 100,000 barcodes, n = 100 picks index 91,900 and n = 101
                    // picks 99,819.
                    const auto &[ean, codart] = barcodes.at((n * 7919) % barcodes.size());
                    r.codice = QString::number(codart).rightJustified(9, u'0');
                    r.ean = ean.toLongLong();
                }
                r.descrizione = QStringLiteral("ARTICOLO IN PROMOZIONE %1").arg(n);
                r.imballo = 6;
                r.unita = QStringLiteral("CT");
                r.iva = QStringLiteral("10");
                // Prices are whole thousandths: the cost goes from 1000 to 5999, which the floor
                // divides by 1000 to store 1.0 to 5.999.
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
                righe.push_back(r);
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
        const promozioni::EsitoImport e =
            promozioni::elabora(f.db, f.offerte, f.adesioni, ricarico, QDate::currentDate());
        // A pass counts only if all 200 * 100 = 20,000 lines and all 200 promotions are reported
        // as imported; a faster but partial import is marked as an error.
        if (e.importate != numeroPromozioni * righePerPromozione || e.promozioni != numeroPromozioni)
            state.SkipWithError("import incomplete");
    }
}
BENCHMARK(BM_ImportOfferte)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor: both tables emptied, then for each record the barcode and the article looked up, the
// article given its offer (or the barcode and article added), the promotion's header on its first
// record and the line inserted, in one transaction; statements prepared once.
void BM_ImportOfferteFloor(benchmark::State &state)
{
    Fixture &f = benchsupport::fixture<Fixture>();
    sqlite3 *h = f.db.handle();
    benchsupport::CStatements statements(h);
    sqlite3_stmt *ean = statements.prepare("SELECT 1 FROM codean WHERE eanare = ? LIMIT 1");
    sqlite3_stmt *nuovoEan =
        statements.prepare("INSERT INTO codean (eanare, statoe, codare) VALUES (?, 'PROM', ?)");
    // Only whether a row comes back is used below; the selected columns are not read.
    sqlite3_stmt *articolo =
        statements.prepare("SELECT imbart, umart, desgru FROM articolo WHERE codart = ?");
    sqlite3_stmt *nuovoArticolo =
        statements.prepare("INSERT INTO articolo (codart, stato, desart, umart, imbart, przart, "
                           "przoff, ea1art) VALUES (?, 'PROM', ?, ?, ?, ?, ?, ?)");
    sqlite3_stmt *offerta =
        statements.prepare("UPDATE articolo SET przoff = ?, data1 = ?, data2 = ?, fl1art = 1, tipoff = ?, "
                           "numoff = ? WHERE codart = ?");
    sqlite3_stmt *testa =
        statements.prepare("INSERT INTO locte (codutente, numero, anno, dataor, dsccliente, Data1, Data2, "
                           "tipo) VALUES (1, ?, ?, ?, ?, ?, ?, ?)");
    sqlite3_stmt *riga = statements.prepare(
        "INSERT INTO locmo (bnumer, bannoc, bdator, bns, articoli, codafo, imballo, unitam, "
        "iva, costof, przpub, eanrig, descrizione, desgru, gruppo, desa100) VALUES (?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once. Most callers pass a temporary from
    // toUtf8(), which is gone before the statement is stepped.
    const auto text = [](sqlite3_stmt *st, int i, const QByteArray &value) {
        sqlite3_bind_text(st, i, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    };
    // Once a step fails, the && chains skip the later writes, while the look-ups and binds go on
    // to the end of the pass, where the error is reported.
    bool ok = true;
    for (auto _ : state) {
        // The deletes belong to the same transaction as the inserts, and they keep the two tables
        // from growing from pass to pass.
        ok = ok && sqlite3_exec(h, "BEGIN; DELETE FROM locte; DELETE FROM locmo", nullptr, nullptr,
                                nullptr) == SQLITE_OK;
        // Made anew for each pass, since the headers were just deleted and must all be inserted
        // again.
        QSet<qint64> testate;
        int bns = 0;
        for (const promozioni::RigaOfferta &r : f.righe) {
            const QByteArray barcode = r.eanTesto().toLatin1();
            const qint64 codart = r.codice.toLongLong();
            const double costo = double(r.costo) / 1000;
            text(ean, 1, barcode);
            const bool eanNoto = sqlite3_step(ean) == SQLITE_ROW;
            sqlite3_reset(ean);
            sqlite3_bind_int64(articolo, 1, codart);
            const bool articoloNoto = sqlite3_step(articolo) == SQLITE_ROW;
            // An unknown barcode is added, along with its article if that is missing too; an
            // existing article gains the barcode but no offer. A known barcode whose article is
            // missing changes nothing in the catalogue. The promotion line is inserted in every
            // case.
            if (!eanNoto) {
                text(nuovoEan, 1, barcode);
                sqlite3_bind_int64(nuovoEan, 2, codart);
                ok = ok && sqlite3_step(nuovoEan) == SQLITE_DONE;
                sqlite3_reset(nuovoEan);
                if (!articoloNoto) {
                    sqlite3_bind_int64(nuovoArticolo, 1, codart);
                    text(nuovoArticolo, 2, r.descrizione.toUtf8());
                    text(nuovoArticolo, 3, r.unita.toUtf8());
                    sqlite3_bind_int(nuovoArticolo, 4, r.imballo);
                    // The new article's ordinary price and offer price both start from the cost.
                    sqlite3_bind_double(nuovoArticolo, 5, costo);
                    sqlite3_bind_double(nuovoArticolo, 6, costo);
                    text(nuovoArticolo, 7, barcode);
                    ok = ok && sqlite3_step(nuovoArticolo) == SQLITE_DONE;
                    sqlite3_reset(nuovoArticolo);
                }
            } else if (articoloNoto) {
                sqlite3_bind_double(offerta, 1, costo);
                text(offerta, 2, r.inizio.toUtf8());
                text(offerta, 3, r.fine.toUtf8());
                text(offerta, 4, r.tipo.toUtf8());
                sqlite3_bind_int(offerta, 5, r.numero);
                sqlite3_bind_int64(offerta, 6, codart);
                ok = ok && sqlite3_step(offerta) == SQLITE_DONE;
                sqlite3_reset(offerta);
            }
            // Needed before the next record: SQLite refuses to bind a statement that has been
            // stepped and not reset.
            sqlite3_reset(articolo);
            // Year and number in one integer: 2024 and 7 give 2024000007. Keys stay distinct while
            // promotion numbers are below 1,000,000.
            const qint64 chiave = qint64(r.anno) * 1000000 + r.numero;
            if (!testate.contains(chiave)) {
                testate.insert(chiave);
                // Lines are numbered 1 to 100 within each promotion. If records of two promotions
                // were interleaved, one counter would run through both.
                bns = 0;
                sqlite3_bind_int(testa, 1, r.numero);
                sqlite3_bind_int(testa, 2, r.anno);
                text(testa, 3, r.dataPromozione.toUtf8());
                text(testa, 4, r.nome.toUtf8());
                text(testa, 5, r.inizio.toUtf8());
                text(testa, 6, r.fine.toUtf8());
                text(testa, 7, r.tipo.toUtf8());
                ok = ok && sqlite3_step(testa) == SQLITE_DONE;
                sqlite3_reset(testa);
            }
            // The running index must follow the INSERT's column list exactly, all sixteen of them;
            // a column added in one place has to be added at the same position in the other.
            int i = 1;
            sqlite3_bind_int(riga, i++, r.numero);
            sqlite3_bind_int(riga, i++, r.anno);
            text(riga, i++, r.dataPromozione.toUtf8());
            sqlite3_bind_int(riga, i++, ++bns);
            sqlite3_bind_int64(riga, i++, codart);
            // The code goes in twice: above as a number, here as the nine-character text with its
            // leading zeros.
            text(riga, i++, r.codice.toUtf8());
            sqlite3_bind_int(riga, i++, r.imballo);
            text(riga, i++, r.unita.toUtf8());
            text(riga, i++, r.iva.toUtf8());
            sqlite3_bind_double(riga, i++, costo);
            sqlite3_bind_double(riga, i++, double(r.pubblico) / 1000);
            text(riga, i++, barcode);
            text(riga, i++, r.descrizione.toUtf8());
            text(riga, i++, r.desgru.toUtf8());
            text(riga, i++, r.gruppo.toUtf8());
            text(riga, i++, r.descrizioneLunga.toUtf8());
            ok = ok && sqlite3_step(riga) == SQLITE_DONE;
            sqlite3_reset(riga);
        }
        ok = ok && sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) {
            state.SkipWithError(sqlite3_errmsg(h));
            break;
        }
    }
}
BENCHMARK(BM_ImportOfferteFloor)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

// The BENCHMARK lines have registered both functions during static initialisation, so only the
// command line is left to pass on.
int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv);
}
