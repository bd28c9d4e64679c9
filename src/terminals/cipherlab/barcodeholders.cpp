#include "terminals/cipherlab/barcodeholders.h"

#include "database/catalogue.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/tablestamp.h"
#include "platform/db/textmatch.h"

#include <algorithm>
#include <array>
#include <QByteArray>
#include <sqlite3.h>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace terminals::family {

namespace {

// The pieces of a code are hashed as LIKE folds them, one character (a code point) at a time,
// the same from the bytes of an ASCII barcode as from the folded text of any other: a piece's
// hash rolls along a barcode a character at a step.
constexpr quint64 base = 0x100000001b3ULL;

char32_t foldedAscii(char c)
{
    return char32_t(c >= 'A' && c <= 'Z' ? c + 32 : uchar(c));
}

// A piece's hash spread over all its bits: the table's slot from the high ones, its mark from the
// low ones.
quint64 mixed(quint64 h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    return h ^ (h >> 33);
}

template <typename Char, typename Fold> quint64 hashOf(const Char *text, size_t length, Fold fold)
{
    quint64 h = 0;
    for (size_t i = 0; i < length; ++i)
        h = h * base + quint64(fold(text[i]));
    return h;
}

quint64 hashOf(const std::u32string &text)
{
    return mixed(hashOf(text.data(), text.size(), [](char32_t c) { return c; }));
}

std::string_view viewOf(const QByteArray &utf8)
{
    return {utf8.constData(), size_t(utf8.size())};
}

bool ascii(std::string_view utf8)
{
    return std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; });
}

// The barcodes of codean as LIKE compares them, read once while nothing is written: the length of
// the longest (in characters as LIKE reads them), those with characters beyond ASCII (folded
// apart; the index, comparing case in ASCII letters only, may not find them equal to a code), and
// for each length a shorter code asks, the pieces of that length with the first barcode holding
// each. An ASCII barcode is kept as its bytes only: folded as it is compared.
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
                           [](QChar c) { return foldedAscii(char(c.unicode())); });
        } else {
            m_wanted = textmatch::folded(viewOf(code.toUtf8()));
        }
        if (m_wanted.empty() || m_wanted.size() > m_longest)
            return std::nullopt;
        if (m_wanted.size() == m_longest && plain)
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

private:
    // A barcode beyond ASCII: its row and its text folded.
    struct Beyond
    {
        quint32 barcode = 0;
        qint64 rowid = 0;
        std::u32string folded;
    };

    // Reads every barcode once, in the order the rows were added.
    void refresh(Database &db)
    {
        // Only a write to the barcodes makes them read again: an import's lines leave them.
        const TableStamp stamp = tableStamp(db, "codean");
        if (stamp == m_stamp)
            return;
        // The lists keep their memory for the next reading: a file read after an import costs
        // no fresh pages.
        m_longest = 0;
        m_beyond.clear();
        m_texts.clear();
        m_starts.clear();
        m_articles.clear();
        for (auto &[length, pieces] : m_pieces)
            pieces.clear();
        // Room for the rows the highest rowid tells of (a barcode of about 14 characters), taken
        // at once rather than by doubling while they are read.
        {
            Statement last(db, QStringLiteral("SELECT max(rowid) FROM codean"));
            const size_t rows = last.step() ? size_t(std::clamp<qint64>(last.integer(0), 0, 1'000'000)) : 0;
            m_starts.reserve(rows + 1);
            m_articles.reserve(rows);
            m_texts.reserve(rows * 14);
        }
        Statement rows(db, QStringLiteral("SELECT rowid, eanare, codare FROM codean ORDER BY rowid"));
        while (rows.step()) {
            if (rows.isNull(1))
                continue;
            const std::string_view bytes = rows.bytes(1);
            const auto barcode = quint32(m_starts.size());
            m_starts.push_back(quint32(m_texts.size()));
            m_texts += bytes;
            m_articles.push_back(qint32(rows.integer(2)));
            size_t length = bytes.size();
            if (!ascii(bytes)) {
                m_beyond.push_back({barcode, rows.integer(0), textmatch::folded(bytes)});
                length = m_beyond.back().folded.size();
            }
            m_longest = std::max(m_longest, length);
        }
        m_starts.push_back(quint32(m_texts.size()));
        m_stamp = stamp;
    }

    size_t barcodes() const { return m_starts.size() - 1; }

    std::string_view bytesOf(quint32 barcode) const
    {
        return std::string_view(m_texts).substr(m_starts[barcode], m_starts[barcode + 1] - m_starts[barcode]);
    }

    QString textOf(quint32 barcode) const
    {
        const std::string_view bytes = bytesOf(barcode);
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    }

    const Beyond *beyondOf(quint32 barcode) const
    {
        const auto at = std::lower_bound(m_beyond.begin(), m_beyond.end(), barcode,
                                         [](const Beyond &b, quint32 wanted) { return b.barcode < wanted; });
        return at != m_beyond.end() && at->barcode == barcode ? &*at : nullptr;
    }

    // Whether the barcode, folded, holds the code folded.
    bool holds(quint32 barcode, const std::u32string &wanted) const
    {
        if (const Beyond *b = beyondOf(barcode))
            return b->folded.find(wanted) != std::u32string::npos;
        const std::string_view bytes = bytesOf(barcode);
        if (bytes.size() < wanted.size())
            return false;
        for (size_t at = 0; at + wanted.size() <= bytes.size(); ++at)
            if (std::equal(wanted.begin(), wanted.end(), bytes.begin() + at,
                           [](char32_t w, char c) { return w == foldedAscii(c); }))
                return true;
        return false;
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
        for (const Beyond &b : m_beyond) {
            if (found && b.rowid > *found)
                break;
            if (b.folded == m_wanted)
                return textOf(b.barcode);
        }
        return text;
    }

    // A shorter code: the first barcode with a piece of its length equal to it.
    std::optional<QString> held(Database &db)
    {
        std::optional<quint32> first = piecesOf(m_wanted.size()).find(hashOf(m_wanted));
        if (!first)
            return std::nullopt;
        if (!holds(*first, m_wanted)) {
            // Two pieces with one mark: the list read in its order.
            first.reset();
            for (quint32 b = 0; b < barcodes() && !first; ++b)
                if (holds(b, m_wanted))
                    first = b;
            if (!first)
                return std::nullopt;
        }
        QString text = textOf(*first);
        // Every row equal to this barcode by the index's comparison (case aside, in ASCII
        // letters) holds the code too, so none was added before it: its article is the one the
        // index gives first. A text beyond ASCII is left to the index, which reads it as bound.
        if (!beyondOf(*first))
            remember(db, text, m_articles[*first]);
        return text;
    }

    // The pieces of one length: each one's mark with the first barcode holding it, in a table of
    // open addressing (an empty slot's mark is 0; marks are kept odd).
    struct Pieces
    {
        // A mark beside its barcode: one memory line per probe.
        struct Slot
        {
            quint32 mark = 0;
            quint32 barcode = 0;
        };
        std::vector<Slot> table;
        int shift = 64;

        bool empty() const { return table.empty(); }
        void clear() { table.clear(); }
        // Filled to at most two thirds: short probes in the least memory to clear and fill.
        void reserve(size_t count)
        {
            int bits = 4;
            while ((size_t(1) << bits) < count + count / 2)
                ++bits;
            shift = 64 - bits;
            table.assign(size_t(1) << bits, Slot{});
        }
        size_t slot(quint64 hash) const { return size_t(hash >> shift); }
        static quint32 markOf(quint64 hash) { return quint32(hash) | 1; }
        // The first barcode added keeps the piece.
        void add(quint64 hash, quint32 barcode)
        {
            const quint32 mark = markOf(hash);
            const size_t mask = table.size() - 1;
            for (size_t i = slot(hash);; i = (i + 1) & mask) {
                if (table[i].mark == mark)
                    return;
                if (table[i].mark == 0) {
                    table[i] = {mark, barcode};
                    return;
                }
            }
        }
        std::optional<quint32> find(quint64 hash) const
        {
            const quint32 mark = markOf(hash);
            const size_t mask = table.size() - 1;
            for (size_t i = slot(hash); table[i].mark != 0; i = (i + 1) & mask)
                if (table[i].mark == mark)
                    return table[i].barcode;
            return std::nullopt;
        }
    };

    // Hashes each piece of the given length of a text as it rolls along it.
    template <typename Char, typename Fold, typename Add>
    static void eachPiece(const Char *text, size_t size, size_t length, quint64 outgoing, Fold fold, Add add)
    {
        if (size < length)
            return;
        quint64 h = hashOf(text, length, fold);
        add(mixed(h));
        for (size_t at = length; at < size; ++at) {
            h = (h - quint64(fold(text[at - length])) * outgoing) * base + quint64(fold(text[at]));
            add(mixed(h));
        }
    }

    const Pieces &piecesOf(size_t length)
    {
        Pieces &pieces = m_pieces[length];
        if (!pieces.empty())
            return pieces;
        size_t count = 0;
        for (quint32 b = 0; b < barcodes(); ++b) {
            const size_t size = m_starts[b + 1] - m_starts[b];
            count += size >= length ? size - length + 1 : 0;
        }
        for (const Beyond &b : m_beyond) {
            const size_t size = b.folded.size();
            count += size >= length ? size - length + 1 : 0;
        }
        pieces.reserve(count);
        // The weight of a piece's first character in its hash, taken off as the piece moves on.
        quint64 outgoing = 1;
        for (size_t i = 1; i < length; ++i)
            outgoing *= base;
        // Each piece added a few pieces after its slot was asked of memory: the table is far
        // larger than the caches. Added in the order they come, the first barcode keeps a piece.
        constexpr size_t ahead = 16;
        std::array<std::pair<quint64, quint32>, ahead> waiting;
        size_t hashed = 0;
        quint32 barcode = 0;
        const auto add = [&](quint64 hash) {
            __builtin_prefetch(pieces.table.data() + pieces.slot(hash), 1);
            auto &next = waiting[hashed++ % ahead];
            if (hashed > ahead)
                pieces.add(next.first, next.second);
            next = {hash, barcode};
        };
        auto beyond = m_beyond.begin();
        for (; barcode < barcodes(); ++barcode) {
            if (beyond != m_beyond.end() && beyond->barcode == barcode) {
                eachPiece(
                    beyond->folded.data(), beyond->folded.size(), length, outgoing,
                    [](char32_t c) { return c; }, add);
                ++beyond;
                continue;
            }
            const std::string_view bytes = bytesOf(barcode);
            eachPiece(bytes.data(), bytes.size(), length, outgoing, foldedAscii, add);
        }
        for (size_t i = hashed > ahead ? hashed - ahead : 0; i < hashed; ++i)
            pieces.add(waiting[i % ahead].first, waiting[i % ahead].second);
        return pieces;
    }

    struct Equal
    {
        QString barcode;
        std::optional<qint32> article;
        qint64 writes = -1;
    };

    TableStamp m_stamp;
    size_t m_longest = 0;
    std::vector<Beyond> m_beyond;   // in the order of the barcodes
    std::string m_texts;            // the barcodes as stored, one after the other
    std::vector<quint32> m_starts;  // where each barcode begins in m_texts, then the end
    std::vector<qint32> m_articles; // each barcode's article
    std::unordered_map<size_t, Pieces> m_pieces;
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
    if (!ascii(viewOf(low)) || uchar(low.back()) >= 0x7f)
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
        if (bytes.substr(0, 12) != viewOf(wanted) || (first && rowid > *first))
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

} // namespace terminals::family
