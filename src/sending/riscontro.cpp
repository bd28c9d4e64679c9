#include "sending/riscontro.h"

#include "database/ordinisql.h"
#include "orders/dainviare.h"
#include "platform/db/statement.h"

#include <algorithm>
#include <functional>
#include <variant>

namespace sending {
namespace {

// The row stored now is the one that went: same identity, or one the sending does not know.
bool stessa(qint64 andata, qint64 ora)
{
    return andata == 0 || andata == ora;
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

} // namespace sending
