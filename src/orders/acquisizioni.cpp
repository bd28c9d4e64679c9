#include "orders/acquisizioni.h"

#include "database/ordinisql.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"

#include <algorithm>
#include <map>
#include <QStringList>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace orders {

namespace {

// A run found inside the input, not at its start, is asked about only when it holds this many of
// the input's readings: fewer are no transfer of their own.
constexpr size_t lettureDiUnTrasferimento = 3;

// A run beside an order still there, as the candidates' statements give it.
struct Candidata
{
    qint64 rowid = 0;
    FoglioImportato ordine;
    size_t quante = 0;
    size_t sinistra = 0;
    quint64 intera = 0;
    // Unknown (kept by an earlier version): its last reading may be a cut one's short form.
    std::optional<bool> tronca;
    std::vector<quint64> inizio;

    bool forseTronca() const { return tronca.value_or(true); }
};

// The columns of a run the candidates' statements read: none past its keys and texts, which a read
// of a column after them would walk through.
const QString colonneCandidata = QStringLiteral(
    "SELECT f.rowid, f.anno, f.numero, f.quando, f.quante, f.sinistra, f.intera, f.tronca, f.inizio "
    "FROM fogli_importati f JOIN testa t ON t.anno = f.anno AND t.numero = f.numero WHERE f.impronta = ? ");

Candidata candidataDi(const Statement &runs)
{
    Candidata c;
    c.rowid = runs.integer(0);
    c.ordine = {qint32(runs.integer(1)), qint32(runs.integer(2)), runs.text(3)};
    c.quante = size_t(std::max<qint64>(0, runs.integer(4)));
    c.sinistra = size_t(std::max<qint64>(0, runs.integer(5)));
    c.intera = quint64(runs.integer(6));
    if (!runs.isNull(7))
        c.tronca = runs.integer(7) != 0;
    c.inizio = fogliimportati::spacchetta(runs.blob(8));
    return c;
}

// The runs that may be the input's, each with the input's places where it may begin: those whose
// first key stands anywhere among the input's (the runs' first keys read at once, then the runs of
// each such key the input holds); a cut run of one reading, the short form of the input's first;
// and, when the input is one unended reading, the runs whose first reading begins with it.
std::vector<std::pair<Candidata, std::vector<size_t>>> candidates(Database &db, const Forma &forma,
                                                                  bool unended)
{
    const std::vector<quint64> &file = forma.chiavi;
    std::map<qint64, std::pair<Candidata, std::set<size_t>>> found;
    const auto take = [&found](Statement &runs, const std::vector<size_t> &at) {
        while (runs.step()) {
            Candidata c = candidataDi(runs);
            auto &[run, starts] = found.try_emplace(c.rowid, c, std::set<size_t>{}).first->second;
            starts.insert(at.begin(), at.end());
        }
    };
    std::unordered_set<quint64> firsts;
    Statement all(db, QStringLiteral("SELECT DISTINCT f.primo FROM fogli_importati f JOIN testa t ON "
                                     "t.anno = f.anno AND t.numero = f.numero WHERE f.impronta = ? AND "
                                     "f.primo IS NOT NULL"));
    all.bind(0, forma.tipo);
    while (all.step())
        firsts.insert(quint64(all.integer(0)));
    std::map<quint64, std::vector<size_t>> places;
    for (size_t i = 0; i < file.size() && !firsts.empty(); ++i)
        if (firsts.count(file[i]))
            places[file[i]].push_back(i);
    Statement runs(db, colonneCandidata + QStringLiteral("AND f.primo = ?"));
    const auto byFirst = [&](quint64 key, const std::vector<size_t> &at) {
        runs.reset();
        runs.bind(0, forma.tipo);
        runs.bind(1, fogliimportati::primo(key));
        take(runs, at);
    };
    for (const auto &[key, at] : places)
        byFirst(key, at);
    if (file.empty())
        return {};
    // A cut first record: a run of that one reading may be the short form of the input's first.
    if (forma.tronche) {
        Statement cut(db, colonneCandidata + QStringLiteral("AND f.primo = ? AND f.quante = 1 AND "
                                                            "(f.tronca IS NULL OR f.tronca <> 0)"));
        for (const quint64 key : forma.tronche(0)) {
            if (firsts.count(key) == 0)
                continue;
            cut.reset();
            cut.bind(0, forma.tipo);
            cut.bind(1, fogliimportati::primo(key));
            take(cut, {0});
        }
    }
    // The input cut inside its first record: the runs whose first reading begins with what is left.
    if (unended && file.size() == 1 && forma.testi.size() == 1 && !forma.testi.front().isEmpty()) {
        const QString begun = forma.testi.front();
        Statement longer(db, colonneCandidata + QStringLiteral("AND f.primotesto > ? AND f.primotesto < ?"));
        longer.bind(0, forma.tipo);
        longer.bind(1, begun);
        longer.bind(2, begun + QChar(QChar::highSurrogate(0x10FFFF)) + QChar(QChar::lowSurrogate(0x10FFFF)));
        take(longer, {0});
    }
    std::vector<std::pair<Candidata, std::vector<size_t>>> out;
    out.reserve(found.size());
    for (auto &[rowid, run] : found)
        out.emplace_back(std::move(run.first), std::vector<size_t>(run.second.begin(), run.second.end()));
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

// A run's keys and texts, read from the table only when its first ones do not tell.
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
    quint64 key(size_t j)
    {
        if (j < m_c.inizio.size())
            return m_c.inizio[j];
        const std::vector<quint64> &run = all();
        return j < run.size() ? run[j] : 0;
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
    // The run's reading j as written; nothing where the run keeps no texts. The first one alone
    // from its own column, the others unpacked once.
    std::optional<QString> text(size_t j)
    {
        if (j == 0 && !m_textsRead) {
            Statement read(m_db, QStringLiteral("SELECT primotesto FROM fogli_importati WHERE rowid = ?"));
            read.bind(0, m_c.rowid);
            return read.step() && !read.isNull(0) ? std::optional(read.text(0)) : std::nullopt;
        }
        if (!m_textsRead) {
            m_textsRead = true;
            Statement read(m_db, QStringLiteral("SELECT testi FROM fogli_importati WHERE rowid = ?"));
            read.bind(0, m_c.rowid);
            if (read.step()) {
                const std::string_view packed = read.blob(0);
                m_texts = fogliimportati::testiDi(QByteArray(packed.data(), qsizetype(packed.size())));
            }
        }
        return j < m_texts.size() ? std::optional(m_texts[j]) : std::nullopt;
    }

private:
    Database &m_db;
    const Candidata &m_c;
    bool m_read = false;
    std::vector<quint64> m_keys;
    bool m_textsRead = false;
    std::vector<QString> m_texts;
};

// Where a cut stands in the readings matched: none, the run's last reading the short form of the
// input's there, or the input's last the short form of the run's there.
enum class Taglio
{
    Nessuno,
    DellaCorsa,
    DelFile
};

struct Tratto
{
    size_t quante = 0; // the input's readings matched from the place (0: none)
    Taglio taglio = Taglio::Nessuno;
};

// How many of the run's readings the input holds from its place p, as a transfer taken again
// holds them. All of them; all but a last one the run took from an unended line, whose short form
// the input's reading there may be cut to; or the run's first ones up to the input's end, or up to
// an unended last reading of the input whose text the run's reading there begins with, at the
// input's start, or anywhere when the input itself was cut. Inside the input, a match of fewer
// readings than a transfer of its own holds counts for none.
Tratto matchAt(RunKeys &keys, const Candidata &c, const Forma &forma, size_t p, bool unended,
               Prefixes &prefixes)
{
    const std::vector<quint64> &file = forma.chiavi;
    const size_t n = file.size();
    const size_t m = c.quante;
    const auto held = [p](size_t quante, Taglio taglio = Taglio::Nessuno) {
        return p == 0 || quante >= lettureDiUnTrasferimento ? Tratto{quante, taglio} : Tratto{};
    };
    // A workbook: all the run's rows at its start, alone or followed by more when they are a file's
    // worth.
    if (forma.foglio) {
        if (p != 0 || m > n || keys.agreeing(file, 0) != m)
            return {};
        return m == n || m >= lettureDiUnTrasferimento ? Tratto{m} : Tratto{};
    }
    // Only all of them can be there: told by the key of them all, without reading the run's.
    if (!c.forseTronca() && !unended && p == 0 && m <= n)
        return prefixes.of(m) == c.intera ? held(m) : Tratto{};
    const size_t k = keys.agreeing(file, p);
    if (k == m)
        return held(m);
    if (c.forseTronca() && k + 1 == m && p + k < n && forma.tronche) {
        const std::vector<quint64> shortForms = forma.tronche(p + k);
        if (std::find(shortForms.begin(), shortForms.end(), keys.key(k)) != shortForms.end())
            return held(m, Taglio::DellaCorsa);
    }
    if ((p == 0 || unended) && p + k == n)
        return held(k);
    if (unended && p + k + 1 == n && k < m) {
        // A form without texts (an earlier version's) cannot tell: the readings before it do.
        const std::optional<QString> whole = forma.testi.empty() ? std::nullopt : keys.text(k);
        const bool begins = whole ? whole->startsWith(forma.testi[n - 1]) : k >= 1;
        if (begins)
            return held(k + 1, Taglio::DelFile);
    }
    return {};
}

// A reading of the input matched with one of the run's.
struct Coppia
{
    size_t lettura = 0; // the input's
    size_t suaLettura = 0;
    bool corta = false; // the run's is the short form a cut left of the input's
    QString scritta;    // then, that short form as written
};

// The input's places of the run's readings, wherever the run stands in it (several times, when it
// does); empty when it stands nowhere.
std::vector<Coppia> positions(Database &db, const Candidata &c, const std::vector<size_t> &starts,
                              const Forma &forma, bool unended, Prefixes &prefixes)
{
    const std::vector<quint64> &file = forma.chiavi;
    std::vector<Coppia> at;
    if (c.quante == 0)
        return at;
    RunKeys keys(db, c);
    size_t next = 0;
    for (const size_t p : starts) {
        if (p < next)
            continue;
        const Tratto t = matchAt(keys, c, forma, p, unended, prefixes);
        for (size_t j = 0; j < t.quante; ++j) {
            const bool corta = t.taglio == Taglio::DellaCorsa && j + 1 == t.quante;
            at.push_back({p + j, j, corta, corta ? keys.text(j).value_or(QString()) : QString()});
        }
        next = p + t.quante;
    }
    // A kept file mended: every reading of the run in order, the lines typed again among them (a
    // workbook's of a file's worth of rows only).
    if (at.empty() && c.sinistra > 0 && c.quante <= file.size() && file.size() - c.quante <= c.sinistra &&
        (!forma.foglio || c.quante >= lettureDiUnTrasferimento)) {
        const std::vector<quint64> &run = keys.all();
        for (size_t i = 0; i < file.size() && at.size() < run.size(); ++i)
            if (file[i] == run[at.size()])
                at.push_back({i, at.size(), false, {}});
        if (at.size() != run.size())
            at.clear();
    }
    return at;
}

// What of a run's readings its order still holds: which went into it, and into which line (known by
// its identity, or, as an earlier version kept it, by its article), while that line is there.
class Tenuta
{
public:
    Tenuta(Database &db, const Candidata &c)
    {
        Statement read(db, QStringLiteral("SELECT nellordine, articoli, identita, ultima FROM "
                                          "fogli_importati WHERE rowid = ?"));
        read.bind(0, c.rowid);
        if (!read.step())
            return;
        const std::string_view bits = read.blob(0);
        m_bits.assign(bits.begin(), bits.end());
        m_articles = fogliimportati::articoliDi(read.blob(1));
        m_identities = fogliimportati::identitaDi(read.blob(2));
        m_ultima = read.number(3);
        if (m_identities.empty() && m_articles.empty())
            return;
        Statement lines(db,
                        QStringLiteral("SELECT articoli, identita, %1 FROM movimenti WHERE bannoc = ? AND "
                                       "bnumer = ?")
                            .arg(ordinisql::rigaInviata()));
        lines.bind(0, c.ordine.anno);
        lines.bind(1, c.ordine.numero);
        while (lines.step()) {
            const qint32 article = qint32(lines.integer(0));
            m_lineArticles.insert(article);
            m_lineIdentities.try_emplace(lines.integer(1), Riga{article, lines.integer(2) != 0});
        }
    }

    bool held(size_t j) const
    {
        if (!fogliimportati::nellOrdine(m_bits, j))
            return false;
        // A reading whose line was since deleted from the order is in it no more; one whose line had
        // no identity yet (written by another program) is while its order is there.
        if (!m_identities.empty())
            return j >= m_identities.size() || m_identities[j] == 0 ||
                   m_lineIdentities.count(m_identities[j]);
        return m_articles.empty() || (j < m_articles.size() && m_lineArticles.count(m_articles[j]));
    }
    qint64 identity(size_t j) const { return j < m_identities.size() ? m_identities[j] : 0; }
    const std::optional<double> &ultima() const { return m_ultima; }

    // The line that holds reading j: its article and whether it went to the distributor.
    struct Riga
    {
        qint32 articolo = 0;
        bool inviata = false;
    };
    Riga riga(size_t j) const
    {
        const auto it = m_lineIdentities.find(identity(j));
        return it == m_lineIdentities.end() ? Riga{} : it->second;
    }

private:
    std::string m_bits;
    std::vector<qint32> m_articles;
    std::vector<qint64> m_identities;
    std::optional<double> m_ultima;
    std::unordered_set<qint32> m_lineArticles;
    std::unordered_map<qint64, Riga> m_lineIdentities;
};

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

GiaAcquisito giaAcquisito(Database &db, const std::vector<Forma> &forme, bool ultimaTronca,
                          const std::function<std::optional<QByteArray>()> &digestOfBytes)
{
    GiaAcquisito g;
    const size_t n = forme.empty() ? 0 : forme.front().chiavi.size();
    g.letture = int(n);
    g.tenute.assign(n, false);
    if (n == 0)
        return g;
    // Each order by the last run beside it, with the input's readings it holds.
    std::vector<std::pair<qint64, OrdineDelFile>> orders;
    std::map<std::pair<qint32, qint32>, std::vector<bool>> heldBy;
    std::vector<bool> covered(n);
    std::vector<bool> heldWhole(n);
    std::map<size_t, DaCompletare> heldShort;
    for (const Forma &forma : forme) {
        if (forma.chiavi.size() != n)
            continue;
        Prefixes prefixes(forma.chiavi);
        for (const auto &[c, starts] : candidates(db, forma, ultimaTronca)) {
            const std::vector<Coppia> at = positions(db, c, starts, forma, ultimaTronca, prefixes);
            if (at.empty())
                continue;
            const Tenuta tenuta(db, c);
            auto [held, isNew] = heldBy.try_emplace({c.ordine.anno, c.ordine.numero}, n);
            if (isNew)
                orders.emplace_back(c.rowid, OrdineDelFile{c.ordine, 0, false});
            for (const Coppia &pair : at) {
                covered[pair.lettura] = true;
                if (!tenuta.held(pair.suaLettura))
                    continue;
                held->second[pair.lettura] = true;
                g.tenute[pair.lettura] = true;
                if (!pair.corta)
                    heldWhole[pair.lettura] = true;
                else if (tenuta.identity(pair.suaLettura) != 0 && tenuta.ultima()) {
                    const Tenuta::Riga riga = tenuta.riga(pair.suaLettura);
                    heldShort.try_emplace(pair.lettura,
                                          DaCompletare{pair.lettura, c.ordine,
                                                       tenuta.identity(pair.suaLettura), *tenuta.ultima(),
                                                       pair.scritta, riga.articolo, riga.inviata});
                }
            }
        }
    }
    for (auto &[rowid, o] : orders) {
        const std::vector<bool> &held = heldBy.at({o.ordine.anno, o.ordine.numero});
        o.letture = int(std::count(held.begin(), held.end(), true));
    }
    // A reading an order holds whole needs nothing more.
    for (const auto &[i, short_] : heldShort)
        if (!heldWhole[i])
            g.daCompletare.push_back(short_);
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
        return g;
    }
    for (size_t i = 0; i < n; ++i) {
        if (!covered[i])
            ++g.nuove;
        else if (!g.tenute[i])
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
    if (const qsizetype cut = qsizetype(g.daCompletare.size()); cut > 0)
        parts << (cut == 1 ? QStringLiteral("1 vi è solo in parte (un trasferimento l'aveva interrotta)")
                           : QStringLiteral("%1 vi sono solo in parte (un trasferimento le aveva interrotte)")
                                 .arg(cut));
    if (g.fuori > 0)
        parts << QStringLiteral("%1 non %2 in nessun ordine").arg(g.fuori).arg(g.fuori == 1 ? u"è" : u"sono");
    if (g.nuove > 0)
        parts << QStringLiteral("%1 %2").arg(g.nuove).arg(g.nuove == 1 ? u"è nuova" : u"sono nuove");
    return parts.join(QStringLiteral(", "));
}

} // namespace orders
