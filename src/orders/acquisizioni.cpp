#include "orders/acquisizioni.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"

#include <algorithm>
#include <map>
#include <QStringList>

namespace orders {

using fogliimportati::Acquisizione;

namespace {

// A run beside an order still there, as the candidates' statements give it.
struct Candidata
{
    qint64 rowid = 0;
    FoglioImportato ordine;
    size_t quante = 0;
    size_t sinistra = 0;
    quint64 intera = 0;
};

const QString runBesideItsOrder = QStringLiteral(
    "SELECT f.rowid, f.anno, f.numero, f.quando, f.quante, f.sinistra, f.intera FROM fogli_importati f "
    "JOIN testa t ON t.anno = f.anno AND t.numero = f.numero WHERE f.impronta = ? AND f.primo = ? AND ");

void collect(Statement &q, std::map<qint64, Candidata> &found)
{
    while (q.step()) {
        Candidata c;
        c.rowid = q.integer(0);
        c.ordine = {qint32(q.integer(1)), qint32(q.integer(2)), q.text(3)};
        c.quante = size_t(std::max<qint64>(0, q.integer(4)));
        c.sinistra = size_t(std::max<qint64>(0, q.integer(5)));
        c.intera = quint64(q.integer(6));
        found.emplace(c.rowid, c);
    }
}

// The runs that may be the input's: those whose first key is its first and whose first keys agree
// with its own as far as the shorter goes; and, for a run that left lines to type again, those
// whose first key stands among the input's first so many readings.
std::vector<Candidata> candidates(Database &db, const QString &tipo, const std::vector<quint64> &file)
{
    std::map<qint64, Candidata> found;
    const QByteArray head =
        fogliimportati::impacca(file.data(), std::min(file.size(), fogliimportati::inizio));
    Statement first(db,
                    runBesideItsOrder + QStringLiteral("(f.sinistra > 0 OR substr(f.inizio, 1, length(?)) = "
                                                       "substr(?, 1, length(f.inizio)))"));
    first.bind(0, tipo);
    first.bind(1, fogliimportati::primo(file.front()));
    first.bindBlob(2, head);
    first.bindBlob(3, head);
    collect(first, found);
    Statement most(db, QStringLiteral("SELECT sinistra FROM fogli_importati WHERE sinistra > 0 "
                                      "ORDER BY sinistra DESC LIMIT 1"));
    const size_t left = most.step() ? size_t(std::max<qint64>(0, most.integer(0))) : 0;
    if (left > 0) {
        Statement later(db, runBesideItsOrder + QStringLiteral("f.sinistra >= ?"));
        for (size_t i = 1; i <= left && i < file.size(); ++i) {
            later.reset();
            later.bind(0, tipo);
            later.bind(1, fogliimportati::primo(file[i]));
            later.bind(2, qint64(i));
            collect(later, found);
        }
    }
    std::vector<Candidata> out;
    out.reserve(found.size());
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        out.push_back(it->second);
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

// The input's position of each of the run's readings, when the run is the input's; empty when not.
std::vector<size_t> positions(Database &db, const Candidata &c, const std::vector<quint64> &file,
                              Prefixes &prefixes)
{
    const auto prefix = [](size_t n) {
        std::vector<size_t> first(n);
        for (size_t i = 0; i < n; ++i)
            first[i] = i;
        return first;
    };
    // The run's readings, then others: told by the key of them all, without reading the run's.
    if (c.quante > 0 && c.quante <= file.size() && prefixes.of(c.quante) == c.intera)
        return prefix(c.quante);
    const bool firstOfRun = c.quante > file.size();
    const bool mended =
        c.sinistra > 0 && c.quante > 0 && c.quante <= file.size() && file.size() - c.quante <= c.sinistra;
    if (!firstOfRun && !mended)
        return {};
    Statement read(db, QStringLiteral("SELECT chiavi FROM fogli_importati WHERE rowid = ?"));
    read.bind(0, c.rowid);
    if (!read.step())
        return {};
    const std::vector<quint64> run = fogliimportati::spacchetta(read.blob(0));
    if (firstOfRun)
        return run.size() >= file.size() && std::equal(file.begin(), file.end(), run.begin())
                   ? prefix(file.size())
                   : std::vector<size_t>{};
    // Every reading of the run, in order, the mended lines among them.
    std::vector<size_t> at;
    for (size_t i = 0; i < file.size() && at.size() < run.size(); ++i)
        if (file[i] == run[at.size()])
            at.push_back(i);
    if (at.size() != run.size())
        at.clear();
    return at;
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

void registraAcquisizione(Database &db, const Acquisizione &run, qint32 anno, qint32 numero,
                          const QString &file, const QDateTime &quando)
{
    if (run.chiavi.empty())
        return;
    db.exec(QStringLiteral("INSERT INTO fogli_importati (impronta, anno, numero, file, quando, %1) "
                           "VALUES (?, ?, ?, ?, ?, %2)")
                .arg(fogliimportati::colonne, fogliimportati::parametri()),
            QVariantList{run.tipo, anno, numero, file, quando.toString(QStringLiteral("dd/MM/yyyy hh:mm"))} +
                fogliimportati::valori(run));
}

bool GiaAcquisito::chiede() const
{
    return std::any_of(ordini.begin(), ordini.end(),
                       [](const OrdineDelFile &o) { return o.letture > 0 || o.stessiByte; });
}

GiaAcquisito giaAcquisito(Database &db, const QString &tipo, const std::vector<quint64> &chiavi,
                          const std::function<std::optional<QByteArray>()> &digestOfBytes)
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
    for (const Candidata &c : candidates(db, tipo, chiavi)) {
        const std::vector<size_t> at = positions(db, c, chiavi, prefixes);
        if (at.empty())
            continue;
        Statement read(db, QStringLiteral("SELECT nellordine FROM fogli_importati WHERE rowid = ?"));
        read.bind(0, c.rowid);
        const std::string_view bits = read.step() ? read.blob(0) : std::string_view();
        auto [held, isNew] = heldBy.try_emplace({c.ordine.anno, c.ordine.numero}, chiavi.size());
        if (isNew)
            orders.emplace_back(c.rowid, OrdineDelFile{c.ordine, 0, false});
        for (size_t j = 0; j < at.size(); ++j) {
            covered[at[j]] = true;
            if (fogliimportati::nellOrdine(bits, j)) {
                held->second[at[j]] = true;
                inAnOrder[at[j]] = true;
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
