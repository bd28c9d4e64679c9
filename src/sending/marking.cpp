/*
 * Records which orders and lines a document carried, checks them against what is stored now, then
 * marks them as sent. A selection becomes a SentOrders holding the content, sites and identities
 * read at that moment. Both the check and the marking compare that snapshot with a fresh reading,
 * the Riscontro, so neither relies on numbers alone. The check yields refusals that can be put
 * into words for the clerk; the marking runs in one transaction per call. The mail variant also
 * flags lines "X" and builds the copy's records from those flags, which a later call clears.
 */
#include "sending/marking.h"

#include "database/catalogue.h"
#include "orders/dainviare.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "sending/orderfile.h"
#include "sending/riscontro.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace sending {

SentOrders SentOrders::from(const Selection &selection, Documento documento, const QSet<LineKey> &leftOut)
{
    SentOrders sent;
    sent.orders = selection.orders;
    sent.leftOut = leftOut;
    sent.carried.reserve(selection.lines.size());
    for (const SelectedLine &l : selection.lines)
        if (!leftOut.contains(l.key))
            sent.carried.insert(l.key);
    // Must come after the loop above: annota notes content and identity only for lines already in
    // carried.
    sent.annota(selection, documento);
    return sent;
}

void SentOrders::annota(const Selection &selection, Documento documento)
{
    // Later comparisons look at these fields alone, so a change to a field the document does not
    // carry refuses nothing.
    campi = campiDi(documento);
    contenuto.reserve(carried.size());
    for (const SelectedLine &l : selection.lines) {
        if (carried.contains(l.key)) {
            contenuto.insert(l.key, contenutoDi(l, documento));
            // An identity of 0 counts as unknown and is not stored, so the maps never hold a 0
            // that could pass for a real one.
            if (l.identita != 0)
                identita.insert(l.key, l.identita);
        }
        // Outside the carried test on purpose: an order whose selected lines were all left out
        // still gets its site and identity. Lines of one order write the same key, so the last one
        // read stands.
        sede.insert(l.order(), l.codsede);
        if (l.identitaOrdine != 0)
            identitaOrdine.insert(l.order(), l.identitaOrdine);
    }
}

SentOrders SentOrders::senza(const QSet<OrderKey> &esclusi) const
{
    // Without any of its orders, the sending is itself: its tables are shared, not copied.
    if (std::none_of(orders.cbegin(), orders.cend(),
                     [&esclusi](const OrderKey &o) { return esclusi.contains(o); }) &&
        std::none_of(carried.cbegin(), carried.cend(), [&esclusi](const LineKey &k) {
            // The carried lines are tested too, because a line may belong to an order that is not
            // in the orders list.
            return esclusi.contains({k.anno, k.numero});
        }))
        return *this;
    SentOrders resto;
    // Copied by hand because a new SentOrders starts with all the fields, which would widen the
    // later comparison.
    resto.campi = campi;
    const auto tiene = [&esclusi](const LineKey &k) { return !esclusi.contains({k.anno, k.numero}); };
    for (const OrderKey &o : orders)
        if (!esclusi.contains(o))
            resto.orders << o;
    for (auto s = sede.cbegin(); s != sede.cend(); ++s)
        if (!esclusi.contains(s.key()))
            resto.sede.insert(s.key(), s.value());
    for (auto i = identitaOrdine.cbegin(); i != identitaOrdine.cend(); ++i)
        if (!esclusi.contains(i.key()))
            resto.identitaOrdine.insert(i.key(), i.value());
    for (const LineKey &k : carried)
        if (tiene(k)) {
            resto.carried.insert(k);
            // Content and identity are copied only where known. A missing entry means "not
            // compared", while a default one would be compared as if it had been read.
            if (contenuto.contains(k))
                resto.contenuto.insert(k, contenuto.value(k));
            if (identita.contains(k))
                resto.identita.insert(k, identita.value(k));
        }
    for (const auto &[da, a] : {std::pair{&leftOut, &resto.leftOut},
                                {&perVolantini, &resto.perVolantini},
                                {&senzaTipo, &resto.senzaTipo}})
        for (const LineKey &k : *da)
            if (tiene(k))
                a->insert(k);
    return resto;
}

namespace {

// Marks inside the caller's transaction; flagLines also puts "X" in the lines' sel for the copy.
// The store records what went of each order and closes the order whose lines all went.
Marcatura mark(Database &db, const SentOrders &sent, bool flagLines, const Avanzamento &avanzamento = {})
{
    Marcatura m;
    // Only the carried lines still stored as they are: a line or order written since under a carried
    // number is another one, and waits. The reading is the first tenth of the bar, the flags the rest.
    const Riscontro ora = riscontra(db, sent, Lettura::Chiavi,
                                    avanzamento ? Avanzamento([&](int p) { avanzamento(p / 10); }) : nullptr);
    qsizetype flaggate = 0;
    // At least 1, so that the division below holds when no carried line is left to flag.
    const qsizetype daFlaggare = std::max<qsizetype>(1, ora.righe.size());
    const auto flagga = [&](qsizetype n) {
        // flaggate counts the lines of the orders already done, n those of the current one. With
        // 200 lines to flag, 50 done and n = 30, the bar shows 10 + 80 * 90 / 200 = 46.
        if (avanzamento)
            avanzamento(10 + int(qint64(flaggate + n) * 90 / daFlaggare));
    };
    QHash<OrderKey, QList<qint32>> perOrdine;
    for (auto k = ora.righe.cbegin(); k != ora.righe.cend(); ++k)
        perOrdine[{k.key().anno, k.key().numero}] << k.key().bns;
    for (const OrderKey &o : sent.orders) {
        // No header in the reading means the order is no longer there as the sending knew it:
        // nothing of it is marked or counted.
        if (!ora.testate.contains(o))
            continue;
        // Empty when none of the order's carried lines still stands. The store is called all the
        // same, and the counts it returns decide what is noted below.
        QList<qint32> andate = perOrdine.value(o);
        // The numbers come out of a hash in no fixed order; sorting makes the store receive them
        // by line number.
        std::sort(andate.begin(), andate.end());
        const orders::EsitoInvio esito =
            orders::registraInvio(db, o.anno, o.numero, andate, flagLines, QString(rigaInAttesa), flagga);
        flaggate += andate.size();
        flagga(0);
        // Last in the order of the sending's list, not the highest number. An order with no line
        // gone does not replace it, so 0 at the end means that nothing went.
        if (esito.andate > 0)
            m.ultimo = o.numero;
        if (esito.inAttesa > 0) {
            // Left out, or added after the build; a line sent earlier was not taken again.
            m.inAttesa << o;
            m.righeInAttesa += esito.inAttesa;
        } else if (esito.inviato && esito.andate > 0) {
            // Only an order closed with lines that went in this call is counted, not one found
            // already sent.
            ++m.completi;
        }
    }
    return m;
}

} // namespace

Marcatura segnoTrasmessi(Database &db, const SentOrders &sent, const Avanzamento &avanzamento)
{
    Transaction tx(db);
    const Marcatura m = mark(db, sent, false, avanzamento);
    tx.commit();
    return m;
}

Marcatura segnoTrasmessiPerCopia(Database &db, const SentOrders &sent, const Avanzamento &avanzamento)
{
    Transaction tx(db);
    // The true is the only difference from the common form: the "X" is set in the same transaction
    // as the sent flags, so the two are committed together.
    const Marcatura m = mark(db, sent, true, avanzamento);
    tx.commit();
    return m;
}

QList<Rifiuto> nonPiuDaInviare(Database &db, const SentOrders &sent, const Avanzamento &avanzamento)
{
    const Riscontro ora = riscontra(db, sent, Lettura::ConProdotto, avanzamento);
    // The comparison of state, site and content comes first; the product check below adds only
    // orders it did not refuse, so each order gets one reason.
    QList<Rifiuto> rifiuti = nonPiuDaInviare(sent, ora, stessoProdottoDi(db));
    // A catalogue import since the build may have given a carried line's code to another product,
    // or taken its article away: the distributor reads the code, so that order waits until the
    // clerk types the line again or deletes it. Read with the carried lines themselves.
    QSet<OrderKey> rifiutati;
    for (const Rifiuto &r : std::as_const(rifiuti))
        rifiutati.insert(r.ordine);
    QList<LineKey> fermate;
    for (auto r = ora.righe.cbegin(); r != ora.righe.cend(); ++r)
        if ((r->altroProdotto || r->senzaArticolo) && !rifiutati.contains({r.key().anno, r.key().numero}))
            fermate << r.key();
    // Sorted because the hash has no order: the loop below names the first line it meets of each
    // order, which must be the one with the lowest number.
    std::sort(fermate.begin(), fermate.end(), [](const LineKey &a, const LineKey &b) {
        return std::tuple(a.anno, a.numero, a.bns) < std::tuple(b.anno, b.numero, b.bns);
    });
    for (const LineKey &k : std::as_const(fermate)) {
        const OrderKey o{k.anno, k.numero};
        if (rifiutati.contains(o))
            continue;
        // When a line has both marks, the other product is the reason given.
        rifiuti.append({o,
                        ora.righe.value(k).altroProdotto ? Rifiuto::Motivo::AltroProdotto
                                                         : Rifiuto::Motivo::SenzaArticolo,
                        k});
        rifiutati.insert(o);
    }
    return rifiuti;
}

StessoProdotto stessoProdottoDi(Database &db)
{
    // The function keeps a reference to the database, so it must not be used after that Database
    // is gone.
    return [&db](qint32 articolo, const QString &barcode) {
        return catalogo::stessoProdotto(db, articolo, barcode);
    };
}

QList<Rifiuto> nonPiuDaInviare(const SentOrders &sent, const Riscontro &ora,
                               const StessoProdotto &stessoProdotto)
{
    QHash<OrderKey, QList<LineKey>> perOrdine;
    // Creates an empty entry for each order, so that one with no carried line still has its
    // header, state and site checked.
    for (const OrderKey &o : sent.orders)
        perOrdine[o];
    for (const LineKey &k : sent.carried)
        perOrdine[{k.anno, k.numero}] << k;
    QList<OrderKey> inOrdine = perOrdine.keys();
    std::sort(inOrdine.begin(), inOrdine.end(), [](const OrderKey &a, const OrderKey &b) {
        return std::pair(a.anno, a.numero) < std::pair(b.anno, b.numero);
    });
    QList<Rifiuto> rifiuti;
    for (const OrderKey &o : std::as_const(inOrdine)) {
        // The checks run from the whole order down to its lines: gone, state, site, content. The
        // first that fails gives the reason and ends the order.
        const auto testa = ora.testate.constFind(o);
        if (testa == ora.testate.cend()) {
            rifiuti.append({o, Rifiuto::Motivo::Cancellato, {}});
            continue;
        }
        if (!orders::daInviare(testa->stato)) {
            Rifiuto r{o, Rifiuto::Motivo::NonDaInviare, {}};
            r.stato = testa->stato;
            rifiuti.append(std::move(r));
            continue;
        }
        // The site the file or document went under, against the order's site now.
        const auto sedeFile = sent.sede.constFind(o);
        if (sedeFile != sent.sede.cend() && *sedeFile != testa->codsede) {
            rifiuti.append({o, Rifiuto::Motivo::Sede, {}, *sedeFile, testa->codsede});
            continue;
        }
        // The order's lines as stored now, against what the file holds of each: every one that
        // changed is named.
        QList<LineKey> righe = perOrdine.value(o);
        std::sort(righe.begin(), righe.end(),
                  [](const LineKey &a, const LineKey &b) { return a.bns < b.bns; });
        QList<Rifiuto::RigaCambiata> cambiate;
        for (const LineKey &k : std::as_const(righe)) {
            const auto riga = ora.righe.constFind(k);
            if (riga == ora.righe.cend() || riga->inviata) {
                // No fields are listed here. The last value tells the two cases apart: true when
                // the line is still stored, and so was sent, false when it is gone.
                cambiate.append({k, {}, riga != ora.righe.cend()});
                continue;
            }
            const auto file = sent.contenuto.constFind(k);
            if (file == sent.contenuto.cend())
                continue;
            if (QList<Campo> campi = cambiati(*file, riga->contenuto, sent.campi, stessoProdotto);
                !campi.isEmpty())
                cambiate.append({k, std::move(campi)});
        }
        if (!cambiate.isEmpty()) {
            const Rifiuto::RigaCambiata prima = cambiate.first();
            rifiuti.append(
                {o, Rifiuto::Motivo::Cambiato, prima.riga, 0, 0, prima.campi, std::move(cambiate)});
        }
    }
    return rifiuti;
}

QString perche(const Rifiuto &r)
{
    const QString ordine = QStringLiteral("l'ordine %1/%2 ").arg(r.ordine.numero).arg(r.ordine.anno);
    switch (r.motivo) {
    case Rifiuto::Motivo::NonDaInviare:
        // Named as the order store names a state that takes nothing more.
        return ordine + orders::nonPrende(r.stato).value_or(QStringLiteral("non è più da trasmettere"));
    case Rifiuto::Motivo::Cancellato:
        return ordine + QStringLiteral("è stato cancellato dopo la creazione del file");
    case Rifiuto::Motivo::Sede:
        return ordine + QStringLiteral("ha cambiato sede dopo la creazione del file (da %1 a %2)")
                            .arg(r.sedeFile)
                            .arg(r.sedeOra);
    case Rifiuto::Motivo::AltroProdotto:
        return ordine + QStringLiteral("ha alla riga %1 un codice che il listino dà ora a un altro prodotto: "
                                       "ribatterla con \"Inserimento Veloce\" o cancellarla")
                            .arg(r.riga.bns);
    case Rifiuto::Motivo::SenzaArticolo:
        return ordine + QStringLiteral("ha alla riga %1 un codice che il listino non ha: ribatterla con "
                                       "\"Inserimento Veloce\" o cancellarla")
                            .arg(r.riga.bns);
    case Rifiuto::Motivo::Cambiato:
        // The only reason whose text is built below, since it may name several lines.
        break;
    }
    // Each line that changed, with what changed of it.
    QStringList righe;
    // A refusal that fills only riga and campi is shown as a list of one line.
    for (const Rifiuto::RigaCambiata &c :
         r.cambiate.isEmpty() ? QList<Rifiuto::RigaCambiata>{{r.riga, r.campi}} : r.cambiate) {
        QString riga = QStringLiteral("riga %1").arg(c.riga.bns);
        // Without fields, a line from the full list was sent or deleted and says so. One taken
        // from riga alone has no such information, so just its number is shown.
        if (!c.campi.isEmpty())
            riga += QStringLiteral(": ") + nomi(c.campi);
        else if (!r.cambiate.isEmpty())
            riga += c.inviata ? QStringLiteral(" già inviata") : QStringLiteral(" cancellata");
        righe << riga;
    }
    return ordine +
           QStringLiteral("è cambiato dopo la creazione del file (%1)").arg(righe.join(QStringLiteral("; ")));
}

Marcatura segnoTrasmessiPosta(Database &db, const SentOrders &sent, XxxCopy &copy,
                              const Avanzamento &avanzamento)
{
    Transaction tx(db);
    // The marking is the first 60 % of the bar, the copy's records the rest.
    const Marcatura m =
        mark(db, sent, true, avanzamento ? Avanzamento([&](int p) { avanzamento(p * 6 / 10); }) : nullptr);
    const qint32 last = m.ultimo;

    // Every year with lines waiting for the copy: this sending's, and those of a mail the next
    // sending settled as arrived (the index of the lines marked for it answers).
    QList<qint32> anni;
    {
        // Read after mark in the same transaction, so the flags just set are found along with the
        // older ones.
        Statement q(db, QStringLiteral("SELECT DISTINCT bannoc FROM movimenti WHERE sel = 'X'"));
        while (q.step())
            anni << qint32(q.integer(0));
    }
    // What the copy's records carry of each line, read by name.
    const std::vector<const ColonnaRiga *> colonne = colonneDellaRiga(
        {"articoli", "eanrig", "descrizione", "unitam", "imballo", "prezzo", "quantita", "iva"});
    QList<SelectedLine> righe;
    for (qint32 anno : std::as_const(anni)) {
        Statement q(db, QStringLiteral("SELECT m.bannoc, m.bnumer, m.bns") + selezionate(colonne) +
                            QStringLiteral(" FROM movimenti m WHERE m.bannoc = ? AND m.sel = 'X' "
                                           "ORDER BY m.codgru, m.dessot, m.descrizione, m.bnumer, m.bns"));
        q.bind(0, anno);
        const int bannoc = q.column("bannoc"), bnumer = q.column("bnumer"), bns = q.column("bns");
        // Built on the same column list as the SELECT, so a field added to the copy needs a change
        // only in that list.
        LettoreColonne lettore(q, colonne);
        while (q.step()) {
            SelectedLine l;
            l.key = {qint32(q.integer(bannoc)), qint32(q.integer(bnumer)), qint32(q.integer(bns))};
            lettore.leggi(l);
            righe << l;
        }
    }
    RecordContext context;
    context.oggi = copy.oggi;
    context.codiceFile = copy.codiceFile;
    // One number for all the records, even those of other orders; it is 0 when this sending marked
    // no line.
    context.numeroOrdine = last;
    QStringList records;
    records.reserve(righe.size());
    for (const SelectedLine &l : std::as_const(righe)) {
        records << orderRecord(OrderFileKind::Xxx, context, l);
        // Told once every 1024 records to keep the calls few. With 2048 of 4096 done the bar shows
        // 60 + 20 = 80.
        if (avanzamento && records.size() % 1024 == 0)
            avanzamento(60 + int(records.size() * 40 / righe.size()));
    }
    // A failed write is told through written and error and does not stop the commit below: the
    // orders stay marked as sent and the lines keep their "X".
    copy.written = writeRecordFile(copy.localPath, records, &copy.error);
    // Emptied first, so that a reused copy keeps no earlier lines. It is filled whether or not the
    // write succeeded, so written must be looked at before the flags are cleared.
    copy.righe = {};
    QSet<OrderKey> ordini;
    for (const SelectedLine &l : std::as_const(righe)) {
        copy.righe.carried.insert(l.key);
        // The records are sorted by goods, so the lines of one order may lie apart: the set keeps
        // each order once, in the order first met.
        if (const OrderKey o{l.key.anno, l.key.numero}; !ordini.contains(o)) {
            ordini.insert(o);
            copy.righe.orders << o;
        }
    }
    if (avanzamento)
        avanzamento(100);
    tx.commit();
    return m;
}

void segnaCopiate(Database &db, const SentOrders &righe)
{
    QList<std::pair<OrderKey, qint32>> chiavi;
    chiavi.reserve(righe.carried.size());
    // Only the carried lines are read, as copy.righe holds them; the orders list plays no part
    // here.
    for (const LineKey &k : righe.carried)
        chiavi.append({OrderKey{k.anno, k.numero}, k.bns});
    orders::segnaCopiate(db, chiavi);
}

} // namespace sending
