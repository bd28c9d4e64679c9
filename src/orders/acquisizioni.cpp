#include "orders/acquisizioni.h"

#include "orders/acquisizioni_corse.h"
#include "orders/acquisizioni_tenuta.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"

#include <algorithm>
#include <map>
#include <QStringList>
#include <set>

namespace orders {

namespace {

// The orders of an older version's rows, kept by the digest of the input's bytes.
void byBytes(Database &db, const std::function<std::optional<QByteArray>()> &digestOfBytes,
             std::vector<std::pair<qint64, OrdineDelFile>> &orders)
{
    Statement older(db, QStringLiteral("SELECT 1 FROM fogli_importati WHERE primo IS NULL LIMIT 1"));
    if (!older.step() || !digestOfBytes)
        return;
    const std::optional<QByteArray> digest = digestOfBytes();
    if (!digest)
        return;
    Statement q(
        db, QStringLiteral("SELECT f.rowid, f.anno, f.numero, f.quando FROM fogli_importati f JOIN testa t "
                           "ON t.anno = f.anno AND t.numero = f.numero WHERE f.primo IS NULL AND "
                           "f.impronta = ?"));
    q.bind(0, QString::fromLatin1(*digest));
    while (q.step()) {
        const FoglioImportato order{qint32(q.integer(1)), qint32(q.integer(2)), q.text(3)};
        const auto known = std::find_if(orders.begin(), orders.end(), [&order](const auto &o) {
            return o.second.ordine.anno == order.anno && o.second.ordine.numero == order.numero;
        });
        if (known != orders.end())
            known->second.stessiByte = true;
        else
            orders.emplace_back(q.integer(0), OrdineDelFile{order, 0, 0, true});
    }
}

// "le sue 3 righe sono", "1 delle sue 3 righe è"; `forse`: "le sue 3 righe forse sono".
QString howMany(int some, int all, const Nomi &nomi, bool forse = false)
{
    const QString verb = (forse ? QStringLiteral("forse ") : QString()) +
                         (some == 1 ? QStringLiteral("è") : QStringLiteral("sono"));
    if (some == all)
        return all == 1 ? QStringLiteral("la sua %1 %2").arg(nomi.una, verb)
                        : QStringLiteral("le sue %1 %2 %3").arg(all).arg(nomi.tante, verb);
    return QStringLiteral("%1 delle sue %2 %3 %4")
        .arg(some)
        .arg(all)
        .arg(all == 1 ? nomi.una : nomi.tante, verb);
}

} // namespace

bool GiaAcquisito::chiede() const
{
    return std::any_of(ordini.begin(), ordini.end(),
                       [](const OrdineDelFile &o) { return o.letture > 0 || o.forse > 0 || o.stessiByte; });
}

namespace {

using corse::Candidata;
using corse::Coppia;
using corse::Tenuta;

// What the runs found tell of the input's readings, gathered over every form and run.
struct Trovate
{
    explicit Trovate(size_t n) : coperte(n), intere(n) {}

    // The input's readings each order holds, and those it may.
    struct DellOrdine
    {
        std::vector<bool> tenute;
        std::vector<bool> forse;
    };
    // Each order by the last run beside it.
    std::vector<std::pair<qint64, OrdineDelFile>> ordini;
    std::map<std::pair<qint32, qint32>, DellOrdine> perOrdine;
    std::vector<bool> coperte; // in some run, held or not
    std::vector<bool> intere;  // held whole
    std::map<size_t, DaCompletare> brevi;
    std::set<size_t> inParte;

    DellOrdine &ordine(const Candidata &c, size_t n)
    {
        auto [it, nuovo] = perOrdine.try_emplace({c.ordine.anno, c.ordine.numero});
        if (nuovo) {
            ordini.emplace_back(c.rowid, OrdineDelFile{c.ordine, 0, 0, false});
            it->second.tenute.resize(n);
            it->second.forse.resize(n);
        }
        return it->second;
    }
};

// Whether the run's order holds the pair's reading. What a cut inside the code left is the whole
// reading only where it named its article: one of another article (or of none the catalogue has)
// holds none of it.
Tenuta::Stato statoDi(const Coppia &pair, const Tenuta &tenuta, const std::function<qint32()> &named)
{
    const Tenuta::Stato stato = tenuta.stato(pair.suaLettura, named);
    if (pair.ignota && stato == Tenuta::Stato::Tenuta && named() != 0 &&
        tenuta.article(pair.suaLettura) != named())
        return Tenuta::Stato::Fuori;
    return stato;
}

// The short form a run took of the pair's reading, into the line it kept with what it gave it; a
// form's own hook where the run kept neither.
std::optional<DaCompletare> breveDi(const Forma &forma, const Coppia &pair, const Tenuta &tenuta,
                                    const FoglioImportato &ordine, const std::function<qint32()> &named)
{
    if (tenuta.identity(pair.suaLettura) != 0 && tenuta.ultima()) {
        const Tenuta::Riga riga = tenuta.riga(pair.suaLettura);
        return DaCompletare{pair.lettura,     ordine,       tenuta.identity(pair.suaLettura),
                            *tenuta.ultima(), pair.scritta, riga.articolo,
                            riga.inviata};
    }
    std::optional<DaCompletare> breve =
        forma.breveDiPrima ? forma.breveDiPrima(pair, tenuta, named) : std::nullopt;
    if (breve)
        breve->ordine = ordine;
    return breve;
}

// The pairs of one run, in one form: which of the input's readings its order holds, whole or as
// a short form, which it may hold, and which perhaps only in part.
void coppieDellaCorsa(const Forma &forma, const Candidata &c, const std::vector<Coppia> &pairs,
                      const Tenuta &tenuta, Trovate &t, GiaAcquisito &g)
{
    Trovate::DellOrdine &order = t.ordine(c, size_t(g.letture));
    for (const Coppia &pair : pairs) {
        t.coperte[pair.lettura] = true;
        const auto named = [&forma, &pair] { return forma.articolo ? forma.articolo(pair.lettura) : 0; };
        const Tenuta::Stato stato = statoDi(pair, tenuta, named);
        if (stato == Tenuta::Stato::Forse) {
            order.forse[pair.lettura] = true;
            g.incerte[pair.lettura] = true;
        }
        if (stato != Tenuta::Stato::Tenuta)
            continue;
        order.tenute[pair.lettura] = true;
        g.tenute[pair.lettura] = true;
        if (!pair.corta && !pair.ignota) {
            t.intere[pair.lettura] = true;
            continue;
        }
        // What went of a reading cut inside its code is untold: nothing is written of it but by the
        // clerk's "Sì".
        std::optional<DaCompletare> breve =
            pair.ignota ? std::nullopt : breveDi(forma, pair, tenuta, c.ordine, named);
        if (breve)
            t.brevi.try_emplace(pair.lettura, std::move(*breve));
        else
            t.inParte.insert(pair.lettura);
    }
}

// How many of the input's readings each order holds, and may hold (none an order holds); which an
// earlier run took only the short form of, and which perhaps only in part (none held whole).
void contaPerOrdine(Trovate &t, GiaAcquisito &g)
{
    for (auto &[rowid, o] : t.ordini) {
        const Trovate::DellOrdine &order = t.perOrdine.at({o.ordine.anno, o.ordine.numero});
        o.letture = int(std::count(order.tenute.begin(), order.tenute.end(), true));
        for (size_t i = 0; i < order.forse.size(); ++i)
            o.forse += order.forse[i] && !g.tenute[i] ? 1 : 0;
    }
    for (const auto &[i, breve] : t.brevi)
        if (!t.intere[i])
            g.daCompletare.push_back(breve);
    for (const size_t i : t.inParte)
        if (!t.intere[i] && !t.brevi.count(i))
            g.forseInParte.push_back(i);
}

// The close: the orders of an older version's rows by the same bytes, the orders the last first, and
// the readings in no order and in no run.
void chiudi(Database &db, const std::function<std::optional<QByteArray>()> &digestOfBytes, Trovate &t,
            GiaAcquisito &g)
{
    byBytes(db, digestOfBytes, t.ordini);
    std::stable_sort(t.ordini.begin(), t.ordini.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    bool sameBytes = false;
    for (const auto &[rowid, o] : t.ordini) {
        g.ordini.push_back(o);
        sameBytes = sameBytes || o.stessiByte;
    }
    const size_t n = size_t(g.letture);
    // The same bytes went whole into an order, what it made of them unknown: none is new.
    if (sameBytes) {
        g.tenute.assign(n, true);
        g.incerte.assign(n, false);
        g.forseInParte.clear();
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        if (g.tenute[i])
            g.incerte[i] = false;
        if (!t.coperte[i])
            ++g.nuove;
        else if (!g.tenute[i] && !g.incerte[i])
            ++g.fuori;
    }
}

} // namespace

GiaAcquisito giaAcquisito(Database &db, const std::vector<Forma> &forme, bool ultimaTronca,
                          const std::function<std::optional<QByteArray>()> &digestOfBytes)
{
    GiaAcquisito g;
    const size_t n = forme.empty() ? 0 : forme.front().chiavi.size();
    g.letture = int(n);
    g.tenute.assign(n, false);
    g.incerte.assign(n, false);
    if (n == 0)
        return g;
    Trovate t(n);
    for (const Forma &forma : forme) {
        if (forma.chiavi.size() != n)
            continue;
        corse::Prefixes prefixes(forma.chiavi);
        for (const auto &[c, starts] : corse::candidates(db, forma, ultimaTronca)) {
            const std::vector<Coppia> pairs = positions(db, c, starts, forma, ultimaTronca, prefixes);
            if (!pairs.empty())
                coppieDellaCorsa(forma, c, pairs, Tenuta(db, c), t, g);
        }
    }
    contaPerOrdine(t, g);
    chiudi(db, digestOfBytes, t, g);
    return g;
}

bool corseDelTipo(Database &db, const QString &tipo)
{
    Statement any(db,
                  QStringLiteral("SELECT 1 FROM fogli_importati f JOIN testa t ON t.anno = f.anno AND "
                                 "t.numero = f.numero WHERE f.impronta = ? AND f.primo IS NOT NULL LIMIT 1"));
    any.bind(0, tipo);
    return any.step();
}

QString dove(const GiaAcquisito &g, const Nomi &nomi)
{
    QStringList parts;
    bool counted = false;
    for (const OrdineDelFile &o : g.ordini) {
        const QString order = nomi.ordine(o.ordine);
        if (o.letture > 0) {
            parts << (counted ? QStringLiteral("%1 %2").arg(o.letture).arg(order)
                              : howMany(o.letture, g.letture, nomi) + u' ' + order);
            counted = true;
        } else if (o.stessiByte) {
            parts << QStringLiteral("tale e quale %1").arg(order);
        }
        if (o.forse > 0) {
            parts << (counted ? QStringLiteral("%1 forse %2 %3")
                                    .arg(o.forse)
                                    .arg(o.forse == 1 ? QStringLiteral("è") : QStringLiteral("sono"), order)
                              : howMany(o.forse, g.letture, nomi, true) + u' ' + order) +
                         QStringLiteral(", che da allora ha perso delle righe");
            counted = true;
        }
    }
    if (const qsizetype cut = qsizetype(g.daCompletare.size()); cut > 0)
        parts << (cut == 1 ? QStringLiteral("1 vi è solo in parte (un trasferimento l'aveva interrotta)")
                           : QStringLiteral("%1 vi sono solo in parte (un trasferimento le aveva interrotte)")
                                 .arg(cut));
    if (const qsizetype cut = qsizetype(g.forseInParte.size()); cut > 0)
        parts << (cut == 1
                      ? QStringLiteral("1 forse vi è solo in parte (un trasferimento l'aveva interrotta)")
                      : QStringLiteral(
                            "%1 forse vi sono solo in parte (un trasferimento le aveva interrotte)")
                            .arg(cut));
    if (g.fuori > 0)
        parts << QStringLiteral("%1 non %2 in nessun ordine").arg(g.fuori).arg(g.fuori == 1 ? u"è" : u"sono");
    if (g.nuove > 0)
        parts << QStringLiteral("%1 %2").arg(g.nuove).arg(g.nuove == 1 ? u"è nuova" : u"sono nuove");
    return parts.join(QStringLiteral(", "));
}

} // namespace orders
