#include "orders/linetotal.h"
#include "orders/orderstore.h"

#include "database/ordinisql.h"
#include "orders/ordertotals.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"

#include <algorithm>

// The merge of an append: the lines it adds to and the lines it adds, in one pass; the one rule of
// a line that went (never changed; what it gained waits as a new line); and the one writer of
// lines after an order's last.
namespace orders {

namespace {

[[noreturn]] void rigaMancante(qint32 anno, qint32 numero, qint32 bns, const QString &nonFatto)
{
    throw Refused(QStringLiteral("La riga %1 dell'ordine %2/%3 non c'è più: %4.")
                      .arg(bns)
                      .arg(numero)
                      .arg(anno)
                      .arg(nonFatto)
                      .toStdString());
}

bool stessiImporti(const Line &a, const Line &b)
{
    return a.quantita == b.quantita && a.colli == b.colli && a.totrig == b.totrig;
}

} // namespace

Currency totaleDellaRiga(const Line &line)
{
    return totale::ricalcolo(line.unitam, line.quantita, line.imballo, line.prezzo, line.totrig);
}

qint32 accoda(Database &db, qint32 anno, qint32 numero, std::vector<Line> &lines, SommeRighe &totali,
              const std::function<void(size_t)> &perLine)
{
    // The last line, to check the bound before anything is written.
    qint32 bns = ultimaRiga(db, anno, numero);
    if (qint64(bns) + qint64(lines.size()) > righeMassime)
        throw Refused(QStringLiteral("L'ordine %1/%2 è al completo: la sua ultima riga è la %3 e un ordine "
                                     "non può avere più di %4 righe. Nessuna riga aggiunta.")
                          .arg(numero)
                          .arg(anno)
                          .arg(bns)
                          .arg(righeMassime)
                          .toStdString());
    const qint32 prima = bns + 1;
    if (lines.empty())
        return prima;
    LineWriter writer(db);
    for (size_t i = 0; i < lines.size(); ++i) {
        Line &line = lines[i];
        line.bannoc = anno;
        line.bnumer = numero;
        line.bns = qint16(++bns);
        line.bflag3 = false;
        line.totrig = totaleDellaRiga(line);
        line.identita = writer.write(line);
        totali.aggiungi(line);
        if (perLine)
            perLine(i);
    }
    return prima;
}

qint32 dividiRighe(Database &db, qint32 anno, qint32 numero, const std::vector<Divisione> &divisioni,
                   std::map<qint32, qint64> *aggiunte)
{
    if (divisioni.empty())
        return 0;
    const QString nonFatto = QStringLiteral("nessuna riga cambiata");
    Transaction tx(db);
    // Read in the write's transaction: a sending that marked the order meanwhile is seen here.
    richiediDaInviare(db, anno, numero, nonFatto);
    SommeRighe totali = somme(db, anno, numero);
    Statement &scrivi =
        keptStatement(db, QStringLiteral("UPDATE movimenti SET quantita = ?, colli = ?, totrig = ? "
                                         "WHERE bannoc = ? AND bnumer = ? AND bns = ?"));
    std::vector<Line> attesa;
    std::vector<qint32> diChi; // the line each of them is the rest of
    qint32 primaCambiata = 0;
    for (const Divisione &d : divisioni) {
        const std::optional<Line> ora = rigaIntera(db, anno, numero, d.bns);
        if (!ora)
            rigaMancante(anno, numero, d.bns, nonFatto);
        Line andata = *ora;
        if (d.andata) {
            andata.quantita = d.andata->quantita;
            andata.colli = d.andata->colli;
            andata.totrig = d.andata->totrig;
        } else if (d.intera.quantita <= ora->quantita &&
                   !(d.intera.quantita == ora->quantita && d.intera.colli == ora->colli)) {
            // What went cannot be taken back.
            throw Refused(QStringLiteral("La riga %1 dell'ordine %2/%3 è già stata inviata: la sua quantità "
                                         "non è stata cambiata.")
                              .arg(d.bns)
                              .arg(numero)
                              .arg(anno)
                              .toStdString());
        }
        if (!stessiImporti(andata, *ora)) {
            // A line that went is never changed.
            if (const auto inviata = rigaInviata(db, anno, numero, d.bns, nonFatto))
                throw Refused(inviata->toStdString());
            scrivi.bind(0, andata.quantita);
            scrivi.bind(1, andata.colli);
            scrivi.bind(2, andata.totrig.toDouble());
            scrivi.bind(3, anno);
            scrivi.bind(4, numero);
            scrivi.bind(5, qint64(d.bns));
            scrivi.run();
            totali.togli(*ora);
            totali.aggiungi(andata);
            primaCambiata = primaCambiata == 0 ? d.bns : std::min(primaCambiata, d.bns);
        }
        if (d.intera.quantita <= andata.quantita)
            continue;
        Line aggiunta = andata;
        aggiunta.quantita = d.intera.quantita - andata.quantita;
        aggiunta.colli = d.intera.colli - andata.colli;
        aggiunta.totrig = d.intera.totrig - andata.totrig;
        aggiunta.bflag3 = false;
        aggiunta.sel = QString();
        attesa.push_back(std::move(aggiunta));
        diChi.push_back(d.bns);
    }
    const qint32 prima = accoda(db, anno, numero, attesa, totali);
    if (aggiunte)
        for (size_t i = 0; i < attesa.size(); ++i)
            (*aggiunte)[diChi[i]] = attesa[i].identita;
    registraTotali(db, anno, numero, totali);
    noteChange(db, OrderChange::Lines, anno, numero, primaCambiata ? primaCambiata : prima);
    tx.commit();
    return attesa.empty() ? 0 : prima + qint32(attesa.size()) - 1;
}

namespace {

// The changed lines' new amounts gathered in a table, so that the lines are rewritten from it in one
// statement.
void raccogliCambiate(Database &db, const std::vector<Line> &cambiate, const std::function<void()> &perLine)
{
    db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS unione_righe (bns INTEGER PRIMARY KEY, "
                           "quantita REAL, colli REAL, totrig REAL)"));
    db.exec(QStringLiteral("DELETE FROM temp.unione_righe"));
    Statement &metti = keptStatement(
        db, QStringLiteral("INSERT OR REPLACE INTO temp.unione_righe (bns, quantita, colli, totrig) "
                           "VALUES (?, ?, ?, ?)"));
    for (const Line &l : cambiate) {
        metti.bind(0, qint64(l.bns));
        metti.bind(1, l.quantita);
        metti.bind(2, l.colli);
        metti.bind(3, totaleDellaRiga(l).toDouble());
        metti.run();
        if (perLine)
            perLine();
    }
}

// A statement over the gathered lines and the order's, whether each line went in it as %1.
Statement &conRighe(Database &db, qint32 anno, qint32 numero, const char *sql)
{
    Statement &st =
        keptStatement(db, QString::fromLatin1(sql).arg(ordinisql::rigaInviata(QStringLiteral("m"))));
    st.bind(0, anno);
    st.bind(1, numero);
    return st;
}

// The gathered lines still to send rewritten at once; true when every gathered line was.
bool riscriviDaInviare(Database &db, qint32 anno, qint32 numero)
{
    Statement &scrivi =
        conRighe(db, anno, numero,
                 "UPDATE movimenti AS m SET quantita = u.quantita, colli = u.colli, totrig = u.totrig FROM "
                 "temp.unione_righe AS u WHERE m.bannoc = ? AND m.bnumer = ? AND m.bns = u.bns AND NOT %1");
    scrivi.run();
    return scrivi.changes() >=
           db.scalar(QStringLiteral("SELECT COUNT(*) FROM temp.unione_righe")).toLongLong();
}

// The gathered lines that went, each with the whole it now holds, in line order. A gathered line the
// order no longer holds refuses the merge.
std::vector<Divisione> righeAndate(Database &db, qint32 anno, qint32 numero, const QString &nonFatto)
{
    Statement &stato = conRighe(db, anno, numero,
                                "SELECT u.bns, m.bns IS NULL AS mancante, u.quantita, u.colli, u.totrig FROM "
                                "temp.unione_righe AS u LEFT JOIN movimenti AS m ON m.bannoc = ? AND "
                                "m.bnumer = ? AND m.bns = u.bns WHERE m.bns IS NULL OR %1 ORDER BY u.bns");
    const int cBns = stato.column("bns"), cMancante = stato.column("mancante"),
              cQuantita = stato.column("quantita"), cColli = stato.column("colli"),
              cTotrig = stato.column("totrig");
    std::vector<Divisione> andate;
    while (stato.step()) {
        const qint32 bns = qint32(stato.integer(cBns));
        if (stato.integer(cMancante) != 0) {
            stato.reset();
            rigaMancante(anno, numero, bns, nonFatto);
        }
        Divisione d;
        d.bns = bns;
        d.intera.quantita = stato.number(cQuantita).value_or(0);
        d.intera.colli = stato.number(cColli).value_or(0);
        d.intera.totrig = Currency::fromDouble(stato.number(cTotrig).value_or(0));
        andate.push_back(std::move(d));
    }
    stato.reset();
    return andate;
}

// The first line rewritten in place (0: none); the lines that went were divided instead.
qint32 primaRiscritta(const std::vector<Line> &cambiate, const std::vector<Divisione> &andate)
{
    qint32 prima = 0;
    for (const Line &l : cambiate)
        if (std::none_of(andate.begin(), andate.end(), [&l](const Divisione &d) { return d.bns == l.bns; }))
            prima = prima == 0 ? l.bns : std::min<qint32>(prima, l.bns);
    return prima;
}

// The changed lines written: those still to send rewritten, those that went divided (their gain goes
// first among the new lines, into unione). The first line rewritten in place (0: none).
qint32 aggiornaCambiate(Database &db, qint32 anno, qint32 numero, const std::vector<Line> &cambiate,
                        const QString &nonFatto, const std::function<void()> &perLine, Unione &unione)
{
    raccogliCambiate(db, cambiate, perLine);
    std::vector<Divisione> andate;
    if (!riscriviDaInviare(db, anno, numero)) {
        andate = righeAndate(db, anno, numero, nonFatto);
        unione.ultima = dividiRighe(db, anno, numero, andate, &unione.divise);
    }
    return primaRiscritta(cambiate, andate);
}

} // namespace

Unione unisciRighe(Database &db, qint32 anno, qint32 numero, const std::vector<Line> &cambiate,
                   std::vector<Line> nuove, const std::function<void()> &perLine)
{
    Unione unione;
    if (cambiate.empty() && nuove.empty())
        return unione;
    const QString nonFatto = QStringLiteral("nessuna riga aggiunta");
    Transaction tx(db);
    // Read in the write's transaction: a sending that marked the order meanwhile is seen here.
    richiediDaInviare(db, anno, numero, nonFatto);
    const qint32 primaCambiata =
        cambiate.empty() ? 0 : aggiornaCambiate(db, anno, numero, cambiate, nonFatto, perLine, unione);
    // The header's totals once, from the lines as they now stand.
    SommeRighe totali = somme(db, anno, numero);
    const qint32 primaNuova = accoda(db, anno, numero, nuove, totali, [&](size_t) {
        if (perLine)
            perLine();
    });
    if (!nuove.empty())
        unione.ultima = primaNuova + qint32(nuove.size()) - 1;
    registraTotali(db, anno, numero, totali);
    noteChange(db, OrderChange::Lines, anno, numero, primaCambiata ? primaCambiata : primaNuova);
    tx.commit();
    for (const Line &l : nuove)
        unione.nuove.push_back(l.identita);
    return unione;
}

} // namespace orders
