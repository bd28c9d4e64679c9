#include "orders/orderstore.h"

#include "database/ordinisql.h"
#include "orders/ordertotals.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"

#include <algorithm>
#include <unordered_map>

// The merge of an append: the lines it adds to and the lines it adds, in one pass; and the one
// writer of lines after an order's last.
namespace orders {

namespace {

// A line's amounts as stored, and whether it went.
struct Stored
{
    Line importi;
    bool inviata = false;
};

// Every line of the order as stored, by its number: one pass, as the merge rewrites many of them.
std::unordered_map<qint32, Stored> storedLines(Database &db, qint32 anno, qint32 numero)
{
    Statement &read = keptStatement(
        db, QStringLiteral("SELECT bns, totrig, iva, quantita, colli, %1 FROM movimenti WHERE bannoc = ? AND "
                           "bnumer = ?")
                .arg(ordinisql::rigaInviata()));
    read.bind(0, anno);
    read.bind(1, numero);
    std::unordered_map<qint32, Stored> lines;
    while (read.step()) {
        Stored &s = lines[qint32(read.integer(0))];
        s.importi.totrig = Currency::fromDouble(read.number(1).value_or(0));
        s.importi.iva = qint32(read.integer(2));
        s.importi.quantita = read.number(3).value_or(0);
        s.importi.colli = read.number(4).value_or(0);
        s.inviata = read.integer(5) != 0;
    }
    read.reset();
    return lines;
}

} // namespace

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
        writer.write(line);
        totali.aggiungi(line);
        if (perLine)
            perLine(i);
    }
    return prima;
}

qint32 unisciRighe(Database &db, qint32 anno, qint32 numero, const std::vector<Line> &cambiate,
                   std::vector<Line> nuove, const std::function<void()> &perLine)
{
    if (cambiate.empty() && nuove.empty())
        return 0;
    const QString nonFatto = QStringLiteral("nessuna riga aggiunta");
    Transaction tx(db);
    // Read in the write's transaction: a sending that marked the order meanwhile is seen here.
    richiediDaInviare(db, anno, numero, nonFatto);
    SommeRighe totali = somme(db, anno, numero);
    const std::unordered_map<qint32, Stored> righe =
        cambiate.empty() ? std::unordered_map<qint32, Stored>{} : storedLines(db, anno, numero);
    Statement &scrivi =
        keptStatement(db, QStringLiteral("UPDATE movimenti SET quantita = ?, colli = ?, totrig = ? "
                                         "WHERE bannoc = ? AND bnumer = ? AND bns = ?"));
    // The lines sent that gained pieces: their gain goes first among the new lines.
    std::vector<Line> aggiunte;
    qint32 primaCambiata = 0;
    for (const Line &l : cambiate) {
        const auto trovata = righe.find(l.bns);
        if (trovata == righe.end())
            throw Refused(QStringLiteral("La riga %1 dell'ordine %2/%3 non c'è più: %4.")
                              .arg(l.bns)
                              .arg(numero)
                              .arg(anno)
                              .arg(nonFatto)
                              .toStdString());
        const Stored *prima = &trovata->second;
        if (prima->inviata) {
            const double piu = l.quantita - prima->importi.quantita;
            if (piu == 0 && l.colli == prima->importi.colli)
                continue;
            if (piu <= 0)
                throw Refused(rigaInviata(db, anno, numero, l.bns,
                                          QStringLiteral("la sua quantità non è stata cambiata"))
                                  ->toStdString());
            Line aggiunta = *rigaIntera(db, anno, numero, l.bns);
            aggiunta.quantita = piu;
            aggiunta.colli = l.colli - prima->importi.colli;
            aggiunta.totrig = l.totrig - prima->importi.totrig;
            aggiunta.sel = QString();
            aggiunte.push_back(std::move(aggiunta));
            if (perLine)
                perLine();
            continue;
        }
        scrivi.bind(0, l.quantita);
        scrivi.bind(1, l.colli);
        scrivi.bind(2, l.totrig.toDouble());
        scrivi.bind(3, anno);
        scrivi.bind(4, numero);
        scrivi.bind(5, qint64(l.bns));
        scrivi.run();
        Line dopo = prima->importi;
        dopo.quantita = l.quantita;
        dopo.totrig = l.totrig;
        totali.togli(prima->importi);
        totali.aggiungi(dopo);
        primaCambiata = primaCambiata == 0 ? l.bns : std::min<qint32>(primaCambiata, l.bns);
        if (perLine)
            perLine();
    }
    // The gains of lines sent were counted as their lines were read.
    const size_t guadagni = aggiunte.size();
    nuove.insert(nuove.begin(), std::make_move_iterator(aggiunte.begin()),
                 std::make_move_iterator(aggiunte.end()));
    const qint32 primaNuova = accoda(db, anno, numero, nuove, totali, [&](size_t i) {
        if (perLine && i >= guadagni)
            perLine();
    });
    const qint32 ultima = nuove.empty() ? 0 : primaNuova + qint32(nuove.size()) - 1;
    registraTotali(db, anno, numero, totali);
    noteChange(db, OrderChange::Lines, anno, numero, primaCambiata ? primaCambiata : primaNuova);
    tx.commit();
    return ultima;
}

} // namespace orders
