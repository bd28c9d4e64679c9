#include "terminals/engine/barcodeholders.h"

#include "database/catalogue.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/tablestamp.h"
#include "platform/db/textmatch.h"

#include <algorithm>
#include <array>
#include <map>
#include <QByteArray>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace terminals::holders {

namespace {

// A piece of a barcode is hashed as LIKE folds it, one character (a code point) at a time, the
// same from the bytes of an ASCII barcode as from the folded text of any other: a piece's hash
// rolls along a barcode a character at a step.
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

// A row of codean as the look-ups keep it.
struct CodeanRow
{
    qint64 rowid = 0;
    quint32 start = 0; // its bytes in the copy's text
    quint32 size = 0;
    qint32 article = 0;
    qint32 folded = -1; // a barcode beyond ASCII: its folded text in the copy's list
};
constexpr qint32 asciiRow = -1; // kept as its bytes only: folded as it is compared
constexpr qint32 goneRow = -2;  // deleted since the rows were read

// The codes a run looks for inside the barcodes, folded, each with the first row holding it once
// looked for; by length, in tables of open addressing kept a quarter full at most, so that a piece
// that no code is meets an empty slot at once.
class SoughtCodes
{
public:
    struct Code
    {
        quint64 hash = 0;
        quint32 at = 0; // its characters in the list's text
        quint32 length = 0;
        qint64 holder = -1;  // the first row holding it; -1: none
        bool pending = true; // not looked for yet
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
        quint64 outgoing = 1; // the weight of a piece's first character in its hash
        quint64 power = 1;    // and the weight of the character before it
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

    OfLength &ofLength(size_t length)
    {
        for (OfLength &of : m_lengths)
            if (of.length == length)
                return of;
        OfLength &of = m_lengths.emplace_back();
        of.length = length;
        for (size_t i = 1; i < length; ++i)
            of.outgoing *= pieceBase;
        of.power = of.outgoing * pieceBase;
        return of;
    }

    size_t bytes() const
    {
        size_t total = m_text.capacity() * sizeof(char32_t) + m_codes.capacity() * sizeof(Code) +
                       m_lengths.capacity() * sizeof(OfLength);
        for (const OfLength &of : m_lengths)
            total += of.table.capacity() * sizeof(Slot);
        return total;
    }

    std::vector<Code> &codes() { return m_codes; }
    std::u32string_view text(const Code &c) const { return {m_text.data() + c.at, c.length}; }
    std::vector<OfLength> &lengths() { return m_lengths; }

private:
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
};

// The barcodes of codean as LIKE compares them, read once and brought up to date by the rows
// written since: the length of the longest (in characters as LIKE reads them), each barcode's
// article, and those with characters beyond ASCII folded apart (the index, comparing case in
// ASCII letters only, may not find them equal to a code). What a run looks for inside them is
// found in one pass over them, for all its codes at once, and kept only while the run lasts.
class Holders
{
public:
    std::optional<QString> first(Database &db, const QString &code)
    {
        refresh(db);
        // An ASCII code is folded as the barcodes are, without going through UTF-8.
        const bool plain = std::all_of(code.begin(), code.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (plain) {
            m_wanted.resize(size_t(code.size()));
            std::transform(code.begin(), code.end(), m_wanted.begin(),
                           [](QChar c) { return asciiFolded(char(c.unicode())); });
        } else {
            m_wanted = textmatch::folded(utf8View(code.toUtf8()));
        }
        if (m_wanted.empty() || m_wanted.size() > m_longest)
            return std::nullopt;
        // Alone, a code as long as the longest barcode goes to the index; in a run, its codes
        // are all found by the run's pass.
        if (m_runs == 0 && m_wanted.size() == m_longest && plain)
            return equal(db, code);
        return held(db);
    }

    // The article of the first row equal to the code in the index's order: the code's own row
    // that the reading's look-up inside the barcodes has just read, or the index.
    std::optional<qint32> articleOf(Database &db, const QString &code)
    {
        Equal last = std::exchange(m_lastEqual, {});
        if (last.barcode == code && !code.isNull() && last.writes == sqlite3_total_changes64(db.handle()))
            return last.article;
        return catalogo::articoloDelBarcode(db, code);
    }

    // A barcode's article as the index gives it, read along with the barcode; it answers the
    // next look-up of the reading's article, while nothing is written.
    void remember(Database &db, const QString &barcode, std::optional<qint32> article)
    {
        m_lastEqual = {barcode, article, sqlite3_total_changes64(db.handle())};
    }

    void open(std::vector<QString> codes)
    {
        ++m_runs;
        m_announced.insert(m_announced.end(), std::make_move_iterator(codes.begin()),
                           std::make_move_iterator(codes.end()));
    }

    // The last run gone: what its codes took goes with it.
    void close()
    {
        if (m_runs == 0 || --m_runs > 0)
            return;
        std::vector<QString>().swap(m_announced);
        m_sought = SoughtCodes();
        m_soughtVersion = -1;
        m_added = 0;
    }

    Held held() const
    {
        Held h;
        h.barcodes = m_rows.capacity() * sizeof(CodeanRow) + m_text.capacity() +
                     m_folded.capacity() * sizeof(std::u32string) +
                     m_beyondFirst.size() * (sizeof(std::pair<quint64, qint64>) + 2 * sizeof(void *));
        for (const std::u32string &f : m_folded)
            h.barcodes += f.capacity() * sizeof(char32_t);
        h.search = m_announced.capacity() * sizeof(QString) + m_sought.bytes();
        h.rowsRead = m_rowsRead;
        return h;
    }

private:
    // Brings the copy up to the rows of codean: by the rows written since it was read, when they
    // are few and all named, else read whole again.
    void refresh(Database &db)
    {
        const TableStamp stamp = tableStamp(db, "codean");
        if (m_read && stamp == m_stamp)
            return;
        ++m_version;
        if (m_read) {
            const size_t few = std::max<size_t>(64, m_rows.size() / 32);
            if (const auto written = rowsWrittenSince(db, "codean", m_stamp, few)) {
                update(db, *written);
                m_stamp = stamp;
                return;
            }
        }
        readAll(db);
        m_stamp = stamp;
        m_read = true;
        // The rows written from now on are named.
        rowsWrittenSince(db, "codean", m_stamp, 0);
    }

    void readAll(Database &db)
    {
        m_rows.clear();
        m_text.clear();
        m_folded.clear();
        m_lengths.clear();
        m_longest = 0;
        m_gone = 0;
        m_garbage = 0;
        {
            // Room for the rows the highest rowid tells of (a barcode of about 14 characters),
            // taken at once rather than by doubling while they are read.
            Statement last(db, QStringLiteral("SELECT max(rowid) FROM codean"));
            const size_t rows = last.step() ? size_t(std::clamp<qint64>(last.integer(0), 0, 1 << 24)) : 0;
            m_rows.reserve(rows);
            m_text.reserve(rows * 14);
        }
        Statement rows(db, QStringLiteral("SELECT rowid, eanare, codare FROM codean ORDER BY rowid"));
        while (rows.step()) {
            ++m_rowsRead;
            if (!rows.isNull(1))
                m_rows.push_back(made(rows.integer(0), rows.bytes(1), rows.integer(2)));
        }
        // Rowids far apart leave fewer rows than reserved.
        if (m_rows.capacity() > m_rows.size() + m_rows.size() / 4)
            m_rows.shrink_to_fit();
    }

    // The rows named, read again one by one: each changed in its place, deleted, or added.
    void update(Database &db, const std::vector<qint64> &rowids)
    {
        Statement &one =
            keptStatement(db, QStringLiteral("SELECT eanare, codare FROM codean WHERE rowid = ?"));
        std::vector<CodeanRow> between;
        for (const qint64 rowid : rowids) {
            one.bind(0, rowid);
            const bool there = one.step() && !one.isNull(0);
            ++m_rowsRead;
            const auto at = std::lower_bound(m_rows.begin(), m_rows.end(), rowid,
                                             [](const CodeanRow &r, qint64 id) { return r.rowid < id; });
            const bool kept = at != m_rows.end() && at->rowid == rowid;
            if (kept && at->folded != goneRow)
                forget(*at);
            else if (kept)
                --m_gone;
            if (!there) {
                one.reset();
                if (kept) {
                    at->folded = goneRow;
                    ++m_gone;
                }
                continue;
            }
            const CodeanRow row = made(rowid, one.bytes(0), one.integer(1));
            one.reset();
            if (kept)
                *at = row;
            else if (at == m_rows.end())
                m_rows.push_back(row);
            else
                between.push_back(row);
        }
        if (!between.empty()) {
            const auto middle = std::ptrdiff_t(m_rows.size());
            m_rows.insert(m_rows.end(), between.begin(), between.end());
            std::inplace_merge(m_rows.begin(), m_rows.begin() + middle, m_rows.end(),
                               [](const CodeanRow &a, const CodeanRow &b) { return a.rowid < b.rowid; });
        }
        if (m_gone * 4 > m_rows.size() || m_garbage * 2 > m_text.size())
            compact();
    }

    // A row read, its text added to the copy's.
    CodeanRow made(qint64 rowid, std::string_view bytes, qint64 article)
    {
        CodeanRow row{rowid, quint32(m_text.size()), quint32(bytes.size()), qint32(article), asciiRow};
        m_text += bytes;
        size_t length = bytes.size();
        if (!allAscii(bytes)) {
            row.folded = qint32(m_folded.size());
            m_folded.push_back(textmatch::folded(bytes));
            length = m_folded.back().size();
        }
        ++m_lengths[length];
        m_longest = m_lengths.rbegin()->first;
        return row;
    }

    // A row's text about to be left behind.
    void forget(const CodeanRow &row)
    {
        m_garbage += row.size;
        const size_t length = row.folded >= 0 ? m_folded[size_t(row.folded)].size() : row.size;
        if (row.folded >= 0)
            m_folded[size_t(row.folded)] = {};
        const auto it = m_lengths.find(length);
        if (--it->second == 0)
            m_lengths.erase(it);
        m_longest = m_lengths.empty() ? 0 : m_lengths.rbegin()->first;
    }

    // The rows deleted and the texts left behind, dropped.
    void compact()
    {
        std::vector<CodeanRow> rows;
        rows.reserve(m_rows.size() - m_gone);
        std::string text;
        text.reserve(m_text.size() - m_garbage);
        std::vector<std::u32string> folded;
        for (CodeanRow row : m_rows) {
            if (row.folded == goneRow)
                continue;
            const auto start = quint32(text.size());
            text.append(m_text, row.start, row.size);
            row.start = start;
            if (row.folded >= 0) {
                folded.push_back(std::move(m_folded[size_t(row.folded)]));
                row.folded = qint32(folded.size() - 1);
            }
            rows.push_back(row);
        }
        m_rows = std::move(rows);
        m_text = std::move(text);
        m_folded = std::move(folded);
        m_gone = 0;
        m_garbage = 0;
    }

    QString textOf(qint64 row) const
    {
        const CodeanRow &r = m_rows[size_t(row)];
        return QString::fromUtf8(m_text.data() + r.start, qsizetype(r.size));
    }

    // A code as long as the longest barcode: the barcodes equal to it. An ASCII code is equal,
    // by the index's comparison, to every ASCII barcode that LIKE finds equal to it.
    std::optional<QString> equal(Database &db, const QString &code)
    {
        Statement &s =
            keptStatement(db, QStringLiteral("SELECT rowid, eanare, codare FROM codean WHERE eanare = ? "
                                             "ORDER BY eanare, rowid LIMIT 1"));
        s.bind(0, code);
        std::optional<qint64> found;
        std::optional<QString> text;
        std::optional<qint32> article;
        if (s.step()) {
            found = s.integer(0);
            text = s.text(1);
            article = qint32(s.integer(2));
        }
        s.reset();
        remember(db, code, article);
        if (const auto beyond = firstBeyondEqual();
            beyond && (!found || m_rows[size_t(*beyond)].rowid < *found))
            return textOf(*beyond);
        return text;
    }

    // The first barcode beyond ASCII whose folded text is the code's.
    std::optional<qint64> firstBeyondEqual()
    {
        if (m_folded.empty())
            return std::nullopt;
        if (m_beyondVersion != m_version) {
            m_beyondFirst.clear();
            for (size_t r = 0; r < m_rows.size(); ++r)
                if (m_rows[r].folded >= 0) {
                    const std::u32string &f = m_folded[size_t(m_rows[r].folded)];
                    m_beyondFirst.try_emplace(pieceHash(f.data(), f.size(), asFolded), qint64(r));
                }
            m_beyondVersion = m_version;
        }
        const auto it = m_beyondFirst.find(pieceHash(m_wanted.data(), m_wanted.size(), asFolded));
        if (it == m_beyondFirst.end())
            return std::nullopt;
        if (m_folded[size_t(m_rows[size_t(it->second)].folded)] == m_wanted)
            return it->second;
        // Two texts of one hash: the rows read in their order.
        for (size_t r = 0; r < m_rows.size(); ++r)
            if (m_rows[r].folded >= 0 && m_folded[size_t(m_rows[r].folded)] == m_wanted)
                return qint64(r);
        return std::nullopt;
    }

    // The first barcode holding the code: in a run, looked for along with the codes the run
    // named; alone (a code shorter than the longest barcode, or one beyond ASCII), by a pass of
    // its own.
    std::optional<QString> held(Database &db)
    {
        qint64 holder = -1;
        if (m_runs > 0) {
            foldAnnounced();
            const size_t code = m_sought.add(m_wanted);
            if (m_sought.codes()[code].pending)
                pass(m_sought);
            holder = m_sought.codes()[code].holder;
        } else {
            SoughtCodes one;
            one.add(m_wanted);
            pass(one);
            holder = one.codes().front().holder;
        }
        if (holder < 0)
            return std::nullopt;
        QString text = textOf(holder);
        // Every row equal to this barcode by the index's comparison (case aside, in ASCII
        // letters) holds the code too, so none was added before it: its article is the one the
        // index gives first. A text beyond ASCII is left to the index, which reads it as bound.
        if (m_rows[size_t(holder)].folded == asciiRow)
            remember(db, text, m_rows[size_t(holder)].article);
        return text;
    }

    // The codes the runs named, folded into the list of codes looked for (all again once the
    // barcodes have changed); those that no barcode is long enough to hold are left out.
    void foldAnnounced()
    {
        if (m_soughtVersion != m_version) {
            m_sought = {};
            m_added = 0;
            m_soughtVersion = m_version;
        }
        for (; m_added < m_announced.size(); ++m_added) {
            const QString &code = m_announced[m_added];
            const QByteArray utf8 = code.toUtf8();
            const std::string_view bytes = utf8View(utf8);
            const bool plain = allAscii(bytes);
            std::u32string folded;
            if (plain) {
                folded.resize(bytes.size());
                std::transform(bytes.begin(), bytes.end(), folded.begin(), asciiFolded);
            } else {
                folded = textmatch::folded(bytes);
            }
            if (!folded.empty() && folded.size() <= m_longest)
                m_sought.add(folded);
        }
    }

    // One pass over the barcodes in the order they were added: each code still pending takes the
    // first holding it, or none.
    void pass(SoughtCodes &sought)
    {
        std::vector<Pending> open;
        for (SoughtCodes::OfLength &of : sought.lengths())
            if (of.pending > 0)
                open.emplace_back(sought, of);
        size_t left = open.size();
        for (size_t r = 0; r < m_rows.size() && left > 0; ++r) {
            const CodeanRow &row = m_rows[r];
            if (row.folded == asciiRow) {
                piecesOf(sought, open, left, m_text.data() + row.start, row.size, qint64(r), asciiFolded);
            } else if (row.folded >= 0) {
                const std::u32string &f = m_folded[size_t(row.folded)];
                piecesOf(sought, open, left, f.data(), f.size(), qint64(r), asFolded);
            }
        }
        for (SoughtCodes::Code &code : sought.codes())
            code.pending = false;
        for (SoughtCodes::OfLength &of : sought.lengths())
            of.pending = 0;
    }

    // The codes of one length still pending, and a set of bits by their hashes, few of them set
    // and small enough for the processor's cache: most pieces are told to be no code by one bit.
    struct Pending
    {
        SoughtCodes::OfLength *of;
        std::vector<quint64> bits;
        int shift = 64;

        Pending(SoughtCodes &sought, SoughtCodes::OfLength &length) : of(&length)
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

    // Each piece of the row as long as codes pending, its hash from the row's running hash: the
    // codes it is take the row.
    template <typename Char, typename Fold>
    static void piecesOf(SoughtCodes &sought, std::vector<Pending> &open, size_t &left, const Char *text,
                         size_t size, qint64 row, Fold fold)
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
        for (Pending &p : open) {
            SoughtCodes::OfLength &of = *p.of;
            for (size_t at = 0; at + of.length <= size && of.pending > 0; ++at) {
                const quint64 hash = running[at + of.length] - running[at] * of.power;
                if (!p.mayBe(hash))
                    continue;
                const auto found = sought.find(of, hash, text + at, fold);
                if (!found || !sought.codes()[*found].pending)
                    continue;
                SoughtCodes::Code &code = sought.codes()[*found];
                code.pending = false;
                code.holder = row;
                if (--of.pending == 0)
                    --left;
            }
        }
    }

    struct Equal
    {
        QString barcode;
        std::optional<qint32> article;
        qint64 writes = -1;
    };

    // The copy of the barcodes.
    TableStamp m_stamp;
    bool m_read = false;
    qint64 m_version = 0;                 // moves at every change of the copy
    std::vector<CodeanRow> m_rows;        // in the order of their rowids
    std::string m_text;                   // the barcodes as stored, one after the other
    std::vector<std::u32string> m_folded; // the barcodes beyond ASCII, folded
    std::map<size_t, size_t> m_lengths;   // how many barcodes have each length
    size_t m_longest = 0;
    size_t m_gone = 0;    // rows deleted, still in the list
    size_t m_garbage = 0; // bytes of text left behind
    qint64 m_rowsRead = 0;
    std::unordered_map<quint64, qint64> m_beyondFirst; // by the hash of its folded text
    qint64 m_beyondVersion = -1;

    // What the runs look for.
    int m_runs = 0;
    std::vector<QString> m_announced;
    size_t m_added = 0; // of the codes announced, those folded into the list
    SoughtCodes m_sought;
    qint64 m_soughtVersion = -1;

    std::u32string m_wanted; // the code looked up, folded
    Equal m_lastEqual;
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

Search::Search(Database &db, std::vector<QString> codes) : m_db(db)
{
    db.kept<Holders>().open(std::move(codes));
}

Search::~Search()
{
    m_db.kept<Holders>().close();
}

std::vector<QString> codesSought(const std::vector<LookupStep> &ladder, const std::vector<Reading> &readings)
{
    std::vector<QString> codes;
    for (const LookupStep &step : ladder) {
        if (!step.seeks)
            continue;
        for (const Reading &r : readings) {
            if (!r.codeValid || !r.quantityValid || r.zeroCode)
                continue;
            if (QString code = step.seeks(r); !code.isEmpty())
                codes.push_back(std::move(code));
        }
    }
    return codes;
}

Held held(Database &db)
{
    return db.kept<Holders>().held();
}

namespace {

// The first row's text of a kept look-up of the code.
std::optional<QString> firstText(Database &db, const QString &sql, const QString &code)
{
    Statement &s = keptStatement(db, sql);
    s.bind(0, code);
    std::optional<QString> text;
    if (s.step())
        text = s.text(0);
    s.reset();
    return text;
}

} // namespace

std::optional<QString> firstBarcodeOfTwelve(Database &db, const QString &code)
{
    const qsizetype length = code.toUcs4().size();
    if (code.isEmpty() || length > 12)
        return std::nullopt;
    if (length < 12) {
        // substr() of a shorter barcode is all of it.
        return firstText(db,
                         QStringLiteral("SELECT eanare FROM codean WHERE eanare = ?1 AND "
                                        "substr(eanare, 1, 12) = ?1 ORDER BY eanare, rowid LIMIT 1"),
                         code);
    }
    // The barcodes beginning with the code lie, by the index's comparison, from the code in
    // lower case to the same with its last character one higher.
    QByteArray low = code.toUtf8().toLower();
    if (!allAscii(utf8View(low)) || uchar(low.back()) >= 0x7f)
        return firstText(
            db,
            QStringLiteral(
                "SELECT eanare FROM codean WHERE substr(eanare, 1, 12) = ?1 ORDER BY rowid LIMIT 1"),
            code);
    // The range's few rows come in the index's order: the first added whose first 12 characters
    // are the code as it stands (an ASCII code: its 12 bytes) is kept, without a sort.
    Statement &s = keptStatement(
        db, QStringLiteral("SELECT rowid, eanare, codare FROM codean WHERE eanare >= ?1 AND eanare < ?2"));
    const QByteArray wanted = code.toUtf8();
    s.bind(0, QString::fromLatin1(low));
    low.back() = char(low.back() + 1);
    s.bind(1, QString::fromLatin1(low));
    std::optional<qint64> first;
    std::optional<QString> text;
    qint32 article = 0;
    bool letters = false;
    while (s.step()) {
        const std::string_view bytes = s.bytes(1);
        const qint64 rowid = s.integer(0);
        if (bytes.substr(0, 12) != utf8View(wanted) || (first && rowid > *first))
            continue;
        first = rowid;
        text = s.text(1);
        article = qint32(s.integer(2));
        letters = std::any_of(bytes.begin(), bytes.end(), [](char c) {
            const uchar lower = uchar(c | 0x20);
            return lower >= 'a' && lower <= 'z';
        });
    }
    s.reset();
    // Without letters, the rows equal to the barcode by the index's comparison are those holding
    // these very characters, all beginning with the code: the first added, found here, is the
    // first the index gives.
    if (text && !letters)
        db.kept<Holders>().remember(db, *text, article);
    return text;
}

} // namespace terminals::holders
