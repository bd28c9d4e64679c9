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

GiaAcquisito giaAcquisito(Database &db, const std::vector<Forma> &forme, bool ultimaTronca,
                          const std::function<std::optional<QByteArray>()> &digestOfBytes)
{
    using corse::Coppia;
    using corse::Prefixes;
    using corse::Tenuta;
    GiaAcquisito g;
    const size_t n = forme.empty() ? 0 : forme.front().chiavi.size();
    g.letture = int(n);
    g.tenute.assign(n, false);
    if (n == 0)
        return g;
    // Each order by the last run beside it, with the input's readings it holds, and those it may.
    std::vector<std::pair<qint64, OrdineDelFile>> orders;
    std::map<std::pair<qint32, qint32>, std::pair<std::vector<bool>, std::vector<bool>>> heldBy;
    std::vector<bool> covered(n);
    std::vector<bool> heldWhole(n);
    std::map<size_t, DaCompletare> heldShort;
    std::set<size_t> inPart;
    g.incerte.assign(n, false);
    for (const Forma &forma : forme) {
        if (forma.chiavi.size() != n)
            continue;
        Prefixes prefixes(forma.chiavi);
        for (const auto &[c, starts] : corse::candidates(db, forma, ultimaTronca)) {
            const std::vector<Coppia> at = positions(db, c, starts, forma, ultimaTronca, prefixes);
            if (at.empty())
                continue;
            const Tenuta tenuta(db, c);
            auto [byOrder, isNew] = heldBy.try_emplace({c.ordine.anno, c.ordine.numero});
            auto &[held, perhaps] = byOrder->second;
            if (isNew) {
                orders.emplace_back(c.rowid, OrdineDelFile{c.ordine, 0, 0, false});
                held.resize(n);
                perhaps.resize(n);
            }
            for (const Coppia &pair : at) {
                covered[pair.lettura] = true;
                const auto named = [&forma, &pair] {
                    return forma.articolo ? forma.articolo(pair.lettura) : 0;
                };
                Tenuta::Stato stato = tenuta.stato(pair.suaLettura, named);
                // What a cut inside the code left is the whole reading only where it named its
                // article: one of another article (or of none the catalogue has) holds none of it.
                if (pair.ignota && stato == Tenuta::Stato::Tenuta && named() != 0 &&
                    tenuta.article(pair.suaLettura) != named())
                    stato = Tenuta::Stato::Fuori;
                if (stato == Tenuta::Stato::Forse) {
                    perhaps[pair.lettura] = true;
                    g.incerte[pair.lettura] = true;
                }
                if (stato != Tenuta::Stato::Tenuta)
                    continue;
                held[pair.lettura] = true;
                g.tenute[pair.lettura] = true;
                if (pair.ignota) {
                    // What went of it is untold: nothing is written of it but by the clerk's "Sì".
                    inPart.insert(pair.lettura);
                } else if (!pair.corta) {
                    heldWhole[pair.lettura] = true;
                } else if (tenuta.identity(pair.suaLettura) != 0 && tenuta.ultima()) {
                    const Tenuta::Riga riga = tenuta.riga(pair.suaLettura);
                    heldShort.try_emplace(pair.lettura,
                                          DaCompletare{pair.lettura, c.ordine,
                                                       tenuta.identity(pair.suaLettura), *tenuta.ultima(),
                                                       pair.scritta, riga.articolo, riga.inviata});
                } else {
                    // A run of an earlier version kept neither the line nor the quantity of its short
                    // form: the form tells the quantity, the article's lines of the order the line.
                    const std::optional<double> breve =
                        forma.quantitaBreve ? forma.quantitaBreve(pair.lettura, pair.chiave) : std::nullopt;
                    const qint32 article =
                        tenuta.article(pair.suaLettura) ? tenuta.article(pair.suaLettura) : named();
                    const double quantita = breve.value_or(0);
                    const std::optional<Tenuta::Riga> riga =
                        breve && article ? tenuta.rigaDellArticolo(article, quantita) : std::nullopt;
                    if (riga)
                        heldShort.try_emplace(pair.lettura,
                                              DaCompletare{pair.lettura, c.ordine, riga->identita, quantita,
                                                           pair.scritta, article, riga->inviata, true});
                    else
                        inPart.insert(pair.lettura);
                }
            }
        }
    }
    for (auto &[rowid, o] : orders) {
        const auto &[held, perhaps] = heldBy.at({o.ordine.anno, o.ordine.numero});
        o.letture = int(std::count(held.begin(), held.end(), true));
        for (size_t i = 0; i < n; ++i)
            o.forse += perhaps[i] && !g.tenute[i] ? 1 : 0;
    }
    // A reading an order holds whole needs nothing more.
    for (const auto &[i, short_] : heldShort)
        if (!heldWhole[i])
            g.daCompletare.push_back(short_);
    for (const size_t i : inPart)
        if (!heldWhole[i] && !heldShort.count(i))
            g.forseInParte.push_back(i);
    byBytes(db, digestOfBytes, orders);
    std::stable_sort(orders.begin(), orders.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    bool sameBytes = false;
    for (const auto &[rowid, o] : orders) {
        g.ordini.push_back(o);
        sameBytes = sameBytes || o.stessiByte;
    }
    // The same bytes went whole into an order, what it made of them unknown: none is new.
    if (sameBytes) {
        g.tenute.assign(n, true);
        g.incerte.assign(n, false);
        g.forseInParte.clear();
        return g;
    }
    for (size_t i = 0; i < n; ++i) {
        if (g.tenute[i])
            g.incerte[i] = false;
        if (!covered[i])
            ++g.nuove;
        else if (!g.tenute[i] && !g.incerte[i])
            ++g.fuori;
    }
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
