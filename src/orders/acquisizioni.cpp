#include "orders/acquisizioni.h"

#include "orders/acquisizioni_corse.h"
#include "orders/acquisizioni_tenuta.h"
#include "orders/orderstore.h"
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
            orders.emplace_back(q.integer(0), OrdineDelFile{.ordine = order, .stessiByte = true});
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
    return std::any_of(ordini.begin(), ordini.end(), [](const OrdineDelFile &o) {
        return o.letture > 0 || o.forse > 0 || o.stessiByte || o.inizio;
    });
}

namespace {

using corse::Candidata;
using corse::Coppia;
using corse::Tenuta;

// What the runs found tell of the input's readings, gathered over every form and run.
struct Trovate
{
    explicit Trovate(size_t n) : coperte(n), intere(n) {}

    // How an order holds each of the input's readings, the better way first.
    enum class Come : quint8
    {
        Niente,
        Forse,  // it may: its run kept too little to tell
        Inizio, // the input, one cut reading, may be the start of one of its run's
        Breve,  // the short form a cut left of it
        Intera
    };
    struct DellOrdine
    {
        std::vector<Come> come;
        void tiene(size_t i, Come c) { come[i] = std::max(come[i], c); }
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
            ordini.emplace_back(c.rowid, OrdineDelFile{.ordine = c.ordine});
            it->second.come.resize(n);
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
    using Come = Trovate::Come;
    Trovate::DellOrdine &order = t.ordine(c, size_t(g.letture));
    for (const Coppia &pair : pairs) {
        t.coperte[pair.lettura] = true;
        const auto named = [&forma, &pair] { return forma.articolo ? forma.articolo(pair.lettura) : 0; };
        const Tenuta::Stato stato = statoDi(pair, tenuta, named);
        if (stato == Tenuta::Stato::Forse) {
            order.tiene(pair.lettura, Come::Forse);
            g.incerte[pair.lettura] = true;
        }
        if (stato != Tenuta::Stato::Tenuta)
            continue;
        g.tenute[pair.lettura] = true;
        if (!pair.corta && !pair.ignota) {
            order.tiene(pair.lettura, pair.inizio ? Come::Inizio : Come::Intera);
            t.intere[pair.lettura] = t.intere[pair.lettura] || !pair.inizio;
            continue;
        }
        order.tiene(pair.lettura, Come::Breve);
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

// The readings an earlier run took only the short form of, and those perhaps only in part (none
// held whole).
void brevi(const Trovate &t, GiaAcquisito &g)
{
    for (const auto &[i, breve] : t.brevi)
        if (!t.intere[i])
            g.daCompletare.push_back(breve);
    for (const size_t i : t.inParte)
        if (!t.intere[i] && !t.brevi.count(i))
            g.forseInParte.push_back(i);
}

// Each reading counted in one order, the last first: the one that holds it whole, else the one that
// holds its short form (the one its completion goes into), else each whose reading it may be the
// start of, else the one that may hold it. An order that holds readings all counted elsewhere is
// named all the same.
void contaPerOrdine(Trovate &t, GiaAcquisito &g)
{
    using Come = Trovate::Come;
    std::map<std::pair<qint32, qint32>, OrdineDelFile *> byKey;
    std::vector<std::pair<OrdineDelFile *, const Trovate::DellOrdine *>> orders;
    for (auto &[rowid, o] : t.ordini)
        if (const auto found = t.perOrdine.find({o.ordine.anno, o.ordine.numero});
            found != t.perOrdine.end()) {
            orders.emplace_back(&o, &found->second);
            byKey.emplace(found->first, &o);
        }
    std::map<size_t, OrdineDelFile *> completedIn;
    for (const DaCompletare &d : g.daCompletare)
        completedIn.emplace(d.lettura, byKey.at({d.ordine.anno, d.ordine.numero}));
    const std::set<size_t> perhapsInPart(g.forseInParte.begin(), g.forseInParte.end());
    std::set<OrdineDelFile *> holding;
    for (size_t i = 0; i < size_t(g.letture); ++i) {
        OrdineDelFile *best = nullptr;
        Come how = Come::Niente;
        std::vector<OrdineDelFile *> starts;
        for (const auto &[o, order] : orders) {
            const Come c = order->come[i];
            if (c == Come::Breve || c == Come::Intera)
                holding.insert(o);
            if (c == Come::Inizio)
                starts.push_back(o);
            if (c > how) {
                best = o;
                how = c;
            }
        }
        if (how == Come::Breve && completedIn.count(i))
            best = completedIn.at(i);
        for (OrdineDelFile *o : how == Come::Inizio ? starts : std::vector<OrdineDelFile *>{})
            o->inizio = true;
        if (how == Come::Forse)
            ++best->forse;
        if (how == Come::Breve || how == Come::Intera)
            ++best->letture;
        if (how == Come::Breve && perhapsInPart.count(i))
            ++best->forseInParte;
    }
    for (OrdineDelFile *o : holding)
        o->anche = o->letture == 0;
}

// The close: the orders of an older version's rows by the same bytes, the orders the last first, the
// readings counted in them, and the readings in no order and in no run.
void chiudi(Database &db, const std::function<std::optional<QByteArray>()> &digestOfBytes, Trovate &t,
            GiaAcquisito &g)
{
    byBytes(db, digestOfBytes, t.ordini);
    std::stable_sort(t.ordini.begin(), t.ordini.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    contaPerOrdine(t, g);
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
    brevi(t, g);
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

namespace {

// What of an order's readings it holds only in part, inside their count: ", di cui 1 solo in parte
// (...)"; of all of them: ", solo in parte (...)".
QString inParte(int cut, int perhaps, int of)
{
    if (cut + perhaps == 0)
        return {};
    const QString why = cut + perhaps == 1 ? QStringLiteral("(un trasferimento l'aveva interrotta)")
                                           : QStringLiteral("(un trasferimento le aveva interrotte)");
    if (cut + perhaps == of && (cut == 0 || perhaps == 0))
        return QStringLiteral(", %1 %2").arg(
            cut > 0 ? QStringLiteral("solo in parte") : QStringLiteral("forse solo in parte"), why);
    QStringList what;
    if (cut > 0)
        what << QStringLiteral("%1 solo in parte").arg(cut);
    if (perhaps > 0)
        what << QStringLiteral("%1 forse solo in parte").arg(perhaps);
    return QStringLiteral(", di cui %1 %2").arg(what.join(QStringLiteral(" e ")), why);
}

// "a, b o c".
QString oppure(const QStringList &names)
{
    if (names.size() < 2)
        return names.join(QString());
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" o ") + names.last();
}

} // namespace

QString nonPiuDaInviare(Database &db, const FoglioImportato &ordine)
{
    // An order gone is no longer to send either.
    return nonPrende(statoOrdine(db, ordine.anno, ordine.numero).value_or(QString()))
        .value_or(QStringLiteral("non è più da trasmettere"));
}

QString dove(const GiaAcquisito &g, const Nomi &nomi)
{
    std::map<std::pair<qint32, qint32>, int> toComplete;
    for (const DaCompletare &d : g.daCompletare)
        ++toComplete[{d.ordine.anno, d.ordine.numero}];
    QStringList parts;
    QStringList already;
    QStringList starts;
    bool counted = false;
    for (const OrdineDelFile &o : g.ordini) {
        const QString order = nomi.ordine(o.ordine);
        if (o.letture > 0) {
            parts << (counted ? QStringLiteral("%1 %2").arg(o.letture).arg(order)
                              : howMany(o.letture, g.letture, nomi) + u' ' + order) +
                         inParte(toComplete[{o.ordine.anno, o.ordine.numero}], o.forseInParte, o.letture);
            counted = true;
        } else if (o.stessiByte) {
            parts << QStringLiteral("tale e quale %1").arg(order);
        } else if (o.anche) {
            already << QStringLiteral("e già %1").arg(order);
        }
        if (o.inizio)
            starts << order;
        if (o.forse > 0) {
            parts << (counted ? QStringLiteral("%1 forse %2 %3")
                                    .arg(o.forse)
                                    .arg(o.forse == 1 ? QStringLiteral("è") : QStringLiteral("sono"), order)
                              : howMany(o.forse, g.letture, nomi, true) + u' ' + order) +
                         QStringLiteral(", che da allora ha perso delle righe");
            counted = true;
        }
    }
    parts << already;
    // A reading cut inside its record, alone: the orders of the readings it may be the start of.
    if (!starts.isEmpty())
        parts << (g.letture == 1 ? QStringLiteral("la sua %1, interrotta, può essere l'inizio di una %1 %2")
                                 : QStringLiteral("1, interrotta, può essere l'inizio di una %1 %2"))
                     .arg(nomi.una, oppure(starts));
    if (g.fuori > 0)
        parts << QStringLiteral("%1 non %2 in nessun ordine").arg(g.fuori).arg(g.fuori == 1 ? u"è" : u"sono");
    if (g.nuove > 0)
        parts << QStringLiteral("%1 %2").arg(g.nuove).arg(g.nuove == 1 ? u"è nuova" : u"sono nuove");
    return parts.join(QStringLiteral(", "));
}

} // namespace orders
