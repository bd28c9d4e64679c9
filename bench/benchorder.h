#pragma once

// An order of many lines over random articles of the generated catalogue, for the benchmarks of
// the editor and of its totalling, and the opening of the order in the editor beside its floor.

#include "bench/benchsupport.h"
#include "orders/editor/ordermodel.h"
#include "orders/intestazione.h"
#include "orders/linetotal.h"
#include "orders/orderstore.h"
#include "orders/ordertotals.h"
#include "platform/db/database.h"

#include <benchmark/benchmark.h>
#include <optional>
#include <QDate>
#include <QSqlQuery>
#include <stdexcept>

namespace benchorder {

// Writes the header and `righe` lines of a new order of year `anno`, and gives its number. Every
// fifth line knows only its barcode; lines alternate "CT" and "PZ" and carry the unrounded total
// that quick entry writes, so that the first full totalling has work on each. Each line carries
// its article's own words and VAT rate, as the program's writers store them: none names another
// product.
inline qint32 ordine(Database &db, qint32 anno, int righe)
{
    Transaction tx(db);
    orders::Header h;
    h.anno = anno;
    h.dataor = QDate(anno, 1, 1);
    orders::insertHeader(db, h);
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT c.codare, c.eanare, a.desart, a.ivart FROM codean c JOIN articolo a ON "
                       "a.codart = c.codare ORDER BY random() LIMIT ?"),
        {righe});
    orders::LineWriter scrittore(db);
    int bns = 0;
    while (q.next()) {
        orders::Line l;
        l.bannoc = anno;
        l.bnumer = h.numero;
        l.bns = qint16(++bns);
        l.articoli = bns % 5 == 0 ? 0 : q.value(0).toInt();
        l.eanrig = q.value(1).toString();
        l.unitam = bns % 2 ? QStringLiteral("CT") : QStringLiteral("PZ");
        l.prezzo = Currency::fromDouble(1.234);
        l.quantita = bns % 7 + 1;
        l.imballo = 6;
        l.totrig = orders::totale::veloce(l.unitam, l.quantita, l.imballo, l.prezzo);
        l.descrizione = q.value(2).toString();
        l.iva = q.value(3).toInt();
        scrittore.write(l);
    }
    tx.commit();
    if (bns != righe)
        throw std::runtime_error("the catalogue has too few barcodes");
    return h.numero;
}

// A generated session whose current order has many lines.
struct Ambiente : benchsupport::GeneratedSession
{
    qint32 anno = 0;
    qint32 numero = 0;

    // The first call makes the session and the order of `righe` lines of year `anno`, which
    // becomes the session's current order: true then, so that the caller sets up further.
    bool apri(qint32 anno, int righe)
    {
        if (!open())
            return false;
        this->anno = anno;
        numero = ordine(session->dati, anno, righe);
        session->orderHandOver().makeCurrent(anno, numero, QString());
        session->codice_cliente = 1;
        return true;
    }
};

// The floor of a full totalling: one UPDATE ... FROM on the catalogue (only lines that change), the
// sums, the header; floating-point rounding in place of the exact currency rule.
inline std::optional<orders::OrderTotals> totaliSql(Database &db, qint32 anno, qint32 numero)
{
    db.exec(QStringLiteral(
                "UPDATE movimenti AS m SET tipoff = a.tipoff, tipart = a.tipart, desgru = a.desgru, "
                "codgru = a.codgru, dessot = a.dessot, des50 = a.desa50, articoli = a.codart, totrig = CASE "
                "m.unitam WHEN 'CT' THEN round(m.prezzo * m.quantita * m.imballo, 2) WHEN 'PZ' THEN "
                "round(m.prezzo * m.quantita, 2) ELSE m.totrig END FROM articolo AS a WHERE m.bnumer = ? "
                "AND m.bannoc = ? AND a.codart = CASE WHEN m.articoli <> 0 THEN m.articoli ELSE (SELECT "
                "codare FROM codean WHERE eanare = m.eanrig LIMIT 1) END AND (m.tipoff IS NOT a.tipoff OR "
                "m.tipart IS NOT a.tipart OR m.desgru IS NOT a.desgru OR m.codgru IS NOT a.codgru OR "
                "m.dessot IS NOT a.dessot OR m.des50 IS NOT a.desa50 OR m.articoli IS NOT a.codart OR "
                "m.totrig IS NOT CASE m.unitam WHEN 'CT' THEN round(m.prezzo * m.quantita * m.imballo, 2) "
                "WHEN 'PZ' THEN round(m.prezzo * m.quantita, 2) ELSE m.totrig END)"),
            {numero, anno});
    const auto sums = db.first(QStringLiteral("SELECT sum(totrig), sum(totrig * iva) / 100, sum(quantita), "
                                              "count(*) FROM movimenti WHERE bnumer = ? AND bannoc = ?"),
                               {numero, anno});
    if (!sums || sums->value(3).toInt() == 0)
        return std::nullopt;
    orders::OrderTotals t;
    t.imponibile = Currency::fromDouble(sums->value(0).toDouble());
    t.iva = Currency::fromDouble(sums->value(1).toDouble());
    t.totale = t.imponibile + t.iva;
    t.quantita = sums->value(2).toDouble();
    t.numeroArticoli = sums->value(3).toInt();
    db.update(QStringLiteral("testa"),
              {{QStringLiteral("totale"), t.totale.roundTo(2).toDouble()},
               {QStringLiteral("impon"), t.imponibile.roundTo(2).toDouble()},
               {QStringLiteral("iva"), t.iva.roundTo(2).toDouble()}},
              QStringLiteral("anno = ? AND numero = ?"), {anno, numero});
    return t;
}

using Totali = std::optional<orders::OrderTotals> (*)(Ambiente &);

// The program's full totalling of the order, and its floor.
inline std::optional<orders::OrderTotals> totaliProgramma(Ambiente &a)
{
    return orders::totalizza(a.session->dati, a.anno, a.numero, orders::TotalMode::Full);
}
inline std::optional<orders::OrderTotals> totaliFloor(Ambiente &a)
{
    return totaliSql(a.session->dati, a.anno, a.numero);
}

// Opening the order in the editor: header, every line from the first, the full totalling, the
// header written back. With range 1 every line's catalogue fields are cleared first (outside the
// timing), so that the refresh writes each line, as at the first opening after an import.
inline void apertura(benchmark::State &state, Ambiente &a, int righe, Totali totali)
{
    Session &s = *a.session;
    for (auto _ : state) {
        if (state.range(0)) {
            state.PauseTiming();
            s.dati.exec(QStringLiteral("UPDATE movimenti SET tipoff = NULL, desgru = NULL WHERE bannoc = ?"),
                        {a.anno});
            state.ResumeTiming();
        }
        s.orderHandOver().makeCurrent(a.anno, a.numero, QString());
        s.codice_cliente = 1;
        const orders::HeaderView header = orders::caricaTestata(s);
        auto rows = orders::readLines(s.dati, orders::LineQuery::fromLine(a.anno, a.numero, s.prima_riga));
        const auto totals = totali(a);
        orders::testata(s.dati, s.chiave(), orders::intestazione(s));
        if (!totals || totals->numeroArticoli < righe || rows.size() < size_t(righe)) {
            state.SkipWithError("the order did not load");
            break;
        }
        benchmark::DoNotOptimize(header);
        benchmark::DoNotOptimize(rows);
    }
}

} // namespace benchorder
