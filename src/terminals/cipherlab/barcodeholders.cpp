#include "terminals/cipherlab/barcodeholders.h"

#include "database/catalogue.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/tablestamp.h"
#include "platform/db/textmatch.h"

#include <algorithm>
#include <QByteArray>
#include <sqlite3.h>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace terminals::family {

namespace {

// Between two barcodes of the folded list: beyond every folded character.
constexpr char32_t between = 0x110200;

quint64 hashOf(const char32_t *text, size_t length)
{
    quint64 h = 1469598103934665603ULL;
    for (size_t i = 0; i < length; ++i)
        h = (h ^ quint64(text[i])) * 1099511628211ULL;
    return h;
}

std::string_view viewOf(const QByteArray &utf8)
{
    return {utf8.constData(), size_t(utf8.size())};
}

bool ascii(std::string_view utf8)
{
    return std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; });
}

std::optional<QString> barcodeOfRow(Database &db, std::optional<qint64> rowid)
{
    if (!rowid)
        return std::nullopt;
    Statement &s = keptStatement(db, QStringLiteral("SELECT eanare FROM codean WHERE rowid = ?"));
    s.bind(0, *rowid);
    std::optional<QString> text;
    if (s.step())
        text = s.text(0);
    s.reset();
    return text;
}

// The barcodes of codean as LIKE compares them, read once while nothing is written: the length of
// the longest (in characters as LIKE reads them), those with characters beyond ASCII (which the
// index, comparing case in ASCII letters only, may not find equal to a code), and for each length
// a shorter code asks, the pieces of that length with the first barcode holding each.
class Holders
{
public:
    std::optional<QString> first(Database &db, const QString &code)
    {
        refresh(db);
        // An ASCII code is folded as the barcodes are, without going through UTF-8.
        const bool plain = std::all_of(code.begin(), code.end(), [](QChar c) { return c.unicode() < 0x80; });
        std::u32string wanted;
        if (plain) {
            wanted.resize(size_t(code.size()));
            std::transform(code.begin(), code.end(), wanted.begin(), [](QChar c) {
                const char16_t u = c.unicode();
                return char32_t(u >= 'A' && u <= 'Z' ? u + 32 : u);
            });
        } else {
            wanted = textmatch::folded(viewOf(code.toUtf8()));
        }
        if (wanted.empty() || wanted.size() > m_longest)
            return std::nullopt;
        if (wanted.size() == m_longest && plain)
            return equal(db, code, wanted);
        return held(wanted);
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
        m_beyondAscii.clear();
        m_all.clear();
        m_starts.clear();
        m_texts.clear();
        m_textStarts.clear();
        for (auto &[length, pieces] : m_pieces)
            pieces.clear();
        // Room for the rows the highest rowid tells of (a barcode of about 14 characters), taken
        // at once rather than by doubling while they are read.
        {
            Statement last(db, QStringLiteral("SELECT max(rowid) FROM codean"));
            const size_t rows = last.step() ? size_t(std::clamp<qint64>(last.integer(0), 0, 1'000'000)) : 0;
            m_starts.reserve(rows + 1);
            m_textStarts.reserve(rows + 1);
            m_all.reserve(rows * 15);
            m_texts.reserve(rows * 14);
        }
        Statement rows(db, QStringLiteral("SELECT rowid, eanare FROM codean ORDER BY rowid"));
        std::u32string text;
        while (rows.step()) {
            if (rows.isNull(1))
                continue;
            const std::string_view bytes = rows.bytes(1);
            const size_t from = m_all.size();
            const qint64 rowid = rows.integer(0);
            m_starts.push_back(from);
            m_textStarts.push_back(m_texts.size());
            m_texts += bytes;
            if (ascii(bytes)) {
                m_all.resize(from + bytes.size());
                std::transform(bytes.begin(), bytes.end(), m_all.data() + from,
                               [](char c) { return char32_t(c >= 'A' && c <= 'Z' ? c + 32 : c); });
            } else {
                text = textmatch::folded(bytes);
                m_all += text;
                m_beyondAscii.emplace_back(rowid, text);
            }
            m_longest = std::max(m_longest, m_all.size() - from);
            m_all.push_back(between);
        }
        m_starts.push_back(m_all.size());
        m_textStarts.push_back(m_texts.size());
        m_stamp = stamp;
    }

    // A code as long as the longest barcode: the barcodes equal to it. An ASCII code is equal,
    // by the index's comparison, to every ASCII barcode that LIKE finds equal to it.
    std::optional<QString> equal(Database &db, const QString &code, const std::u32string &wanted)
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
        for (const auto &[rowid, folded] : m_beyondAscii) {
            if (found && rowid > *found)
                break;
            if (folded == wanted)
                return barcodeOfRow(db, rowid);
        }
        return text;
    }

    QString textOf(size_t barcode) const
    {
        return QString::fromUtf8(m_texts.data() + m_textStarts[barcode],
                                 qsizetype(m_textStarts[barcode + 1] - m_textStarts[barcode]));
    }

    // A shorter code: the first barcode with a piece of its length equal to it.
    std::optional<QString> held(const std::u32string &wanted)
    {
        const std::optional<quint32> first =
            piecesOf(wanted.size()).find(hashOf(wanted.data(), wanted.size()));
        if (!first)
            return std::nullopt;
        const size_t from = m_starts[*first];
        const size_t to = m_starts[*first + 1];
        if (std::u32string_view(m_all).substr(from, to - from).find(wanted) != std::u32string_view::npos)
            return textOf(*first);
        // Two pieces with one hash: the list read in its order.
        const size_t at = m_all.find(wanted);
        if (at == std::u32string::npos)
            return std::nullopt;
        const auto next = std::upper_bound(m_starts.begin(), m_starts.end(), at);
        return textOf(size_t(next - m_starts.begin()) - 1);
    }

    // The pieces of one length: each one's hash with the first barcode holding it, in a table of
    // open addressing (an empty slot holds 0; hashes are kept odd).
    struct Pieces
    {
        // A hash beside its barcode: one memory line per probe.
        struct Slot
        {
            quint64 hash = 0;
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
        size_t slot(quint64 hash) const { return size_t((hash * 0x9e3779b97f4a7c15ULL) >> shift); }
        // The first barcode added keeps the piece.
        void add(quint64 hash, quint32 barcode)
        {
            hash |= 1;
            const size_t mask = table.size() - 1;
            for (size_t i = slot(hash);; i = (i + 1) & mask) {
                if (table[i].hash == hash)
                    return;
                if (table[i].hash == 0) {
                    table[i] = {hash, barcode};
                    return;
                }
            }
        }
        std::optional<quint32> find(quint64 hash) const
        {
            hash |= 1;
            const size_t mask = table.size() - 1;
            for (size_t i = slot(hash); table[i].hash != 0; i = (i + 1) & mask)
                if (table[i].hash == hash)
                    return table[i].barcode;
            return std::nullopt;
        }
    };

    const Pieces &piecesOf(size_t length)
    {
        Pieces &pieces = m_pieces[length];
        if (!pieces.empty())
            return pieces;
        size_t count = 0;
        for (size_t b = 0; b + 1 < m_starts.size(); ++b) {
            const size_t size = m_starts[b + 1] - 1 - m_starts[b];
            count += size >= length ? size - length + 1 : 0;
        }
        pieces.reserve(count);
        // Hashed first, then added in the same order with the slots a few pieces ahead asked
        // of memory already: the table is far larger than the caches.
        m_hashed.clear();
        m_hashed.reserve(count);
        for (size_t b = 0; b + 1 < m_starts.size(); ++b) {
            const size_t end = m_starts[b + 1] - 1; // before the mark between
            for (size_t at = m_starts[b]; at + length <= end; ++at)
                m_hashed.emplace_back(hashOf(m_all.data() + at, length) | 1, quint32(b));
        }
        constexpr size_t ahead = 16;
        for (size_t i = 0; i < m_hashed.size(); ++i) {
            if (i + ahead < m_hashed.size())
                __builtin_prefetch(pieces.table.data() + pieces.slot(m_hashed[i + ahead].first), 1);
            pieces.add(m_hashed[i].first, m_hashed[i].second);
        }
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
    std::vector<std::pair<qint64, std::u32string>> m_beyondAscii;
    std::u32string m_all;
    std::vector<size_t> m_starts; // where each barcode begins in m_all, then its end
    std::string m_texts;          // the barcodes as stored, one after the other
    std::vector<size_t> m_textStarts;
    std::unordered_map<size_t, Pieces> m_pieces;
    std::vector<std::pair<quint64, quint32>> m_hashed; // the pieces of a table being built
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
