#include "orders/ordertotals.h"

#include "database/catalogue.h"
#include "database/ordinisql.h"
#include "orders/linetotal.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "platform/db/sqlfunction.h"
#include "platform/db/statement.h"

#include <memory>
#include <QStringList>

namespace orders {

namespace {

// The line rule of a full run as an SQL function: the stored total a "CT" or "PZ" line gets from
// its unit, quantity, pack and price, any other its own on the currency's scale. The arguments
// read as the line reader reads them, so the set-based run stores what a run line by line would.
QVariant ricalcoloRiga(const QVariantList &a)
{
    return totale::ricalcolo(a.at(0).toString(), a.at(1).toDouble(), a.at(2).toDouble(),
                             Currency::fromDouble(a.at(3).toDouble()),
                             Currency::fromDouble(a.at(4).toDouble()))
        .toDouble();
}

// The article of a line: its own code, or in a full run the article of its barcode by the one
// look-up, 0 when none.
const QString codiceRiga = QStringLiteral("coalesce(CAST(m.articoli AS INTEGER), 0)");
const QString codiceRigaOBarcode =
    QStringLiteral("CASE WHEN coalesce(CAST(m.articoli AS INTEGER), 0) <> 0 THEN CAST(m.articoli AS INTEGER) "
                   "ELSE coalesce(%1, 0) END")
        .arg(catalogo::articoloDelBarcodeSql(QStringLiteral("m.eanrig")));

// One statement refreshes every line of the order whose article the catalogue holds and that still
// waits to be sent: a line that went (flagged, or of an order sent whole) stays as the distributor
// has it, whatever the catalogue says today. Only lines whose fields change are written (binary
// comparison: a refresh may change a letter's case).
QString refreshSql(TotalMode mode)
{
    QStringList fields{QStringLiteral("tipoff = a.tipoff"), QStringLiteral("tipart = a.tipart"),
                       QStringLiteral("desgru = a.desgru"), QStringLiteral("codgru = a.codgru")};
    if (mode == TotalMode::Full)
        fields << QStringLiteral("dessot = a.dessot") << QStringLiteral("des50 = a.desa50")
               << QStringLiteral("totrig = tarvek_ricalcolo(m.unitam, m.quantita, m.imballo, m.prezzo, "
                                 "m.totrig)")
               << QStringLiteral("articoli = a.codart");
    QStringList changed;
    for (const QString &f : fields) {
        const qsizetype eq = f.indexOf(QLatin1String(" = "));
        changed << QStringLiteral("m.%1 IS NOT %2 COLLATE BINARY").arg(f.left(eq), f.mid(eq + 3));
    }
    return QStringLiteral("UPDATE movimenti AS m SET %1 FROM articolo AS a WHERE m.bnumer = ? AND "
                          "m.bannoc = ? AND %4 AND NOT EXISTS (SELECT 1 FROM testa t WHERE t.anno = m.bannoc "
                          "AND t.numero = m.bnumer AND %5 = 'T') AND a.codart = (%2) AND (%3)")
        .arg(fields.join(QStringLiteral(", ")), mode == TotalMode::Full ? codiceRigaOBarcode : codiceRiga,
             changed.join(QStringLiteral(" OR ")), ordinisql::rigaDaInviare(QStringLiteral("m")),
             ordinisql::stato(QStringLiteral("t")));
}

// The sums an order's header totals were last stored from, with the database's stamp of that
// moment: while the stamp holds, nothing changed the order's lines or its totals since.
struct SommeRicordate
{
    OrderKey ordine;
    SommeRighe somme;
    std::optional<Database::ChangeStamp> stamp;
};

} // namespace

std::optional<SommeRighe> ricordate(Database &db, qint32 anno, qint32 numero)
{
    const SommeRicordate &r = db.kept<SommeRicordate>();
    if (r.stamp && r.ordine == OrderKey{anno, numero} && *r.stamp == db.changeStamp())
        return r.somme;
    return std::nullopt;
}

void ricorda(Database &db, qint32 anno, qint32 numero, const SommeRighe &somme)
{
    SommeRicordate &r = db.kept<SommeRicordate>();
    r.ordine = {anno, numero};
    r.somme = somme;
    r.stamp = db.changeStamp();
}

namespace {

// The sums in line order, each field read as the line reader reads it.
SommeRighe leggiSomme(Database &db, qint32 anno, qint32 numero)
{
    Statement &lines =
        keptStatement(db, QStringLiteral("SELECT totrig, iva, quantita FROM movimenti WHERE "
                                         "bnumer = ? AND bannoc = ? ORDER BY bannoc, bnumer, bns"));
    lines.bind(0, numero);
    lines.bind(1, anno);
    SommeRighe s;
    try {
        const int totrig = lines.column("totrig"), iva = lines.column("iva"),
                  quantita = lines.column("quantita");
        while (lines.step()) {
            Line l;
            l.totrig = Currency::fromDouble(lines.value(totrig).toDouble());
            l.iva = lines.value(iva).toInt();
            l.quantita = lines.value(quantita).toDouble();
            s.aggiungi(l);
        }
    } catch (...) {
        lines.reset();
        throw;
    }
    lines.reset();
    return s;
}

} // namespace

void SommeRighe::aggiungi(const Line &line)
{
    // The total as stored and read back.
    const Currency totrig = Currency::fromDouble(line.totrig.toDouble());
    imponibile += totrig;
    ivaPerCento += totrig * qint64(line.iva);
    quantita += line.quantita;
    ++righe;
}

void SommeRighe::togli(const Line &line)
{
    const Currency totrig = Currency::fromDouble(line.totrig.toDouble());
    imponibile -= totrig;
    ivaPerCento -= totrig * qint64(line.iva);
    quantita -= line.quantita;
    --righe;
}

OrderTotals SommeRighe::totali() const
{
    OrderTotals t;
    t.imponibile = imponibile;
    t.iva = ivaPerCento * 0.01;
    t.totale = t.imponibile + t.iva;
    t.quantita = quantita;
    t.numeroArticoli = righe;
    return t;
}

SommeRighe somme(Database &db, qint32 anno, qint32 numero)
{
    if (const auto s = ricordate(db, anno, numero))
        return *s;
    return leggiSomme(db, anno, numero);
}

std::optional<OrderTotals> registraTotali(Database &db, qint32 anno, qint32 numero, const SommeRighe &somme)
{
    db.requireTransaction("registraTotali");
    if (somme.righe == 0) {
        // The last line gone: the order totals zero, not what its lines once made.
        Statement &azzera =
            keptStatement(db, QStringLiteral("UPDATE testa SET totale = 0, impon = 0, iva = 0 "
                                             "WHERE anno = ? AND numero = ? AND totale IS NOT NULL"));
        azzera.bind(0, anno);
        azzera.bind(1, numero);
        azzera.run();
        ricorda(db, anno, numero, somme);
        return std::nullopt;
    }
    const OrderTotals t = somme.totali();
    // Sums are rounded once, when stored, and stored exact: the list shows to the cent what the
    // lines make, however large.
    Statement &totali = keptStatement(
        db, QStringLiteral("UPDATE testa SET totale = ?, impon = ?, iva = ? WHERE anno = ? AND numero = ?"));
    totali.bind(0, t.totale.roundTo(2).toDouble());
    totali.bind(1, t.imponibile.roundTo(2).toDouble());
    totali.bind(2, t.iva.roundTo(2).toDouble());
    totali.bind(3, anno);
    totali.bind(4, numero);
    totali.run();
    ricorda(db, anno, numero, somme);
    return t;
}

std::optional<OrderTotals> totaliOrdine(Database &db, qint32 anno, qint32 numero)
{
    if (const auto s = ricordate(db, anno, numero))
        return s->righe == 0 ? std::nullopt : std::optional(s->totali());
    Transaction tx(db);
    const auto t = registraTotali(db, anno, numero, leggiSomme(db, anno, numero));
    tx.commit();
    return t;
}

std::optional<OrderTotals> totalizza(Database &db, qint32 anno, qint32 numero, TotalMode mode)
{
    // One transaction for the whole run: a failure leaves the order as it was.
    Transaction tx(db);
    if (mode == TotalMode::Full)
        sqlfunction::define(db, "tarvek_ricalcolo", 5, ricalcoloRiga);
    {
        Statement refresh(db, refreshSql(mode));
        refresh.bind(0, numero);
        refresh.bind(1, anno);
        refresh.run();
    }
    const auto t = registraTotali(db, anno, numero, leggiSomme(db, anno, numero));
    noteChange(db, OrderChange::Lines, anno, numero);
    tx.commit();
    return t;
}

} // namespace orders
