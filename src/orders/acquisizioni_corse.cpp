#include "orders/acquisizioni_corse.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>

namespace orders::corse {

namespace {

// A run found inside the input, not at its start, is asked about only when it holds this many of
// the input's readings: fewer are no transfer of their own.
constexpr size_t lettureDiUnTrasferimento = 3;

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

using Trovate = std::map<qint64, std::pair<Candidata, std::set<size_t>>>;

void prendi(Statement &runs, const std::vector<size_t> &at, Trovate &found)
{
    while (runs.step()) {
        Candidata c = candidataDi(runs);
        auto &[run, starts] = found.try_emplace(c.rowid, c, std::set<size_t>{}).first->second;
        starts.insert(at.begin(), at.end());
    }
}

// The runs a form reads by their texts, found by their first one: its key, in each way the input's
// readings key a text, stands among the input's keys of that way; or, a run of one reading, it is a
// short form a cut left of the input's first.
void perPrimoTesto(Database &db, const Forma &forma, Trovate &found)
{
    const std::vector<quint64> &file = forma.chiavi;
    std::vector<QString> firsts;
    Statement all(db, QStringLiteral("SELECT DISTINCT f.primotesto FROM fogli_importati f JOIN testa t ON "
                                     "t.anno = f.anno AND t.numero = f.numero WHERE f.impronta = ? AND "
                                     "f.primotesto IS NOT NULL"));
    all.bind(0, forma.tipo);
    while (all.step())
        firsts.push_back(all.text(0));
    if (firsts.empty())
        return;
    std::vector<int> ways(file.size());
    std::set<int> distinct;
    for (size_t i = 0; i < file.size(); ++i)
        distinct.insert(ways[i] = forma.modoDi(i));
    std::map<std::pair<quint64, int>, std::vector<QString>> byKey;
    for (const QString &first : firsts)
        for (const int way : distinct)
            byKey[{forma.chiaveDelTesto(first, way), way}].push_back(first);
    std::map<QString, std::vector<size_t>> places;
    for (size_t i = 0; i < file.size(); ++i)
        if (const auto texts = byKey.find({file[i], ways[i]}); texts != byKey.end())
            for (const QString &text : texts->second)
                places[text].push_back(i);
    Statement runs(db, colonneCandidata + QStringLiteral("AND f.primotesto = ?"));
    for (const auto &[text, at] : places) {
        runs.reset();
        runs.bind(0, forma.tipo);
        runs.bind(1, text);
        prendi(runs, at, found);
    }
    if (!forma.tronche)
        return;
    const std::vector<quint64> shortForms = forma.tronche(0);
    const std::set<quint64> cut(shortForms.begin(), shortForms.end());
    Statement one(db, colonneCandidata + QStringLiteral("AND f.primotesto = ? AND f.quante = 1 AND "
                                                        "(f.tronca IS NULL OR f.tronca <> 0)"));
    for (const auto &[key, texts] : byKey) {
        if (key.second != ways.front() || !cut.count(key.first))
            continue;
        for (const QString &text : texts) {
            one.reset();
            one.bind(0, forma.tipo);
            one.bind(1, text);
            prendi(one, {0}, found);
        }
    }
}

// The runs found by their first key: it stands among the input's keys; or, a run of one reading, it
// is a short form a cut left of the input's first. The first keys of the kind, read at once.
std::unordered_set<quint64> perPrimaChiave(Database &db, const Forma &forma, Trovate &found)
{
    const std::vector<quint64> &file = forma.chiavi;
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
    for (const auto &[key, at] : places) {
        runs.reset();
        runs.bind(0, forma.tipo);
        runs.bind(1, fogliimportati::primo(key));
        prendi(runs, at, found);
    }
    if (forma.tronche) {
        Statement cut(db, colonneCandidata + QStringLiteral("AND f.primo = ? AND f.quante = 1 AND "
                                                            "(f.tronca IS NULL OR f.tronca <> 0)"));
        for (const quint64 key : forma.tronche(0)) {
            if (firsts.count(key) == 0)
                continue;
            cut.reset();
            cut.bind(0, forma.tipo);
            cut.bind(1, fogliimportati::primo(key));
            prendi(cut, {0}, found);
        }
    }
    return firsts;
}

} // namespace

std::vector<std::pair<Candidata, std::vector<size_t>>> candidates(Database &db, const Forma &forma,
                                                                  bool unended)
{
    const std::vector<quint64> &file = forma.chiavi;
    if (file.empty())
        return {};
    Trovate found;
    const auto take = [&found](Statement &runs, const std::vector<size_t> &at) { prendi(runs, at, found); };
    // A form that reads its kind's runs by their texts finds them by their first one.
    std::unordered_set<quint64> firsts;
    if (forma.chiaveDelTesto)
        perPrimoTesto(db, forma, found);
    else
        firsts = perPrimaChiave(db, forma, found);
    // The input cut inside its first record: the runs whose first reading begins with what is left;
    // in a form without texts, those whose first reading is one the cut one may be the short form of.
    if (unended && file.size() == 1 && forma.intere && !firsts.empty()) {
        Statement whole(db, colonneCandidata + QStringLiteral("AND f.primo = ?"));
        const std::vector<quint64> &longer = forma.intere(0);
        for (const quint64 key : firsts) {
            if (key == file.front() || !std::binary_search(longer.begin(), longer.end(), key))
                continue;
            whole.reset();
            whole.bind(0, forma.tipo);
            whole.bind(1, fogliimportati::primo(key));
            take(whole, {0});
        }
    }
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

namespace {

// A run's keys and texts, read from the table only when its first ones do not tell; the keys of a run
// the form reads by its texts made from them, as the input's reading each is compared with keys its
// own.
class RunKeys
{
public:
    RunKeys(Database &db, const Candidata &c, const Forma &forma) : m_db(db), m_c(c), m_forma(forma) {}
    bool byTexts() const { return bool(m_forma.chiaveDelTesto); }
    // How many of the run's first keys the input has from its place p on.
    size_t agreeing(const std::vector<quint64> &file, size_t p)
    {
        const size_t most = std::min(m_c.quante, file.size() - p);
        size_t k = 0;
        if (byTexts()) {
            while (k < most && file[p + k] == key(k, p + k))
                ++k;
            return k;
        }
        const std::vector<quint64> &first = m_c.inizio;
        while (k < most && k < first.size() && file[p + k] == first[k])
            ++k;
        if (k < most && k == first.size()) {
            const std::vector<quint64> &run = all();
            while (k < most && k < run.size() && file[p + k] == run[k])
                ++k;
        }
        return k;
    }
    // The run's key j, as compared with the input's reading i.
    quint64 key(size_t j, size_t i)
    {
        if (!byTexts())
            return storedKey(j);
        const std::optional<QString> written = text(j);
        return written ? m_forma.chiaveDelTesto(*written, m_forma.modoDi(i)) : 0;
    }
    // The run's reading j as written; nothing where the run keeps no texts. The first one alone
    // from its own column (but for a run read by its texts), the others unpacked once.
    std::optional<QString> text(size_t j)
    {
        if (j == 0 && !m_textsRead && !byTexts()) {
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
    quint64 storedKey(size_t j)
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

private:
    Database &m_db;
    const Candidata &m_c;
    const Forma &m_forma;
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
    DelFile,
    // The run's last reading, of an earlier version that kept its keys as the road read them, is
    // what a cut left of the input's there in a form its key cannot tell (the cut inside the code).
    Ignota
};

struct Tratto
{
    size_t quante = 0; // the input's readings matched from the place (0: none)
    Taglio taglio = Taglio::Nessuno;
};

// How many of the run's readings the input holds from its place p, as a transfer taken again
// holds them. All of them; all but a last one the run took from an unended line, whose short form
// the input's reading there may be cut to (or, an earlier version's run known cut, whatever it read
// of it); or the run's first ones up to the input's end, or up to an unended last reading of the
// input whose text the run's reading there begins with, at the input's start, or anywhere when the
// input itself was cut. Inside the input, a match of fewer readings than a transfer of its own holds
// counts for none.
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
    if (!c.forseTronca() && !unended && p == 0 && m <= n && !keys.byTexts())
        return prefixes.of(m) == c.intera ? held(m) : Tratto{};
    const size_t k = keys.agreeing(file, p);
    if (k == m)
        return held(m);
    if (c.forseTronca() && k + 1 == m && p + k < n && forma.tronche) {
        const std::vector<quint64> shortForms = forma.tronche(p + k);
        if (std::find(shortForms.begin(), shortForms.end(), keys.key(k, p + k)) != shortForms.end())
            return held(m, Taglio::DellaCorsa);
    }
    if ((p == 0 || unended) && p + k == n)
        return held(k);
    if (unended && p + k + 1 == n && k < m) {
        // A form without texts (an earlier version's) tells by the whole readings the cut one may
        // be the short form of, or by the readings before it.
        const std::optional<QString> whole = forma.testi.empty() ? std::nullopt : keys.text(k);
        bool begins = whole ? whole->startsWith(forma.testi[n - 1]) : k >= 1;
        if (!whole && !begins && forma.intere) {
            const std::vector<quint64> &longer = forma.intere(n - 1);
            begins = std::binary_search(longer.begin(), longer.end(), keys.key(k, n - 1));
        }
        if (begins)
            return held(k + 1, Taglio::DelFile);
    }
    // A run known cut whose keys are as the road read them: its last reading is the input's there
    // cut inside its code, when the readings before it agree.
    if (c.tronca.value_or(false) && forma.breveDiPrima && k >= 1 && k + 1 == m && p + k < n)
        return held(m, Taglio::Ignota);
    return {};
}

} // namespace

std::vector<Coppia> positions(Database &db, const Candidata &c, const std::vector<size_t> &starts,
                              const Forma &forma, bool unended, Prefixes &prefixes)
{
    const std::vector<quint64> &file = forma.chiavi;
    std::vector<Coppia> at;
    if (c.quante == 0)
        return at;
    RunKeys keys(db, c, forma);
    size_t next = 0;
    for (const size_t p : starts) {
        if (p < next)
            continue;
        const Tratto t = matchAt(keys, c, forma, p, unended, prefixes);
        for (size_t j = 0; j < t.quante; ++j) {
            const bool last = j + 1 == t.quante;
            const bool corta = t.taglio == Taglio::DellaCorsa && last;
            at.push_back({p + j, j, corta, corta ? keys.text(j).value_or(QString()) : QString(),
                          corta ? keys.key(j, p + j) : 0, t.taglio == Taglio::Ignota && last,
                          t.taglio == Taglio::DelFile && t.quante == 1});
        }
        next = p + t.quante;
    }
    // A kept file mended: every reading of the run in order, the lines typed again among them (a
    // workbook's of a file's worth of rows only).
    if (at.empty() && c.sinistra > 0 && c.quante <= file.size() && file.size() - c.quante <= c.sinistra &&
        (!forma.foglio || c.quante >= lettureDiUnTrasferimento)) {
        for (size_t i = 0; i < file.size() && at.size() < c.quante; ++i)
            if (file[i] == keys.key(at.size(), i))
                at.push_back({i, at.size(), false, {}});
        if (at.size() != c.quante)
            at.clear();
    }
    return at;
}

} // namespace orders::corse
