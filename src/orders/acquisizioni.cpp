#include "orders/acquisizioni.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"

#include <algorithm>
#include <map>
#include <QStringList>
#include <set>
#include <unordered_set>

namespace orders {

namespace {

// A run beside an order still there, as the candidates' statement gives it.
struct Candidata
{
    qint64 rowid = 0;
    FoglioImportato ordine;
    size_t quante = 0;
    size_t sinistra = 0;
    quint64 intera = 0;
    bool tronca = false;
    std::vector<quint64> inizio;
};

// The runs whose first key stands anywhere among the input's: the runs' first keys read at once,
// then the runs of each such key the input holds. Each with the input's places of its first key.
std::vector<std::pair<Candidata, std::vector<size_t>>> candidates(Database &db, const QString &tipo,
                                                                  const std::vector<quint64> &file)
{
    const QString besideItsOrder = QStringLiteral("FROM fogli_importati f JOIN testa t ON t.anno = f.anno "
                                                  "AND t.numero = f.numero WHERE f.impronta = ? ");
    std::unordered_set<quint64> firsts;
    Statement all(db, QStringLiteral("SELECT DISTINCT f.primo ") + besideItsOrder +
                          QStringLiteral("AND f.primo IS NOT NULL"));
    all.bind(0, tipo);
    while (all.step())
        firsts.insert(quint64(all.integer(0)));
    std::map<quint64, std::vector<size_t>> places;
    for (size_t i = 0; i < file.size() && !firsts.empty(); ++i)
        if (firsts.count(file[i]))
            places[file[i]].push_back(i);
    std::vector<std::pair<Candidata, std::vector<size_t>>> out;
    Statement runs(db, QStringLiteral("SELECT f.rowid, f.anno, f.numero, f.quando, f.quante, f.sinistra, "
                                      "f.intera, f.tronca, f.inizio ") +
                           besideItsOrder + QStringLiteral("AND f.primo = ?"));
    for (const auto &[key, at] : places) {
        runs.reset();
        runs.bind(0, tipo);
        runs.bind(1, fogliimportati::primo(key));
        while (runs.step()) {
            Candidata c;
            c.rowid = runs.integer(0);
            c.ordine = {qint32(runs.integer(1)), qint32(runs.integer(2)), runs.text(3)};
            c.quante = size_t(std::max<qint64>(0, runs.integer(4)));
            c.sinistra = size_t(std::max<qint64>(0, runs.integer(5)));
            c.intera = quint64(runs.integer(6));
            c.tronca = runs.integer(7) != 0;
            c.inizio = fogliimportati::spacchetta(runs.blob(8));
            out.emplace_back(std::move(c), at);
        }
    }
    // The last run first, as a reader of the orders finds it.
    std::sort(out.begin(), out.end(),
              [](const auto &a, const auto &b) { return a.first.rowid > b.first.rowid; });
    return out;
}

// The key of the input's first n readings together, for every n, made once when first asked.
class Prefixes
{
public:
    explicit Prefixes(const std::vector<quint64> &file) : m_file(file) {}
    quint64 of(size_t n)
    {
        if (m_keys.empty()) {
            m_keys.reserve(m_file.size() + 1);
            fogliimportati::Chiave all;
            m_keys.push_back(all.value());
            for (const quint64 key : m_file) {
                all.addKey(key);
                m_keys.push_back(all.value());
            }
        }
        return m_keys[n];
    }

private:
    const std::vector<quint64> &m_file;
    std::vector<quint64> m_keys;
};

// A run's keys, read from the table only when its first ones do not tell.
class RunKeys
{
public:
    RunKeys(Database &db, const Candidata &c) : m_db(db), m_c(c) {}
    // How many of the run's first keys the input has from its place p on.
    size_t agreeing(const std::vector<quint64> &file, size_t p)
    {
        const size_t most = std::min(m_c.quante, file.size() - p);
        const std::vector<quint64> &first = m_c.inizio;
        size_t k = 0;
        while (k < most && k < first.size() && file[p + k] == first[k])
            ++k;
        if (k < most && k == first.size()) {
            const std::vector<quint64> &run = all();
            while (k < most && k < run.size() && file[p + k] == run[k])
                ++k;
        }
        return k;
    }
    const std::vector<quint64> &all()
    {
        if (!m_read) {
            m_read = true;
            Statement read(m_db, QStringLiteral("SELECT chiavi FROM fogli_importati WHERE rowid = ?"));
            read.bind(0, m_c.rowid);
            if (read.step())
                m_keys = fogliimportati::spacchetta(read.blob(0));
        }
        return m_keys;
    }

private:
    Database &m_db;
    const Candidata &m_c;
    bool m_read = false;
    std::vector<quint64> m_keys;
};

// How many of the run's readings the input holds from its place p, as a transfer taken again
// holds them (0: none). All of them; all but a last one the run took from an unended line (the
// same transfer whole, its cut record's short form read then); or the run's first ones up to the
// input's end, or up to an unended last reading of the input (its cut record's short form now),
// at its start, or anywhere when the input itself was cut.
size_t matchAt(RunKeys &keys, const Candidata &c, const std::vector<quint64> &file, size_t p, bool unended,
               Prefixes &prefixes)
{
    const size_t n = file.size();
    const size_t m = c.quante;
    // Only all of them can be there: told by the key of them all, without reading the run's.
    if (!c.tronca && !unended && p == 0 && m <= n)
        return prefixes.of(m) == c.intera ? m : 0;
    const size_t k = keys.agreeing(file, p);
    if (k == m)
        return m;
    if (c.tronca && m >= 2 && k == m - 1)
        return k;
    const bool toTheEnd = p == 0 || unended;
    if (toTheEnd && p + k == n)
        return k;
    if (unended && k >= 1 && p + k == n - 1)
        return k;
    return 0;
}

// The input's places of the run's readings, wherever the run stands in it (several times, when it
// does); empty when it stands nowhere.
std::vector<std::pair<size_t, size_t>> positions(Database &db, const Candidata &c,
                                                 const std::vector<size_t> &starts,
                                                 const std::vector<quint64> &file, bool unended,
                                                 Prefixes &prefixes)
{
    std::vector<std::pair<size_t, size_t>> at; // (input's place, run's reading)
    if (c.quante == 0)
        return at;
    RunKeys keys(db, c);
    size_t next = 0;
    for (const size_t p : starts) {
        if (p < next)
            continue;
        const size_t k = matchAt(keys, c, file, p, unended, prefixes);
        for (size_t j = 0; j < k; ++j)
            at.emplace_back(p + j, j);
        next = p + k;
    }
    // A kept file mended: every reading of the run in order, the lines typed again among them.
    if (at.empty() && c.sinistra > 0 && c.quante <= file.size() && file.size() - c.quante <= c.sinistra) {
        const std::vector<quint64> &run = keys.all();
        for (size_t i = 0; i < file.size() && at.size() < run.size(); ++i)
            if (file[i] == run[at.size()])
                at.emplace_back(i, at.size());
        if (at.size() != run.size())
            at.clear();
    }
    return at;
}

// The articles of the order's lines.
std::set<qint32> articlesIn(Database &db, const FoglioImportato &order)
{
    std::set<qint32> articles;
    Statement q(db,
                QStringLiteral("SELECT DISTINCT articoli FROM movimenti WHERE bannoc = ? AND bnumer = ?"));
    q.bind(0, order.anno);
    q.bind(1, order.numero);
    while (q.step())
        articles.insert(qint32(q.integer(0)));
    return articles;
}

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
            orders.emplace_back(q.integer(0), OrdineDelFile{order, 0, true});
    }
}

QString howMany(int some, int all, const Nomi &nomi)
{
    if (some == all)
        return all == 1 ? QStringLiteral("la sua %1 è").arg(nomi.una)
                        : QStringLiteral("le sue %1 %2 sono").arg(all).arg(nomi.tante);
    return QStringLiteral("%1 delle sue %2 %3 %4")
        .arg(some)
        .arg(all)
        .arg(all == 1 ? nomi.una : nomi.tante, some == 1 ? QStringLiteral("è") : QStringLiteral("sono"));
}

} // namespace

bool GiaAcquisito::chiede() const
{
    return std::any_of(ordini.begin(), ordini.end(),
                       [](const OrdineDelFile &o) { return o.letture > 0 || o.stessiByte; });
}

GiaAcquisito giaAcquisito(Database &db, const QString &tipo, const std::vector<quint64> &chiavi,
                          bool ultimaTronca, const std::function<std::optional<QByteArray>()> &digestOfBytes)
{
    GiaAcquisito g;
    g.letture = int(chiavi.size());
    if (chiavi.empty())
        return g;
    // Each order by the last run beside it, with the input's readings it holds.
    std::vector<std::pair<qint64, OrdineDelFile>> orders;
    std::map<std::pair<qint32, qint32>, std::vector<bool>> heldBy;
    std::vector<bool> covered(chiavi.size());
    std::vector<bool> inAnOrder(chiavi.size());
    Prefixes prefixes(chiavi);
    for (const auto &[c, starts] : candidates(db, tipo, chiavi)) {
        const std::vector<std::pair<size_t, size_t>> at =
            positions(db, c, starts, chiavi, ultimaTronca, prefixes);
        if (at.empty())
            continue;
        Statement read(db,
                       QStringLiteral("SELECT nellordine, articoli FROM fogli_importati WHERE rowid = ?"));
        read.bind(0, c.rowid);
        const bool found = read.step();
        const std::string_view bits = found ? read.blob(0) : std::string_view();
        const std::vector<qint32> articles =
            found ? fogliimportati::articoliDi(read.blob(1)) : std::vector<qint32>{};
        auto [held, isNew] = heldBy.try_emplace({c.ordine.anno, c.ordine.numero}, chiavi.size());
        if (isNew)
            orders.emplace_back(c.rowid, OrdineDelFile{c.ordine, 0, false});
        const std::set<qint32> lines = articles.empty() ? std::set<qint32>{} : articlesIn(db, c.ordine);
        // A reading whose line was since deleted from the order is in it no more.
        const auto stillThere = [&](size_t j) {
            return articles.empty() || (j < articles.size() && lines.count(articles[j]));
        };
        for (const auto &[i, j] : at) {
            covered[i] = true;
            if (fogliimportati::nellOrdine(bits, j) && stillThere(j)) {
                held->second[i] = true;
                inAnOrder[i] = true;
            }
        }
    }
    for (auto &[rowid, o] : orders) {
        const std::vector<bool> &held = heldBy.at({o.ordine.anno, o.ordine.numero});
        o.letture = int(std::count(held.begin(), held.end(), true));
    }
    byBytes(db, digestOfBytes, orders);
    std::stable_sort(orders.begin(), orders.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    bool sameBytes = false;
    for (const auto &[rowid, o] : orders) {
        g.ordini.push_back(o);
        sameBytes = sameBytes || o.stessiByte;
    }
    // The same bytes went whole into an order, what it made of them unknown: none is new.
    if (sameBytes)
        return g;
    for (size_t i = 0; i < chiavi.size(); ++i) {
        if (!covered[i])
            ++g.nuove;
        else if (!inAnOrder[i])
            ++g.fuori;
    }
    return g;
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
    }
    if (g.fuori > 0)
        parts << QStringLiteral("%1 non %2 in nessun ordine").arg(g.fuori).arg(g.fuori == 1 ? u"è" : u"sono");
    if (g.nuove > 0)
        parts << QStringLiteral("%1 %2").arg(g.nuove).arg(g.nuove == 1 ? u"è nuova" : u"sono nuove");
    return parts.join(QStringLiteral(", "));
}

} // namespace orders
