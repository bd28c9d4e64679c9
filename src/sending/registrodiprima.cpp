#include "sending/registrodiprima.h"

#include "database/barcode.h"
#include "orders/orderstore.h"
#include "platform/vb/currency.h"
#include "sending/orderfile.h"
#include "sending/riscontro.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace sending {
namespace {

// What an order file record carries of its line: article, quantity and price, as the file writes
// them.
using Portato = std::tuple<qint64, qint64, qint64>;

Portato portatoDallaRiga(const Contenuto &c)
{
    return {c.articoli, std::llround(c.quantita), Currency::fromDouble(c.prezzo).raw()};
}

// The records of an order file read back: every line but the delivery date and "FINE FILE";
// nothing when one is no record or the file does not end as the program writes it.
std::optional<std::vector<RecordLetto>> recordDelFile(const QByteArray &file)
{
    QList<QByteArray> righeFile = file.split('\n');
    if (righeFile.size() < 3 || !righeFile.last().isEmpty())
        return std::nullopt;
    righeFile.resize(righeFile.size() - 3);
    std::vector<RecordLetto> records;
    records.reserve(size_t(righeFile.size()));
    for (const QByteArray &riga : std::as_const(righeFile)) {
        std::optional<RecordLetto> r = recordLetto(riga);
        if (!r)
            return std::nullopt;
        records.push_back(std::move(*r));
    }
    return records;
}

Portato portatoDalRecord(const RecordLetto &r)
{
    return {r.articoli, r.quantita, r.prezzo};
}

} // namespace

void senzaArticoloDalFile(SentOrders &inviati, const QByteArray &file)
{
    if (inviati.campi != campiDiPrima())
        return;
    const std::optional<std::vector<RecordLetto>> records = recordDelFile(file);
    if (!records)
        return;
    // What the records of each article, quantity and price carry, when they all carry the same.
    const auto stesso = [](const RecordLetto &a, const RecordLetto &b) {
        return std::tie(a.ean, a.descrizione, a.unita, a.iva, a.imballo) ==
               std::tie(b.ean, b.descrizione, b.unita, b.iva, b.imballo);
    };
    std::map<Portato, std::optional<const RecordLetto *>> perPortato;
    for (const RecordLetto &r : *records) {
        if (r.articoli != 0)
            continue;
        auto [it, nuovo] = perPortato.try_emplace(portatoDalRecord(r), &r);
        if (!nuovo && it->second && !stesso(**it->second, r))
            it->second = nullptr;
    }
    for (auto c = inviati.contenuto.begin(); c != inviati.contenuto.end(); ++c) {
        if (c->articoli != 0)
            continue;
        const auto r = perPortato.find(portatoDallaRiga(*c));
        if (r == perPortato.end() || !r->second || !*r->second)
            continue;
        const RecordLetto &record = **r->second;
        c->ean = barcode::chiave(record.ean);
        c->descrizione = record.descrizione;
        c->unita = record.unita.trimmed();
        c->iva = record.iva.trimmed();
        c->imballo = double(record.imballo);
    }
}

QList<Dubbio> dubbi(Database &db, const SentOrders &inviati)
{
    QList<Dubbio> out;
    if (inviati.campi != campiDiPrima())
        return out;
    for (auto c = inviati.contenuto.cbegin(); c != inviati.contenuto.cend(); ++c) {
        if (c->articoli != 0 || !c->ean.isEmpty())
            continue;
        const LineKey &k = c.key();
        const std::optional<orders::Line> ora = orders::rigaIntera(db, k.anno, k.numero, k.bns);
        if (ora && ora->articoli != 0 && !ora->bflag3)
            out.append({k, ora->articoli, ora->descrizione.trimmed()});
    }
    std::sort(out.begin(), out.end(), [](const Dubbio &a, const Dubbio &b) {
        return std::tuple(a.riga.anno, a.riga.numero, a.riga.bns) <
               std::tuple(b.riga.anno, b.riga.numero, b.riga.bns);
    });
    return out;
}

void stessoProdottoDetto(SentOrders &inviati, const QList<Dubbio> &dubbi)
{
    for (const Dubbio &d : dubbi)
        if (const auto c = inviati.contenuto.find(d.riga); c != inviati.contenuto.end())
            c->articoli = d.articolo;
}

bool contenutoDalFile(Database &db, SentOrders &inviati, const QByteArray &file)
{
    const std::optional<std::vector<RecordLetto>> records = recordDelFile(file);
    if (!records)
        return false;
    std::map<Portato, int> nelFile;
    for (const RecordLetto &r : *records)
        ++nelFile[portatoDalRecord(r)];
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
        const Contenuto &c = riga->contenuto;
        if (--nelFile[portatoDallaRiga(c)] < 0)
            return false;
        ora.insert(k, c);
    }
    if (ora.size() + andate != qsizetype(records->size()))
        return false;
    inviati.contenuto = ora;
    inviati.campi = campiDiPrima();
    return true;
}

} // namespace sending
