#include "sending/riscontro.h"

#include "platform/vb/currency.h"
#include "sending/orderfile.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace sending {
namespace {

// The row stored now is the one that went: same identity, or one the sending does not know.
bool stessa(qint64 andata, qint64 ora)
{
    return andata == 0 || andata == ora;
}

Contenuto contenutoDi(const orders::RigaSalvata &r)
{
    return {r.articoli, r.quantita, r.prezzo};
}

// What an order file record carries of its line: article, quantity and price, as the file writes
// them.
using Portato = std::tuple<qint64, qint64, qint64>;

std::optional<Portato> portatoDalRecord(const QByteArray &record)
{
    const std::optional<RecordLetto> r = recordLetto(record);
    return r ? std::optional(Portato{r->articoli, r->quantita, r->prezzo}) : std::nullopt;
}

Portato portatoDallaRiga(const Contenuto &c)
{
    return {c.articoli, std::llround(c.quantita), Currency::fromDouble(c.prezzo).raw()};
}

QString quantitaTesto(double q)
{
    return QString::number(q, 'f', q == std::floor(q) ? 0 : 2);
}

QString prezzoTesto(double p)
{
    return QString::number(p, 'f', 2).replace(u'.', u',');
}

QList<LineKey> perNumero(QList<LineKey> righe)
{
    std::sort(righe.begin(), righe.end(), [](const LineKey &a, const LineKey &b) {
        return std::tuple(a.anno, a.numero, a.bns) < std::tuple(b.anno, b.numero, b.bns);
    });
    return righe;
}

} // namespace

Riscontro riscontra(Database &db, const SentOrders &inviati)
{
    QHash<OrderKey, QList<LineKey>> perOrdine;
    for (const OrderKey &o : inviati.orders)
        perOrdine[o];
    for (const LineKey &k : inviati.carried)
        perOrdine[{k.anno, k.numero}] << k;
    Riscontro r;
    for (auto o = perOrdine.cbegin(); o != perOrdine.cend(); ++o) {
        const std::optional<orders::TestataSalvata> testata =
            orders::testataSalvata(db, o.key().anno, o.key().numero);
        if (!testata)
            continue;
        if (!stessa(inviati.identitaOrdine.value(o.key()), testata->identita)) {
            r.altriOrdini.insert(o.key());
            continue;
        }
        r.testate.insert(o.key(), *testata);
        if (o->isEmpty())
            continue;
        // The order's lines in one statement, by number.
        const std::vector<orders::RigaSalvata> ora = orders::righeSalvate(db, o.key().anno, o.key().numero);
        for (const LineKey &k : *o) {
            const auto riga =
                std::lower_bound(ora.cbegin(), ora.cend(), k.bns,
                                 [](const orders::RigaSalvata &s, qint32 bns) { return s.bns < bns; });
            if (riga == ora.cend() || riga->bns != k.bns)
                continue;
            if (stessa(inviati.identita.value(k), riga->identita))
                r.righe.insert(k, *riga);
            else
                r.altreRighe.insert(k);
        }
    }
    return r;
}

bool tutteSegnate(Database &db, const SentOrders &inviati)
{
    if (inviati.carried.isEmpty())
        return false;
    QHash<OrderKey, std::optional<std::vector<orders::RigaSalvata>>> lette;
    for (const LineKey &k : inviati.carried) {
        const OrderKey o{k.anno, k.numero};
        auto ordine = lette.find(o);
        if (ordine == lette.end()) {
            const auto testata = orders::testataSalvata(db, o.anno, o.numero);
            ordine = lette.insert(o, testata && stessa(inviati.identitaOrdine.value(o), testata->identita)
                                         ? std::optional(orders::righeSalvate(db, o.anno, o.numero))
                                         : std::nullopt);
        }
        if (!*ordine)
            return false;
        const auto riga =
            std::lower_bound((*ordine)->cbegin(), (*ordine)->cend(), k.bns,
                             [](const orders::RigaSalvata &r, qint32 bns) { return r.bns < bns; });
        if (riga == (*ordine)->cend() || riga->bns != k.bns || !riga->inviata ||
            !stessa(inviati.identita.value(k), riga->identita))
            return false;
    }
    return true;
}

SentOrders senzaGiaSegnate(Database &db, const SentOrders &inviati)
{
    const Riscontro ora = riscontra(db, inviati);
    QSet<OrderKey> toccati, restano;
    SentOrders resto = inviati;
    resto.carried.clear();
    resto.contenuto.clear();
    resto.identita.clear();
    for (const LineKey &k : inviati.carried) {
        toccati.insert({k.anno, k.numero});
        if (const auto riga = ora.righe.constFind(k); riga != ora.righe.cend() && riga->inviata)
            continue;
        resto.carried.insert(k);
        restano.insert({k.anno, k.numero});
        if (const auto c = inviati.contenuto.constFind(k); c != inviati.contenuto.cend())
            resto.contenuto.insert(k, *c);
        if (const auto i = inviati.identita.constFind(k); i != inviati.identita.cend())
            resto.identita.insert(k, *i);
    }
    return resto.senza(toccati - restano);
}

bool contenutoDalFile(Database &db, SentOrders &inviati, const QByteArray &file)
{
    // The records: every line but the delivery date and "FINE FILE".
    QList<QByteArray> righeFile = file.split('\n');
    if (righeFile.size() < 3 || !righeFile.last().isEmpty())
        return false;
    righeFile.resize(righeFile.size() - 3);
    std::map<Portato, int> nelFile;
    for (const QByteArray &riga : std::as_const(righeFile)) {
        const std::optional<Portato> p = portatoDalRecord(riga);
        if (!p)
            return false;
        ++nelFile[*p];
    }
    const Riscontro stored = riscontra(db, inviati);
    QHash<LineKey, Contenuto> ora;
    qsizetype andate = 0;
    for (const LineKey &k : std::as_const(inviati.carried)) {
        const auto riga = stored.righe.constFind(k);
        // A line deleted since is told by the comparison that follows: the file holds one record
        // more for it. Each line still stored must be in the file as it is now.
        if (riga == stored.righe.cend()) {
            ++andate;
            continue;
        }
        const Contenuto c = contenutoDi(*riga);
        if (--nelFile[portatoDallaRiga(c)] < 0)
            return false;
        ora.insert(k, c);
    }
    if (ora.size() + andate != righeFile.size())
        return false;
    inviati.contenuto = ora;
    return true;
}

Assestamento assesta(Database &db, const SentOrders &inviati)
{
    Assestamento a;
    const Riscontro ora = riscontra(db, inviati);
    QSet<OrderKey> esclusi;
    for (const Rifiuto &rifiuto : nonPiuDaInviare(inviati, ora)) {
        const OrderKey &o = rifiuto.ordine;
        const QString ordine = QStringLiteral("l'ordine %1/%2").arg(o.numero).arg(o.anno);
        if (rifiuto.motivo == Rifiuto::Motivo::Cancellato) {
            esclusi.insert(o);
            a.nonSegnati << ordine +
                                QStringLiteral(" è stato cancellato dopo l'invio: avvisare il distributore") +
                                (ora.altriOrdini.contains(o)
                                     ? QStringLiteral(
                                           " (l'ordine che ora ha il suo numero è un altro e resta da "
                                           "inviare)")
                                     : QString());
            continue;
        }
        if (rifiuto.motivo == Rifiuto::Motivo::NonDaInviare) {
            esclusi.insert(o);
            a.nonSegnati << perche(rifiuto);
            continue;
        }
        // A changed site is told, and every carried line compared all the same.
        if (rifiuto.motivo == Rifiuto::Motivo::Sede)
            a.diversi << perche(rifiuto) +
                             QStringLiteral(": il distributore lo ha con la sede %1").arg(rifiuto.sedeFile);
        QList<LineKey> righe;
        for (const LineKey &k : inviati.carried)
            if (k.anno == o.anno && k.numero == o.numero)
                righe << k;
        for (const LineKey &k : perNumero(righe)) {
            const QString riga = ordine + QStringLiteral(", riga %1").arg(k.bns);
            const auto stored = ora.righe.constFind(k);
            if (stored == ora.righe.cend()) {
                a.diversi << riga + QStringLiteral(": cancellata dopo l'invio: avvisare il distributore") +
                                 (ora.altreRighe.contains(k)
                                      ? QStringLiteral(
                                            " (la riga che ora ha il suo numero è un'altra e resta da "
                                            "inviare)")
                                      : QString());
                continue;
            }
            const auto andato = inviati.contenuto.constFind(k);
            if (stored->inviata || andato == inviati.contenuto.cend())
                continue;
            const Contenuto adesso = contenutoDi(*stored);
            if (adesso == *andato)
                continue;
            if (adesso.articoli != andato->articoli) {
                a.diversi << riga +
                                 QStringLiteral(": cambiata dopo l'invio (articolo), il distributore la ha "
                                                "come era");
                continue;
            }
            // The price is told beside the quantity.
            const QString prezzo =
                QStringLiteral("il prezzo è cambiato dopo l'invio, il distributore la ha a %1")
                    .arg(prezzoTesto(andato->prezzo));
            if (adesso.quantita == andato->quantita) {
                a.diversi << riga + QStringLiteral(": ") + prezzo;
                continue;
            }
            const QString accanto =
                adesso.prezzo == andato->prezzo ? QString() : QStringLiteral("; ") + prezzo;
            const std::optional<orders::Line> intera = orders::rigaIntera(db, k.anno, k.numero, k.bns);
            if (!intera)
                continue;
            a.cambi.append({k, *andato, *intera});
            if (adesso.quantita > andato->quantita)
                a.diversi << riga +
                                 QStringLiteral(": al distributore sono andati %1, ora sono %2: i %3 in più "
                                                "restano da inviare")
                                     .arg(quantitaTesto(andato->quantita), quantitaTesto(adesso.quantita),
                                          quantitaTesto(adesso.quantita - andato->quantita)) +
                                 accanto;
            else
                a.diversi << riga +
                                 QStringLiteral(": al distributore sono andati %1, ora sono %2: "
                                                "avvisare il distributore")
                                     .arg(quantitaTesto(andato->quantita), quantitaTesto(adesso.quantita)) +
                                 accanto;
        }
    }
    a.daSegnare = inviati.senza(esclusi);
    return a;
}

} // namespace sending
