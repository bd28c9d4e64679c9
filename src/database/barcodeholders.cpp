#include "database/barcodeholders.h"

#include "database/catalogue.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/tablestamp.h"
#include "platform/db/textmatch.h"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <map>
#include <QByteArray>
#include <set>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace catalogo::holders {

namespace {

// A piece of a barcode is hashed as LIKE folds it, one character (a code point) at a time, the
// same from the bytes of an ASCII barcode as from the folded text of any other: the hash of every
// piece of a barcode comes from the barcode's running hash.
constexpr quint64 pieceBase = 0x100000001b3ULL;

char32_t asciiFolded(char c)
{
    return char32_t(c >= 'A' && c <= 'Z' ? c + 32 : uchar(c));
}

char32_t asFolded(char32_t c)
{
    return c;
}

template <typename Char, typename Fold> quint64 pieceHash(const Char *text, size_t length, Fold fold)
{
    quint64 h = 0;
    for (size_t i = 0; i < length; ++i)
        h = h * pieceBase + quint64(fold(text[i]));
    return h;
}

std::string_view utf8View(const QByteArray &utf8)
{
    return {utf8.constData(), size_t(utf8.size())};
}

bool allAscii(std::string_view utf8)
{
    return std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; });
}

// The code as LIKE compares it, into folded; true when it is ASCII, folded as the barcodes' bytes
// are, without going through UTF-8.
bool foldedInto(const QString &code, std::u32string &folded)
{
    const bool plain = std::all_of(code.begin(), code.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!plain) {
        folded = textmatch::folded(utf8View(code.toUtf8()));
        return false;
    }
    folded.resize(size_t(code.size()));
    std::transform(code.begin(), code.end(), folded.begin(),
                   [](QChar c) { return asciiFolded(char(c.unicode())); });
    return true;
}

// The first row's text of a kept look-up of the value.
template <typename Value>
std::optional<QString> firstText(Database &db, const QString &sql, const Value &value)
{
    Statement &s = keptStatement(db, sql);
    s.bind(0, value);
    std::optional<QString> text;
    if (s.step())
        text = s.text(0);
    s.reset();
    return text;
}

// The codes a run looks for inside the barcodes, folded, each with the first row holding it once
// looked for; by length, in tables of open addressing kept a quarter full at most.
class SoughtCodes
{
public:
    struct Code
    {
        quint64 hash = 0;
        quint32 at = 0; // its characters in the list's text
        quint32 length = 0;
        bool pending = true; // not looked for yet
        // The first row holding it, once found: its barcode (its bytes among the holders'), rowid
        // and article.
        bool found = false;
        bool ascii = false;
        quint32 holderAt = 0;
        quint32 holderSize = 0;
        qint64 rowid = 0;
        qint32 article = 0;
        std::optional<bool> held; // whether the catalogue held the article, where it was read
    };
    struct Slot
    {
        quint32 mark = 0; // 0: empty; else odd
        quint32 code = 0;
    };
    struct OfLength
    {
        size_t length = 0;
        int shift = 64;
        std::vector<Slot> table;
        size_t count = 0;
        size_t pending = 0;
        quint64 power = 1; // the weight in a piece's hash of the character before it
    };

    static size_t slotOf(quint64 hash, int shift) { return size_t((hash * 0x9e3779b97f4a7c15ULL) >> shift); }
    static quint32 markOf(quint64 hash) { return quint32((hash * 0xc2b2ae3d27d4eb4fULL) >> 32) | 1; }

    // The code's index, added when it is not there.
    size_t add(std::u32string_view folded)
    {
        const quint64 hash = pieceHash(folded.data(), folded.size(), asFolded);
        OfLength &of = ofLength(folded.size());
        if (const auto found = find(of, hash, folded.data(), asFolded))
            return *found;
        if ((of.count + 1) * 4 > of.table.size())
            grow(of);
        const auto index = quint32(m_codes.size());
        m_codes.push_back({hash, quint32(m_text.size()), quint32(folded.size())});
        m_text.insert(m_text.end(), folded.begin(), folded.end());
        place(of, hash, index);
        ++of.count;
        ++of.pending;
        return index;
    }

    // The code the piece of that hash beginning at text is, if any.
    template <typename Char, typename Fold>
    std::optional<size_t> find(const OfLength &of, quint64 hash, const Char *text, Fold fold) const
    {
        if (of.table.empty())
            return std::nullopt;
        const quint32 mark = markOf(hash);
        const size_t mask = of.table.size() - 1;
        for (size_t i = slotOf(hash, of.shift); of.table[i].mark != 0; i = (i + 1) & mask) {
            if (of.table[i].mark != mark)
                continue;
            const Code &c = m_codes[of.table[i].code];
            if (c.hash == hash && std::equal(m_text.begin() + c.at, m_text.begin() + c.at + c.length, text,
                                             [&fold](char32_t w, Char t) { return w == fold(t); }))
                return of.table[i].code;
        }
        return std::nullopt;
    }

    // The row found holding the code.
    void takes(Code &code, std::string_view barcode, bool ascii, qint64 rowid, qint32 article,
               std::optional<bool> held = std::nullopt)
    {
        code.held = held;
        code.pending = false;
        code.found = true;
        code.ascii = ascii;
        code.holderAt = quint32(m_holders.size());
        code.holderSize = quint32(barcode.size());
        code.rowid = rowid;
        code.article = article;
        m_holders.insert(m_holders.end(), barcode.begin(), barcode.end());
    }

    QString holder(const Code &code) const
    {
        return QString::fromUtf8(m_holders.data() + code.holderAt, qsizetype(code.holderSize));
    }

    size_t bytes() const
    {
        size_t total = m_text.capacity() * sizeof(char32_t) + m_codes.capacity() * sizeof(Code) +
                       m_lengths.capacity() * sizeof(OfLength) + m_holders.capacity();
        for (const OfLength &of : m_lengths)
            total += of.table.capacity() * sizeof(Slot);
        return total;
    }

    std::vector<Code> &codes() { return m_codes; }
    std::u32string_view text(const Code &code) const { return {m_text.data() + code.at, code.length}; }
    std::vector<OfLength> &lengths() { return m_lengths; }

private:
    OfLength &ofLength(size_t length)
    {
        for (OfLength &of : m_lengths)
            if (of.length == length)
                return of;
        OfLength &of = m_lengths.emplace_back();
        of.length = length;
        for (size_t i = 0; i < length; ++i)
            of.power *= pieceBase;
        return of;
    }

    void place(OfLength &of, quint64 hash, quint32 code)
    {
        const size_t mask = of.table.size() - 1;
        size_t i = slotOf(hash, of.shift);
        while (of.table[i].mark != 0)
            i = (i + 1) & mask;
        of.table[i] = {markOf(hash), code};
    }

    void grow(OfLength &of)
    {
        int bits = 4;
        while ((size_t(1) << bits) < (of.count + 1) * 4)
            ++bits;
        of.shift = 64 - bits;
        of.table.assign(size_t(1) << bits, Slot{});
        for (size_t i = 0; i < m_codes.size(); ++i)
            if (m_codes[i].length == of.length)
                place(of, m_codes[i].hash, quint32(i));
    }

    std::vector<char32_t> m_text;
    std::vector<Code> m_codes;
    std::vector<OfLength> m_lengths;
    std::vector<char> m_holders;
};

// The codes of one length still pending in a pass, and a set of bits by their hashes, few of them
// set and small enough for the processor's cache: most pieces are told to be no code by one bit.
struct PendingLength
{
    SoughtCodes::OfLength *of;
    std::vector<quint64> bits;
    int shift = 64;

    PendingLength(SoughtCodes &sought, SoughtCodes::OfLength &length) : of(&length)
    {
        int width = 9;
        while ((size_t(1) << width) < length.pending * 16)
            ++width;
        shift = 64 - width;
        bits.assign((size_t(1) << width) / 64, 0);
        for (const SoughtCodes::Code &code : sought.codes())
            if (code.pending && code.length == length.length) {
                const size_t at = bitOf(code.hash);
                bits[at / 64] |= quint64(1) << (at % 64);
            }
    }
    size_t bitOf(quint64 hash) const { return size_t((hash * 0xff51afd7ed558ccdULL) >> shift); }
    bool mayBe(quint64 hash) const
    {
        const size_t at = bitOf(hash);
        return (bits[at / 64] >> (at % 64)) & 1;
    }
};

// A row of codean as a pass reads it: its rowid and article read from the statement (rowid,
// barcode, article) only for the few rows that hold a code.
struct PassedRow
{
    std::string_view barcode; // as stored
    bool ascii = true;
    const Statement *statement = nullptr;

    qint64 rowid() const { return statement->integer(0); }
    qint32 article() const { return qint32(statement->integer(2)); }
};

// Each piece of the row as long as codes pending, its hash from the row's running hash: the codes
// it is take the row.
template <typename Char, typename Fold>
void piecesOf(SoughtCodes &sought, std::vector<PendingLength> &open, size_t &left, const Char *text,
              size_t size, const PassedRow &row, Fold fold)
{
    std::array<quint64, 64> kept;
    std::vector<quint64> more;
    quint64 *running = kept.data();
    if (size >= kept.size()) {
        more.resize(size + 1);
        running = more.data();
    }
    running[0] = 0;
    for (size_t i = 0; i < size; ++i)
        running[i + 1] = running[i] * pieceBase + quint64(fold(text[i]));
    for (PendingLength &p : open) {
        SoughtCodes::OfLength &of = *p.of;
        for (size_t at = 0; at + of.length <= size && of.pending > 0; ++at) {
            const quint64 hash = running[at + of.length] - running[at] * of.power;
            if (!p.mayBe(hash))
                continue;
            const auto found = sought.find(of, hash, text + at, fold);
            if (!found || !sought.codes()[*found].pending)
                continue;
            sought.takes(sought.codes()[*found], row.barcode, row.ascii, row.rowid(), row.article());
            if (--of.pending == 0)
                --left;
        }
    }
}

// The look-ups of codes inside the barcodes of codean, as LIKE compares them. What they keep
// between runs is what the rows tell of themselves and few rows hold: the length of the longest
// barcode (in characters as LIKE reads them; after a deletion it may be longer than any left), and
// the barcodes beyond ASCII folded (the index, comparing case in ASCII letters only, may not find
// them equal to a code); read once (from two indexes of the barcodes, or along the first pass on
// a database without them), then brought up to date by the rows written. The codes a run names are
// found together, in one pass over the rows in the order they were added, kept while the run lasts.
class Holders
{
public:
    std::optional<QString> first(Database &db, const QString &code)
    {
        refresh(db);
        if (!m_surveyed)
            surveyByIndexes(db);
        const bool plain = foldedInto(code, m_wanted);
        if (m_wanted.empty())
            return std::nullopt;
        if (m_runs > 0)
            return inRun(db, code, plain);
        if (m_surveyed && m_wanted.size() > m_longest)
            return std::nullopt;
        if (m_surveyed && m_wanted.size() == m_longest && plain)
            return equal(db, code);
        SoughtCodes one;
        one.add(m_wanted);
        if (!byRanges(db, one))
            pass(db, one);
        return answer(db, one.codes().front(), one);
    }

    // The article of the barcode by the catalogue's one look-up. The first row equal to the code in
    // the index's order, which the reading's look-up inside the barcodes has just read, answers it
    // while the catalogue holds that row's article; a code of no row has none.
    std::optional<qint32> articleOf(Database &db, const QString &code)
    {
        Equal last = std::exchange(m_lastEqual, {});
        if (last.barcode == code && !code.isNull() && last.writes == sqlite3_total_changes64(db.handle()) &&
            (!last.article || (last.held ? *last.held : catalogo::catalogoDi(db).haArticolo(*last.article))))
            return last.article;
        return catalogo::articoloDelBarcode(db, code);
    }

    // A barcode's article as the index gives it, read along with the barcode (and, where the same
    // statement read it, whether the catalogue holds that article); it answers the next look-up of
    // the reading's article, while nothing is written.
    void remember(Database &db, const QString &barcode, std::optional<qint32> article,
                  std::optional<bool> held = std::nullopt)
    {
        m_lastEqual = {barcode, article, held, sqlite3_total_changes64(db.handle())};
    }

    // An answer of the 12-character look-up: the barcode, and its article when the index gives it
    // first among the rows equal to it.
    struct OfTwelve
    {
        std::optional<QString> text;
        std::optional<qint32> article;
        std::optional<bool> held; // whether the catalogue holds the article, where it was read
        bool costly = true;       // the look-up read more than a seek's few rows
    };

    // The 12-character look-up of a code: in a run, a code whose look-up reads many rows is read
    // once while the barcodes stay as they were, however many readings name it; one answered by a
    // seek is read again, as cheap as a look-up of what was kept.
    template <typename Read> std::optional<QString> ofTwelve(Database &db, const QString &code, Read read)
    {
        OfTwelve answer;
        if (m_runs == 0) {
            answer = read();
        } else {
            refresh(db);
            if (m_twelveVersion != m_version) {
                m_twelve.clear();
                m_twelveVersion = m_version;
            }
            const auto it = m_twelve.empty() ? m_twelve.end() : m_twelve.find(code);
            if (it != m_twelve.end()) {
                answer = it->second;
            } else {
                answer = read();
                // Whether the catalogue holds the article is told only as it was read.
                if (answer.costly)
                    m_twelve.emplace(code, OfTwelve{answer.text, answer.article, std::nullopt});
            }
        }
        if (answer.text && answer.article)
            remember(db, *answer.text, *answer.article, answer.held);
        return answer.text;
    }

    void counted(qint64 rows) { m_rowsRead += rows; }

    // The statement of the 12-character look-up of an ASCII code, kept at hand (it runs at every
    // reading), reset and ready to run.
    Statement &twelveStatement(Database &db, const QString &sql)
    {
        if (!m_twelveStatement)
            m_twelveStatement = &keptStatement(db, sql);
        m_twelveStatement->reset();
        return *m_twelveStatement;
    }

    void open(std::vector<QString> codes, std::function<void()> alive)
    {
        ++m_runs;
        if (alive)
            m_alive = std::move(alive);
        m_announced.insert(m_announced.end(), std::make_move_iterator(codes.begin()),
                           std::make_move_iterator(codes.end()));
    }

    // The last run gone: what its codes took goes with it.
    void close()
    {
        if (m_runs == 0 || --m_runs > 0)
            return;
        std::vector<QString>().swap(m_announced);
        m_twelve.clear();
        m_alive = nullptr;
        m_sought = SoughtCodes();
        m_soughtVersion = -1;
    }

    Held held() const
    {
        Held h;
        h.barcodes = m_beyond.size() * (sizeof(qint64) + sizeof(std::u32string) + 4 * sizeof(void *)) +
                     m_beyondByText.size() * (sizeof(std::pair<std::u32string, qint64>) + 4 * sizeof(void *));
        for (const auto &[rowid, folded] : m_beyond)
            h.barcodes += 2 * folded.capacity() * sizeof(char32_t);
        h.search = m_announced.capacity() * sizeof(QString) + m_sought.bytes();
        h.rowsRead = m_rowsRead;
        return h;
    }

private:
    // Follows the writes to codean: what was kept is brought up to date by the rows written since,
    // when they are few and all named, else read again at the next need; a run's codes are looked
    // for again.
    void refresh(Database &db)
    {
        const TableStamp stamp = tableStamp(db, "codean");
        if (stamp == m_stamp)
            return;
        ++m_version;
        if (m_surveyed) {
            const auto written = rowsWrittenSince(db, "codean", m_stamp, 16384);
            if (written)
                update(db, *written);
            else
                m_surveyed = false;
        }
        m_stamp = stamp;
    }

    // The rows named, read again one by one.
    void update(Database &db, const std::vector<qint64> &rowids)
    {
        Statement &one = keptStatement(db, QStringLiteral("SELECT eanare FROM codean WHERE rowid = ?"));
        for (const qint64 rowid : rowids) {
            one.bind(0, rowid);
            forgetBeyond(rowid);
            if (one.step() && !one.isNull(0))
                surveyed(rowid, one.bytes(0));
            one.reset();
            ++m_rowsRead;
        }
    }

    // What a row tells of itself: its length, and its folded text when it is beyond ASCII (folded
    // there already, or empty).
    void surveyed(qint64 rowid, std::string_view barcode, std::u32string folded = {})
    {
        if (allAscii(barcode)) {
            m_longest = std::max(m_longest, barcode.size());
            return;
        }
        if (folded.empty())
            folded = textmatch::folded(barcode);
        m_longest = std::max(m_longest, folded.size());
        m_beyondByText.emplace(folded, rowid);
        m_beyond.emplace(rowid, std::move(folded));
    }

    // What the rows tell of themselves read from the two indexes the catalogue keeps for it (each
    // barcode's length; the barcodes not of digits alone, few): the length of the longest barcode of
    // digits, then every other row as a pass reads it, in one statement (one state of the rows).
    // Nothing read on a database without them: the next pass reads it along.
    void surveyByIndexes(Database &db)
    {
        Statement &indexes = keptStatement(
            db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                               "'codean' AND name IN ('codean_lunghezza', 'codean_nonnumerico')"));
        const bool held = indexes.step() && indexes.integer(0) == 2;
        indexes.reset();
        if (!held)
            return;
        Statement &rows = keptStatement(
            db, QStringLiteral("SELECT 0, (SELECT max(length(eanare)) FROM codean), (SELECT count(*) FROM "
                               "codean), NULL UNION ALL SELECT 1, NULL, rowid, eanare FROM codean WHERE "
                               "trim(eanare, '0123456789') <> ''"));
        surveyBegins();
        while (rows.step()) {
            if (rows.integer(0) == 0) {
                m_longest = size_t(rows.integer(1));
                m_rowCount = size_t(rows.integer(2));
                continue;
            }
            // A barcode of digits alone counts as many characters as bytes; any other is read as
            // the pass reads it (a text's bytes past a NUL, beyond ASCII folded).
            ++m_rowsRead;
            surveyed(rows.integer(2), rows.bytes(3));
        }
        rows.reset();
        surveyEnds(db);
    }

    void surveyBegins()
    {
        m_longest = 0;
        m_rowCount = 0;
        m_beyond.clear();
        m_beyondByText.clear();
    }

    void surveyEnds(Database &db)
    {
        m_surveyed = true;
        // The rows written from now on are named.
        rowsWrittenSince(db, "codean", m_stamp, 0);
    }

    void forgetBeyond(qint64 rowid)
    {
        const auto it = m_beyond.find(rowid);
        if (it == m_beyond.end())
            return;
        m_beyondByText.erase({it->second, rowid});
        m_beyond.erase(it);
    }

    // The first row of the barcodes equal to a text by the index's comparison, and whether the
    // catalogue holds its article.
    static QString equalSql()
    {
        return QStringLiteral(
            "SELECT c.rowid, c.eanare, c.codare, EXISTS (SELECT 1 FROM articolo a WHERE "
            "a.codart = c.codare) FROM codean c WHERE c.eanare = ? ORDER BY c.eanare, c.rowid "
            "LIMIT 1");
    }

    // A code as long as the longest barcode: the barcodes equal to it. An ASCII code is equal,
    // by the index's comparison, to every ASCII barcode that LIKE finds equal to it.
    std::optional<QString> equal(Database &db, const QString &code)
    {
        Statement &s = keptStatement(db, equalSql());
        s.bind(0, code);
        std::optional<qint64> found;
        std::optional<QString> text;
        std::optional<qint32> article;
        std::optional<bool> held;
        if (s.step()) {
            found = s.integer(0);
            text = s.text(1);
            article = qint32(s.integer(2));
            held = s.integer(3) != 0;
        }
        s.reset();
        remember(db, code, article, held);
        if (m_beyondByText.empty())
            return text;
        // The first barcode beyond ASCII that folds to the code.
        const auto beyond = m_beyondByText.lower_bound({m_wanted, std::numeric_limits<qint64>::min()});
        if (beyond != m_beyondByText.end() && beyond->first == m_wanted &&
            (!found || beyond->second < *found))
            return firstText(db, QStringLiteral("SELECT eanare FROM codean WHERE rowid = ?"), beyond->second);
        return text;
    }

    // In a run: the codes it named are looked for together, in one pass. A code as long as the
    // longest barcode goes to the index, unless the pass finds it along with others; a code the
    // run did not name that the index cannot answer has a pass of its own.
    std::optional<QString> inRun(Database &db, const QString &code, bool plain)
    {
        if (!m_surveyed)
            surveyByIndexes(db);
        foldAnnounced();
        if (m_surveyed && m_wanted.size() > m_longest)
            return std::nullopt;
        const bool byIndex = m_surveyed && plain && m_wanted.size() == m_longest;
        if (byIndex && !m_runPasses)
            return equal(db, code);
        const size_t index = m_sought.add(m_wanted);
        if (m_sought.codes()[index].pending) {
            if (byIndex && m_runPassed)
                return equal(db, code);
            if (!byRanges(db, m_sought))
                pass(db, m_sought);
            m_runPassed = true;
        }
        return answer(db, m_sought.codes()[index], m_sought);
    }

    // Whether the codes the runs named call for a pass over the rows: one shorter than the
    // longest barcode or beyond ASCII does, and so do many as long as the longest (a pass costs
    // about as much as the index's look-ups of one row in 64). Those that do are folded into the
    // list of codes looked for, all again once the barcodes have changed.
    void foldAnnounced()
    {
        if (m_soughtVersion != m_version) {
            m_sought = SoughtCodes();
            m_classed = 0;
            m_added = 0;
            m_asLong = 0;
            m_runPasses = !m_surveyed;
            m_runPassed = false;
            m_soughtVersion = m_version;
        }
        for (; m_classed < m_announced.size(); ++m_classed) {
            const QString &code = m_announced[m_classed];
            const bool plain =
                std::all_of(code.begin(), code.end(), [](QChar c) { return c.unicode() < 0x80; });
            if (plain && size_t(code.size()) == m_longest)
                ++m_asLong;
            else if (!code.isEmpty() && (!plain || size_t(code.size()) < m_longest))
                m_runPasses = true;
        }
        m_runPasses = m_runPasses || m_asLong * 64 > m_rowCount;
        if (!m_runPasses)
            return;
        std::u32string folded;
        for (; m_added < m_announced.size(); ++m_added) {
            foldedInto(m_announced[m_added], folded);
            if (!folded.empty() && (!m_surveyed || folded.size() <= m_longest))
                m_sought.add(folded);
        }
    }

    std::optional<QString> answer(Database &db, const SoughtCodes::Code &code, const SoughtCodes &sought)
    {
        if (!code.found)
            return std::nullopt;
        QString text = sought.holder(code);
        // Every row equal to this barcode by the index's comparison (case aside, in ASCII
        // letters) holds the code too, so none was added before it: its article is the one the
        // index gives first. A text beyond ASCII is left to the index, which reads it as bound.
        if (code.ascii)
            remember(db, text, code.article, code.held);
        return text;
    }

    // The codes pending found through the barcodes' index instead of a pass, when that reads less:
    // a code held at a barcode's start lies in one range of the index, one held further in, in one
    // range for each of the barcodes' distinct beginnings before it. Each range's rows are read
    // whole (the index gives them in the barcode's order, not the order they were added): the
    // first added holding the code is the one of least rowid. Only while every barcode is ASCII,
    // where the index's comparison (ASCII letters without case) is LIKE's; false, nothing taken,
    // when the seeks would cost more than a pass (a seek weighs as much as seekWeight rows of a
    // pass; found on a catalogue of 1,500,000 barcodes whose pages the process had to read).
    bool byRanges(Database &db, SoughtCodes &sought)
    {
        if (!m_surveyed || !m_beyond.empty() || m_longest == 0)
            return false;
        const auto plain = [](std::u32string_view text) {
            return !text.empty() &&
                   std::all_of(text.begin(), text.end(), [](char32_t c) { return c < 0x7f; });
        };
        struct Wanted
        {
            SoughtCodes::Code *code;
            QByteArray text; // folded, ASCII
            // The first row found holding it; its barcode and article, once read. Whether the
            // catalogue holds the article is left to the reading's own look-up of it, which reads
            // what the line takes of it along.
            qint64 rowid = std::numeric_limits<qint64>::max();
            bool read = false;
            QByteArray barcode;
            qint32 article = 0;

            // The row the statement stands on (rowid, barcode, article).
            void take(std::string_view text, const Statement &s)
            {
                read = true;
                barcode = QByteArray(text.data(), qsizetype(text.size()));
                article = qint32(s.integer(2));
            }
        };
        const auto isPlain = [&sought, &plain](const SoughtCodes::Code &code) {
            return plain(sought.text(code));
        };
        const auto open = [this](const SoughtCodes::Code &code) {
            return code.pending && code.length <= m_longest;
        };
        const auto count = std::count_if(sought.codes().begin(), sought.codes().end(), open);
        // Each code: a seek at the start.
        qint64 left = qint64(m_rowCount) - seekWeight * qint64(count);
        if (left < 0)
            return false;
        std::vector<Wanted> wanted;
        wanted.reserve(size_t(count));
        size_t shortest = m_longest;
        for (SoughtCodes::Code &code : sought.codes()) {
            if (!open(code))
                continue;
            if (!isPlain(code))
                return false;
            const std::u32string_view text = sought.text(code);
            QByteArray ascii(qsizetype(text.size()), Qt::Uninitialized);
            std::transform(text.begin(), text.end(), ascii.begin(), [](char32_t c) { return char(c); });
            wanted.push_back({&code, std::move(ascii)});
            shortest = std::min<size_t>(shortest, code.length);
        }
        // Values of another type than text (a blob) lie beyond every range of text.
        Statement &blob =
            keptStatement(db, QStringLiteral("SELECT 1 FROM codean WHERE eanare >= x'' LIMIT 1"));
        const bool blobs = blob.step();
        blob.reset();
        if (blobs)
            return false;
        // The distinct beginnings, folded, of each length up to the shortest code's last place.
        std::vector<std::vector<QByteArray>> beginnings(1, std::vector<QByteArray>(1));
        for (size_t k = 1; k + shortest <= m_longest; ++k) {
            const auto reaching = std::count_if(wanted.begin(), wanted.end(), [&](const Wanted &w) {
                return k + size_t(w.text.size()) <= m_longest;
            });
            // There are at least as many beginnings one character longer: given up before they
            // are sought when those alone would cost too much.
            if (qint64(beginnings.back().size()) * seekWeight * (1 + reaching) > left)
                return false;
            auto of = beginningsOf(db, k, left, seekWeight * reaching);
            if (!of)
                return false;
            beginnings.push_back(std::move(*of));
        }
        std::sort(wanted.begin(), wanted.end(),
                  [](const Wanted &a, const Wanted &b) { return a.text < b.text; });
        // The barcodes beginning with each code, read with their articles (each row a seek of the
        // rows); the first of those equal to a code as long as the longest.
        Statement &start = keptStatement(
            db,
            QStringLiteral(
                "SELECT c.rowid, c.eanare, c.codare FROM codean c WHERE c.eanare >= ?1 AND c.eanare < ?2"));
        Statement &equal = keptStatement(
            db, QStringLiteral("SELECT c.rowid, c.eanare, c.codare FROM codean c WHERE c.eanare "
                               "= ? ORDER BY c.eanare, c.rowid LIMIT 1"));
        for (Wanted &w : wanted) {
            const bool asLong = size_t(w.text.size()) == m_longest;
            Statement &s = asLong ? equal : start;
            s.bind(0, bound(w.text));
            if (!asLong)
                s.bind(1, bound(after(w.text)));
            while (s.step()) {
                ++m_rowsRead;
                if ((left -= 2 * seekWeight) < 0) {
                    s.reset();
                    return false;
                }
                const std::string_view barcode = s.bytes(1);
                const qint64 rowid = s.integer(0);
                if (rowid < w.rowid && beginsWith(barcode, 0, w.text)) {
                    w.rowid = rowid;
                    w.take(barcode, s);
                }
            }
            s.reset();
        }
        // Further in: the rows from a text on, in the index's order, read while they begin with the
        // range's text. Between that text and the first row past its range lie only rows beginning
        // with it: the ranges that follow, up to that row, need no seek of their own.
        Statement &walk = keptStatement(
            db, QStringLiteral("SELECT rowid, eanare FROM codean WHERE eanare >= ? ORDER BY eanare"));
        for (size_t k = 1; k < beginnings.size(); ++k) {
            for (const QByteArray &beginning : beginnings[k]) {
                QByteArray walked; // the text of the last range read, folded
                QByteArray next;   // and the first row past it, folded; null: none
                for (Wanted &w : wanted) {
                    if (k + size_t(w.text.size()) > m_longest)
                        continue;
                    const QByteArray key = beginning + w.text;
                    if (!walked.isNull() && !key.startsWith(walked) &&
                        (next.isNull() || (next > key && !next.startsWith(key))))
                        continue;
                    walk.bind(0, bound(key));
                    walked = key;
                    next = QByteArray();
                    while (walk.step()) {
                        const std::string_view barcode = walk.bytes(1);
                        if (!beginsWith(barcode, 0, key)) {
                            next = QByteArray(barcode.data(), qsizetype(barcode.size()));
                            for (char &c : next)
                                c = char(asciiFolded(c));
                            break;
                        }
                        ++m_rowsRead;
                        if (--left < 0) {
                            walk.reset();
                            return false;
                        }
                        if (const qint64 rowid = walk.integer(0); rowid < w.rowid) {
                            w.rowid = rowid;
                            w.read = false;
                        }
                    }
                    walk.reset();
                }
            }
        }
        // The rows found only further in, read as those found at the start were.
        Statement &row = keptStatement(
            db, QStringLiteral("SELECT c.rowid, c.eanare, c.codare FROM codean c WHERE c.rowid = ?"));
        for (Wanted &w : wanted) {
            if (w.rowid == std::numeric_limits<qint64>::max())
                continue;
            if (!w.read) {
                row.bind(0, w.rowid);
                if (row.step())
                    w.take(row.bytes(1), row);
                row.reset();
            }
            if (w.read)
                sought.takes(*w.code, utf8View(w.barcode), true, w.rowid, w.article);
        }
        for (SoughtCodes::Code &code : sought.codes())
            code.pending = false;
        for (SoughtCodes::OfLength &of : sought.lengths())
            of.pending = 0;
        return true;
    }

    // Whether the ASCII barcode holds the folded text at that place.
    static bool beginsWith(std::string_view barcode, size_t at, const QByteArray &text)
    {
        return barcode.size() >= at + size_t(text.size()) &&
               std::equal(text.begin(), text.end(), barcode.begin() + qsizetype(at),
                          [](char t, char b) { return char32_t(uchar(t)) == asciiFolded(b); });
    }

    // What a seek of the index costs, in rows of a pass.
    static constexpr qint64 seekWeight = 32;

    // ASCII bytes as a text to bind: never null, even when empty.
    static QString bound(const QByteArray &ascii)
    {
        return ascii.isEmpty() ? QStringLiteral("") : QString::fromLatin1(ascii);
    }

    // The first text of the index's order after every text that begins with the folded ASCII
    // beginning (the index compares ASCII letters without case: after "ab@" comes "ab[").
    static QByteArray after(QByteArray low)
    {
        char &last = low.back();
        last = char(last + 1);
        if (last >= 'A' && last <= 'Z')
            last = '[';
        return low;
    }

    // The distinct beginnings of k characters of the barcodes, folded, found by seeking past each
    // in the index; nothing when they would cost more than is left (each seek, and each beginning
    // times what it costs in look-ups) or one is beyond ASCII.
    std::optional<std::vector<QByteArray>> beginningsOf(Database &db, size_t k, qint64 &left, qint64 each)
    {
        Statement &atOrPast = keptStatement(
            db, QStringLiteral("SELECT eanare FROM codean WHERE eanare >= ? ORDER BY eanare LIMIT 1"));
        Statement &past = keptStatement(
            db, QStringLiteral("SELECT eanare FROM codean WHERE eanare > ? ORDER BY eanare LIMIT 1"));
        std::vector<QByteArray> found;
        QByteArray from("");
        bool strict = false;
        for (;;) {
            if ((left -= seekWeight) < 0)
                return std::nullopt;
            Statement &s = strict ? past : atOrPast;
            s.bind(0, bound(from));
            if (!s.step()) {
                s.reset();
                return found;
            }
            const std::string_view barcode = s.bytes(0);
            if (barcode.size() < k) {
                // Too short to hold anything from there on: the next text after it.
                from = QByteArray(barcode.data(), qsizetype(barcode.size()));
                strict = true;
                s.reset();
                continue;
            }
            QByteArray low(barcode.data(), qsizetype(k));
            s.reset();
            for (char &c : low) {
                if (uchar(c) >= 0x7f)
                    return std::nullopt;
                c = char(asciiFolded(c));
            }
            if ((left -= each) < 0)
                return std::nullopt;
            from = after(low);
            strict = false;
            found.push_back(std::move(low));
        }
    }

    // One pass over the rows in the order they were added: each code still pending takes the first
    // holding it, or none. Unless kept already, what the rows tell of themselves is read along.
    void pass(Database &db, SoughtCodes &sought)
    {
        std::vector<PendingLength> open;
        for (SoughtCodes::OfLength &of : sought.lengths())
            if (of.pending > 0)
                open.emplace_back(sought, of);
        size_t left = open.size();
        const bool surveying = !m_surveyed;
        if (surveying)
            surveyBegins();
        Statement &rows =
            keptStatement(db, QStringLiteral("SELECT rowid, eanare, codare FROM codean ORDER BY rowid"));
        std::u32string folded;
        while ((left > 0 || surveying) && rows.step()) {
            if ((++m_rowsRead & 0x3fff) == 0 && m_alive)
                m_alive();
            const PassedRow row{rows.bytes(1), true, &rows};
            // A text's bytes are never null, even when empty.
            if (row.barcode.data() == nullptr && rows.isNull(1))
                continue;
            m_rowCount += surveying;
            if (allAscii(row.barcode)) {
                if (surveying)
                    m_longest = std::max(m_longest, row.barcode.size());
                if (left > 0)
                    piecesOf(sought, open, left, row.barcode.data(), row.barcode.size(), row, asciiFolded);
                continue;
            }
            folded = textmatch::folded(row.barcode);
            if (left > 0)
                piecesOf(sought, open, left, folded.data(), folded.size(),
                         PassedRow{row.barcode, false, &rows}, asFolded);
            if (surveying)
                surveyed(row.rowid(), row.barcode, folded);
        }
        rows.reset();
        for (SoughtCodes::Code &code : sought.codes())
            code.pending = false;
        for (SoughtCodes::OfLength &of : sought.lengths())
            of.pending = 0;
        if (surveying)
            surveyEnds(db);
    }

    struct Equal
    {
        QString barcode;
        std::optional<qint32> article;
        std::optional<bool> held; // whether the catalogue held the article when it was read
        qint64 writes = -1;
    };

    // What the rows tell of themselves.
    TableStamp m_stamp;
    bool m_surveyed = false;
    qint64 m_version = 0; // moves at every write to the rows
    size_t m_longest = 0;
    std::map<qint64, std::u32string> m_beyond;                  // by rowid
    std::set<std::pair<std::u32string, qint64>> m_beyondByText; // by folded text, then rowid
    qint64 m_rowsRead = 0;
    size_t m_rowCount = 0; // of barcodes, when they were read

    // What the runs look for.
    int m_runs = 0;
    std::vector<QString> m_announced;
    size_t m_classed = 0; // of the codes announced, those weighed for a pass
    size_t m_asLong = 0;  // and of them, those as long as the longest barcode
    size_t m_added = 0;   // those folded into the list
    SoughtCodes m_sought;
    qint64 m_soughtVersion = -1;
    bool m_runPasses = false; // the codes call for a pass over the rows
    bool m_runPassed = false; // and it was made

    std::u32string m_wanted; // the code looked up, folded
    Equal m_lastEqual;
    std::unordered_map<QString, OfTwelve> m_twelve; // the run's 12-character answers
    std::function<void()> m_alive;                  // the run's window kept alive during a pass
    qint64 m_twelveVersion = -1;
    Statement *m_twelveStatement = nullptr;
};

} // namespace

std::optional<QString> firstBarcodeHolding(Database &db, const QString &code)
{
    return db.kept<Holders>().first(db, code);
}

std::optional<qint32> articleOfBarcode(Database &db, const QString &code)
{
    return db.kept<Holders>().articleOf(db, code);
}

Search::Search(Database &db, std::vector<QString> codes, std::function<void()> alive) : m_db(db)
{
    db.kept<Holders>().open(std::move(codes), std::move(alive));
}

Search::~Search()
{
    m_db.kept<Holders>().close();
}

Held held(Database &db)
{
    return db.kept<Holders>().held();
}

namespace {

// The first barcode whose first 12 characters are the code, read from the database.
Holders::OfTwelve readTwelve(Database &db, const QString &code, Holders &holders)
{
    Holders::OfTwelve found;
    const bool plain = std::all_of(code.begin(), code.end(), [](QChar c) { return c.unicode() < 0x7f; });
    const qsizetype length = plain ? code.size() : code.toUcs4().size();
    if (code.isEmpty() || length > 12)
        return found;
    if (length < 12) {
        // substr() of a shorter barcode is all of it.
        found.text = firstText(db,
                               QStringLiteral("SELECT eanare FROM codean WHERE eanare = ?1 AND "
                                              "substr(eanare, 1, 12) = ?1 ORDER BY eanare, rowid LIMIT 1"),
                               code);
        return found;
    }
    if (!plain) {
        found.text = firstText(
            db,
            QStringLiteral(
                "SELECT eanare FROM codean WHERE substr(eanare, 1, 12) = ?1 ORDER BY rowid LIMIT 1"),
            code);
        return found;
    }
    // The barcodes beginning with the code lie, by the index's comparison, from the code in
    // lower case to the same with its last character one higher. The range's rows are read from
    // the index alone, the first added whose first 12 characters are the code as it stands
    // (substr() compares them as they are) kept, then that row and its article, read with what a
    // line takes of it.
    static const QString sql =
        QStringLiteral(
            "SELECT t.n, c.eanare, c.codare, %1 FROM (SELECT min(CASE WHEN substr(eanare, 1, 12) = ?3 "
            "THEN rowid END) AS r, count(*) AS n FROM codean WHERE eanare >= ?1 AND eanare < ?2) AS t "
            "LEFT JOIN codean AS c ON c.rowid = t.r LEFT JOIN articolo AS a ON a.codart = c.codare")
            .arg(catalogo::perRigaSql(QStringLiteral("a")));
    Statement &s = holders.twelveStatement(db, sql);
    QString low = code.toLower();
    s.bind(0, low);
    low.back() = QChar(low.back().unicode() + 1);
    s.bind(1, low);
    s.bind(2, code);
    if (s.step()) {
        // A range of a few rows costs as much as the seek that finds it.
        constexpr qint64 fewRows = 8;
        found.costly = s.integer(0) > fewRows;
        holders.counted(s.integer(0));
        if (!s.isNull(1)) {
            const std::string_view bytes = s.bytes(1);
            // Without letters, the rows equal to the barcode by the index's comparison are those
            // holding these very characters, all beginning with the code: the first added, found
            // here, is the first the index gives.
            const bool letters = std::any_of(bytes.begin(), bytes.end(), [](char c) {
                const uchar lower = uchar(c | 0x20);
                return lower >= 'a' && lower <= 'z';
            });
            found.text = s.text(1);
            if (!letters) {
                found.article = qint32(s.integer(2));
                found.held = !s.isNull(3);
                catalogo::catalogoDi(db).lettoPerRiga(s, 3);
            }
        }
    }
    s.reset();
    return found;
}

} // namespace

std::optional<QString> firstBarcodeOfTwelve(Database &db, const QString &code)
{
    Holders &holders = db.kept<Holders>();
    return holders.ofTwelve(db, code, [&] { return readTwelve(db, code, holders); });
}

} // namespace catalogo::holders
