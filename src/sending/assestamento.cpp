#include "sending/assestamento.h"

#include "database/barcode.h"
#include "database/catalogue.h"
#include "orders/linetotal.h"
#include "platform/vb/currency.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"
#include "sending/riscontro.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace sending {
namespace {

// A quantity and its unit as the clerk reads them ("3 CT"), of the article too when told.
QString quanto(const Contenuto &c, bool articolo)
{
    QString q = valore(Campo::Quantita, c);
    if (!c.unita.isEmpty())
        q += u' ' + c.unita;
    return articolo ? q + QStringLiteral(" dell'articolo ") + valore(Campo::Articolo, c) : q;
}

// What the clerk reads of a carried line that changed after it went, and what waits of it.
QString cambiata(const Contenuto &andato, const Contenuto &adesso, const QList<Campo> &campi)
{
    QStringList detti;
    const bool articolo = campi.contains(Campo::Articolo);
    if (articolo || campi.contains(Campo::Unita))
        detti << QStringLiteral("al distributore sono andati %1; %2 restano da inviare")
                     .arg(quanto(andato, articolo), quanto(adesso, articolo));
    else if (adesso.quantita > andato.quantita)
        detti << QStringLiteral("al distributore sono andati %1, ora sono %2: i %3 in più restano da inviare")
                     .arg(quanto(andato, false), quanto(adesso, false),
                          vb::numberText(adesso.quantita - andato.quantita));
    else if (adesso.quantita < andato.quantita)
        detti << QStringLiteral("al distributore sono andati %1, ora sono %2: avvisare il distributore")
                     .arg(quanto(andato, false), quanto(adesso, false));
    QStringList come;
    for (Campo c : campi)
        if (!ordinato(c))
            come << nome(c) + u' ' + valore(c, andato);
    if (!come.isEmpty())
        detti << QStringLiteral("il distributore la ha con ") + come.join(QStringLiteral(", ")) +
                     (detti.isEmpty() ? QStringLiteral(", non si invia di nuovo") : QString());
    return QStringLiteral("cambiata dopo l'invio (%1): ").arg(nomi(campi)) + detti.join(QStringLiteral("; "));
}

// What waits of a line that went otherwise than it stands: another article or unit the whole line,
// a larger quantity the difference; nothing else.
std::optional<orders::Line> inAttesa(const orders::Line &ora, const Contenuto &andato,
                                     const QList<Campo> &campi)
{
    if (campi.contains(Campo::Articolo) || campi.contains(Campo::Unita)) {
        orders::Line tutta = ora;
        tutta.sel = QString();
        return tutta;
    }
    if (ora.quantita <= andato.quantita)
        return std::nullopt;
    orders::Line resto = ora;
    resto.sel = QString();
    resto.quantita = ora.quantita - andato.quantita;
    resto.colli = orders::pezziRiga(resto.quantita, ora.imballo);
    resto.totrig = Currency::fromDouble(ora.totrig.toDouble() * resto.quantita / ora.quantita);
    return resto;
}

// The line recorded as it went, when another article went than the line names now: that article's
// own words from the catalogue, where the record kept none of them (one of an earlier version kept
// the article, quantity and price only), never the words of the article it names now. A line that
// named no article went with what it carried; of such a record, what the file read back tells went,
// else nothing: the words, barcode and unit it holds now are those of the article the clerk said did
// not go (its pack and VAT rate, which name no product, stay where nothing tells them).
orders::Line conLeSueParole(Database &db, orders::Line andata, const orders::Line &ora,
                            const Contenuto &andato, Campi campi)
{
    if (andata.articoli == ora.articoli)
        return andata;
    if (andata.articoli == 0) {
        // Words the record kept are those it went with.
        if (campi != campiDiPrima())
            return andata;
        andata.eanrig = andato.ean;
        andata.descrizione = andato.descrizione;
        andata.unitam = andato.unita;
        if (!andato.ean.isEmpty()) {
            andata.imballo = andato.imballo;
            andata.iva = int(vb::val(andato.iva));
        }
        andata.des50 = andata.dessot = andata.tipoff = andata.tipart = andata.desgru = QString();
        andata.codgru = 0;
        andata.colli = orders::pezziRiga(andata.quantita, andata.imballo);
        return andata;
    }
    const std::optional<catalogo::Articolo> a = catalogo::catalogoDi(db).articolo(andata.articoli);
    if (!a)
        return andata;
    andata.des50 = a->desa50.value_or(QString());
    andata.dessot = a->dessot.value_or(QString());
    if (campi.contiene(Campo::Descrizione))
        return andata;
    andata.descrizione = a->desart.value_or(QString());
    const QString nessuno = QStringLiteral("0000000000000");
    andata.eanrig = barcode::chiave(a->ea1art.value_or(QString()));
    if (andata.eanrig.isEmpty() || andata.eanrig == nessuno)
        andata.eanrig = catalogo::barcodeDellArticolo(db, andata.articoli).value_or(nessuno);
    andata.imballo = a->imbart.value_or(0);
    andata.iva = int(a->ivart.value_or(0));
    andata.tipoff = a->tipoff.value_or(QString());
    andata.tipart = a->tipart.value_or(QString());
    andata.desgru = a->desgru.value_or(QString());
    andata.codgru = a->codgru.value_or(0);
    andata.colli = orders::pezziRiga(andata.quantita, andata.imballo);
    return andata;
}

QList<LineKey> perNumero(QList<LineKey> righe)
{
    std::sort(righe.begin(), righe.end(), [](const LineKey &a, const LineKey &b) {
        return std::tuple(a.anno, a.numero, a.bns) < std::tuple(b.anno, b.numero, b.bns);
    });
    return righe;
}

} // namespace

Assestamento assesta(Database &db, const SentOrders &inviati, const Avanzamento &avanzamento)
{
    Assestamento a;
    const Riscontro ora = riscontra(db, inviati, Lettura::Intera, avanzamento);
    QSet<OrderKey> esclusi;
    const StessoProdotto stesso = stessoProdottoDi(db);
    // Why each order would not go as the file holds it; every order's lines are compared all the
    // same, for what went is recorded also where nothing changed that the documents print.
    QHash<OrderKey, Rifiuto> rifiuti;
    for (const Rifiuto &r : nonPiuDaInviare(inviati, ora, stesso))
        rifiuti.insert(r.ordine, r);
    std::map<std::pair<qint32, qint32>, QList<LineKey>> perOrdine;
    for (const OrderKey &o : inviati.orders)
        perOrdine[{o.anno, o.numero}];
    for (const LineKey &k : inviati.carried)
        perOrdine[{k.anno, k.numero}] << k;
    for (const auto &[chiave, righe] : perOrdine) {
        const OrderKey o{chiave.first, chiave.second};
        const QString ordine = QStringLiteral("l'ordine %1/%2").arg(o.numero).arg(o.anno);
        const Rifiuto rifiuto = rifiuti.value(o, Rifiuto{o, Rifiuto::Motivo::Cambiato, {}});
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
        // An order no comparison refused has no carried line that changed: of its lines only the
        // catalogue's words are looked at.
        const bool rifiutato = rifiuti.contains(o);
        const Campi delCatalogo = Campi::daBit(inviati.campi.bit() & campiDelCatalogo().bit());
        for (const LineKey &k : perNumero(righe)) {
            const auto riga = [&] { return ordine + QStringLiteral(", riga %1").arg(k.bns); };
            const auto stored = ora.righe.constFind(k);
            if (stored == ora.righe.cend()) {
                a.diversi << riga() + QStringLiteral(": cancellata dopo l'invio: avvisare il distributore") +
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
            const QList<Campo> campi =
                rifiutato ? cambiati(*andato, stored->contenuto, inviati.campi, stesso) : QList<Campo>{};
            // The catalogue's words it took since change nothing that went: it keeps those it went
            // with.
            if (campi.isEmpty() && diversi(*andato, stored->contenuto, delCatalogo).isEmpty())
                continue;
            const std::optional<orders::Line> intera = orders::rigaIntera(db, k.anno, k.numero, k.bns);
            if (!intera)
                continue;
            orders::Line andata = comeAndata(*intera, *andato, inviati.campi);
            // The same product went: the line keeps the article it names now.
            if (!campi.contains(Campo::Articolo))
                andata.articoli = intera->articoli;
            a.cambi.append({k, conLeSueParole(db, andata, *intera, *andato, inviati.campi),
                            campi.isEmpty() ? std::nullopt : inAttesa(*intera, *andato, campi)});
            if (!campi.isEmpty())
                a.diversi << riga() + QStringLiteral(": ") + cambiata(*andato, stored->contenuto, campi);
        }
    }
    a.daSegnare = inviati.senza(esclusi);
    return a;
}

} // namespace sending
