#include "sending/riscontro.h"

#include "database/barcode.h"
#include "database/catalogue.h"
#include "database/ordinisql.h"
#include "orders/dainviare.h"
#include "orders/linetotal.h"
#include "platform/db/statement.h"
#include "platform/vb/currency.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"
#include "sending/orderfile.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <variant>

namespace sending {
namespace {

// The row stored now is the one that went: same identity, or one the sending does not know.
bool stessa(qint64 andata, qint64 ora)
{
    return andata == 0 || andata == ora;
}

// What an order file record carries of its line: article, quantity and price, as the file writes
// them.
using Portato = std::tuple<qint64, qint64, qint64>;

Portato portatoDallaRiga(const Contenuto &c)
{
    return {c.articoli, std::llround(c.quantita), Currency::fromDouble(c.prezzo).raw()};
}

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
// named no article went with what it carried, as the record or the file read back tells it.
orders::Line conLeSueParole(Database &db, orders::Line andata, const orders::Line &ora,
                            const Contenuto &andato, Campi campi)
{
    if (andata.articoli == ora.articoli)
        return andata;
    if (andata.articoli == 0) {
        // Words the record kept and the file read back told nothing of stay the line's own.
        if (campi != campiDiPrima() || andato.ean.isEmpty())
            return andata;
        andata.eanrig = andato.ean;
        andata.descrizione = andato.descrizione;
        andata.unitam = andato.unita;
        andata.imballo = andato.imballo;
        andata.iva = int(vb::val(andato.iva));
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

void altroValore(qint32 &v)
{
    v = 1;
}
void altroValore(double &v)
{
    v = 0.5;
}
void altroValore(QVariant &v)
{
    v = QStringLiteral("?");
}

// The columns the fields need: those whose value changes one of them, as contenutoDi() makes
// them, so that the comparison reads what the documents carry and nothing else. What is ordered is
// read whatever the document: the clerk is told it of a changed line.
std::vector<const ColonnaRiga *> colonneDi(Campi campi)
{
    campi = letturaDi(campi);
    SelectedLine vuota;
    vuota.articoloTrovato = true;
    const Contenuto base = contenutoDi(vuota);
    std::vector<const ColonnaRiga *> lette;
    for (const ColonnaRiga &c : colonneDellaRiga()) {
        SelectedLine l = vuota;
        std::visit([&l](auto p) { altroValore(l.*p); }, c.membro);
        if (!diversi(base, contenutoDi(l), campi).isEmpty())
            lette.push_back(&c);
    }
    return lette;
}

// The carried lines read by their keys: who each is, whether it went, the columns of the fields the
// sending carries, and whether its code names another product now, or none. Keys near each other
// are read in one pass over their range of the order's lines, the others one by one.
class LettoreChiavi
{
public:
    LettoreChiavi(Database &db, Campi campi, bool prodotto)
        : m_db(db), m_colonne(colonneDi(campi)), m_prodotto(prodotto), q(keptStatement(db, sql(db))),
          m_contenuto(q, m_colonne), m_identita(q.column("identita")), m_inviata(q.column("inviata")),
          m_trovato(q.column("articoloTrovato")), m_altroProdotto(q.column("altroProdotto")),
          m_senzaArticolo(q.column("senzaArticolo")), m_bns(q.column("bns"))
    {}

    // The lines of `chiavi`, of one order and by number, that are stored: each given to `trovata`;
    // `letti` hears how many keys were read, between statements only.
    void righe(const QList<LineKey> &chiavi, const std::function<void(const LineKey &, RigaOra &&)> &trovata,
               const std::function<void(qsizetype)> &letti)
    {
        for (qsizetype i = 0, j = 0; i < chiavi.size(); i = j) {
            // A range read whole holds at least one carried line in two; a long one is cut, so that
            // a window waiting meanwhile paints between its parts.
            for (j = i + 1; j < chiavi.size() && j - i < chiaviPerPasso &&
                            2 * (j - i + 1) >= chiavi[j].bns - chiavi[i].bns + 1;
                 ++j) {
            }
            q.bind(0, chiavi[i].anno);
            q.bind(1, chiavi[i].numero);
            q.bind(2, chiavi[i].bns);
            q.bind(3, chiavi[j - 1].bns);
            qsizetype k = i;
            while (k < j && q.step()) {
                const qint32 bns = qint32(q.integer(m_bns));
                while (k < j && chiavi[k].bns < bns)
                    ++k;
                if (k < j && chiavi[k].bns == bns)
                    trovata(chiavi[k], riga(chiavi[k]));
            }
            q.reset();
            letti(j - i);
        }
    }

private:
    RigaOra riga(const LineKey &k)
    {
        SelectedLine l;
        l.key = k;
        l.articoloTrovato = q.integer(m_trovato) != 0;
        m_contenuto.leggi(l);
        RigaOra r{q.integer(m_identita), q.integer(m_inviata) != 0, contenutoDi(l)};
        r.senzaArticolo = m_prodotto && q.integer(m_senzaArticolo) != 0;
        // The statement picks the few whose words or rate differ; the rule itself decides on them.
        r.altroProdotto = m_prodotto && q.integer(m_altroProdotto) != 0 &&
                          orders::articoloOra(m_db, {k.anno, k.numero}, k.bns).has_value();
        return r;
    }

    QString sql(Database &db) const
    {
        QString sql =
            QStringLiteral("SELECT m.identita, %1 AS inviata, a.codart IS NOT NULL AS articoloTrovato, ")
                .arg(ordinisql::rigaInviata(QStringLiteral("m")));
        sql += m_prodotto ? orders::altroProdottoSql(db, QStringLiteral("m"), QStringLiteral("a")) +
                                QStringLiteral(" AS altroProdotto, ") +
                                orders::senzaArticoloSql(QStringLiteral("m"), QStringLiteral("a"))
                          : QStringLiteral("0 AS altroProdotto, 0");
        sql += QStringLiteral(" AS senzaArticolo, m.bns") + selezionate(m_colonne);
        return sql + QStringLiteral(" FROM movimenti m LEFT JOIN articolo a ON a.codart = m.articoli "
                                    "WHERE m.bannoc = ? AND m.bnumer = ? AND m.bns BETWEEN ? AND ? "
                                    "ORDER BY m.bns");
    }

    static constexpr qsizetype chiaviPerPasso = 1024;
    Database &m_db;
    std::vector<const ColonnaRiga *> m_colonne;
    bool m_prodotto;
    // Held for the reading of one sending: no other reader runs its text meanwhile.
    Statement &q;
    LettoreColonne m_contenuto;
    const int m_identita, m_inviata, m_trovato, m_altroProdotto, m_senzaArticolo, m_bns;
};

} // namespace

Riscontro riscontra(Database &db, const SentOrders &inviati, Lettura lettura, const Avanzamento &avanzamento)
{
    QHash<OrderKey, QList<LineKey>> perOrdine;
    for (const OrderKey &o : inviati.orders)
        perOrdine[o];
    for (const LineKey &k : inviati.carried)
        perOrdine[{k.anno, k.numero}] << k;
    Riscontro r;
    r.righe.reserve(inviati.carried.size());
    std::optional<LettoreChiavi> lettore;
    qsizetype letti = 0;
    const auto avanza = [&](qsizetype n) {
        letti += n;
        if (avanzamento && !inviati.carried.isEmpty())
            avanzamento(int(qint64(letti) * 100 / inviati.carried.size()));
    };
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
        if (lettura != Lettura::Chiavi) {
            // The carried lines by their keys; of the order's others, only those among them.
            if (!lettore)
                lettore.emplace(db, inviati.campi, lettura == Lettura::ConProdotto);
            QList<LineKey> chiavi = *o;
            std::sort(chiavi.begin(), chiavi.end(),
                      [](const LineKey &a, const LineKey &b) { return a.bns < b.bns; });
            lettore->righe(
                chiavi,
                [&](const LineKey &k, RigaOra &&riga) {
                    if (stessa(inviati.identita.value(k), riga.identita))
                        r.righe.insert(k, std::move(riga));
                    else
                        r.altreRighe.insert(k);
                },
                avanza);
            continue;
        }
        // The order's lines in one statement, by number.
        std::vector<std::pair<qint32, RigaOra>> ora;
        for (const orders::RigaSalvata &s : orders::righeSalvate(db, o.key().anno, o.key().numero))
            ora.push_back({s.bns, {s.identita, s.inviata, {}}});
        for (const LineKey &k : *o) {
            const auto riga = std::lower_bound(ora.cbegin(), ora.cend(), k.bns,
                                               [](const auto &s, qint32 bns) { return s.first < bns; });
            if (riga == ora.cend() || riga->first != k.bns)
                continue;
            if (stessa(inviati.identita.value(k), riga->second.identita))
                r.righe.insert(k, riga->second);
            else
                r.altreRighe.insert(k);
        }
        avanza(o->size());
    }
    if (avanzamento)
        avanzamento(100);
    return r;
}

namespace {

// Each carried line's stored row, as each carried order's lines are read in one statement by
// number: nothing where the order or the line stored now is another one, or gone. `vede` answers
// whether to go on.
void righeSegnate(Database &db, const SentOrders &inviati,
                  const std::function<bool(const LineKey &, const orders::RigaSalvata *)> &vede)
{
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
        const orders::RigaSalvata *trovata = nullptr;
        if (*ordine) {
            const auto riga =
                std::lower_bound((*ordine)->cbegin(), (*ordine)->cend(), k.bns,
                                 [](const orders::RigaSalvata &r, qint32 bns) { return r.bns < bns; });
            if (riga != (*ordine)->cend() && riga->bns == k.bns &&
                stessa(inviati.identita.value(k), riga->identita))
                trovata = &*riga;
        }
        if (!vede(k, trovata))
            return;
    }
}

} // namespace

bool tutteSegnate(Database &db, const SentOrders &inviati)
{
    if (inviati.carried.isEmpty())
        return false;
    bool tutte = true;
    righeSegnate(db, inviati, [&tutte](const LineKey &, const orders::RigaSalvata *r) {
        tutte = r && r->inviata;
        return tutte;
    });
    return tutte;
}

SentOrders senzaGiaSegnate(Database &db, const SentOrders &inviati)
{
    QSet<LineKey> segnate;
    righeSegnate(db, inviati, [&segnate](const LineKey &k, const orders::RigaSalvata *r) {
        if (r && r->inviata)
            segnate.insert(k);
        return true;
    });
    // None marked since: the sending as it is, its tables shared.
    if (segnate.isEmpty())
        return inviati;
    QSet<OrderKey> toccati, restano;
    SentOrders resto = inviati;
    resto.carried.clear();
    resto.contenuto.clear();
    resto.identita.clear();
    for (const LineKey &k : inviati.carried) {
        toccati.insert({k.anno, k.numero});
        if (segnate.contains(k))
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

namespace {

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
