/*
 * Finds, for many codes at once, the first barcode that holds each of them. Codes are stored
 * folded and grouped by length, each group with its own hash table; a Pass then takes one barcode
 * at a time, derives the hash of each piece from running sums, drops pieces through a bit set and
 * confirms the rest character by character. Codes are added first, then a Pass is built and
 * offered barcodes; row() follows an offer that returned true, and settle() ends the search.
 */
#include "database/barcodematcher.h"

#include "platform/db/textmatch.h"

#include <algorithm>
#include <array>

namespace catalogo::holders {

namespace {

// A piece of a barcode is hashed as LIKE folds it, one character (a code point) at a time, the
// same from the bytes of an ASCII barcode as from the folded text of any other: the hash of every
// piece of a barcode comes from the barcode's running hash.
constexpr quint64 pieceBase = 0x100000001b3ULL;

// The folds as types, so that the hot loops of a pass call them inline.
struct AsciiFolded
{
    char32_t operator()(char c) const { return char32_t(c >= 'A' && c <= 'Z' ? c + 32 : uchar(c)); }
};

struct AsFolded
{
    char32_t operator()(char32_t c) const { return c; }
};

constexpr AsciiFolded asciiFolded;
constexpr AsFolded asFolded;

template <typename Char, typename Fold> quint64 pieceHash(const Char *text, size_t length, Fold fold)
{
    quint64 h = 0;
    for (size_t i = 0; i < length; ++i)
        h = h * pieceBase + quint64(fold(text[i]));
    return h;
}

size_t slotOf(quint64 hash, int shift)
{
    // The product's top bits choose the slot, so shift must be 64 less the table's bits: 60 for 16
    // slots. A shift of 64 would be undefined.
    return size_t((hash * 0x9e3779b97f4a7c15ULL) >> shift);
}

quint32 markOf(quint64 hash)
{
    // The low bit keeps a mark from being 0, which stands for an empty slot and ends a probe.
    return quint32((hash * 0xc2b2ae3d27d4eb4fULL) >> 32) | 1;
}

} // namespace

bool foldCode(const QString &code, std::u32string &folded)
{
    const bool plain = std::all_of(code.begin(), code.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!plain) {
        // Going through UTF-8 gives the code the same folding as a barcode's bytes, with one
        // element per code point where a QString may use two units.
        const QByteArray utf8 = code.toUtf8();
        folded = textmatch::folded({utf8.constData(), size_t(utf8.size())});
        return false;
    }
    folded.resize(size_t(code.size()));
    std::transform(code.begin(), code.end(), folded.begin(),
                   [](QChar c) { return asciiFolded(char(c.unicode())); });
    return true;
}

size_t CodeMatcher::add(std::u32string_view folded)
{
    const quint64 hash = pieceHash(folded.data(), folded.size(), asFolded);
    OfLength &of = ofLength(folded.size());
    if (const auto found = find(of, hash, folded.data(), asFolded))
        return *found;
    // Growing comes before the code enters m_codes: grow() places every code of this length it
    // finds there, and the new one would go in twice.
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
std::optional<size_t> CodeMatcher::find(const OfLength &of, quint64 hash, const Char *text, Fold fold) const
{
    if (of.table.empty())
        return std::nullopt;
    const quint32 mark = markOf(hash);
    const size_t mask = of.table.size() - 1;
    for (size_t i = slotOf(hash, of.shift); of.table[i].mark != 0; i = (i + 1) & mask) {
        if (of.table[i].mark != mark)
            continue;
        const Code &c = m_codes[of.table[i].code];
        // Equal hashes don't prove equal text, so the characters decide. The caller must see to it
        // that text has c.length characters left.
        if (c.hash == hash && std::equal(m_text.begin() + c.at, m_text.begin() + c.at + c.length, text,
                                         [&fold](char32_t w, Char t) { return w == fold(t); }))
            return of.table[i].code;
    }
    return std::nullopt;
}

void CodeMatcher::takes(Code &code, std::string_view barcode, bool ascii, qint64 rowid, qint32 article)
{
    // The length's tally drops only on a code's first take, so it stays equal to the number of its
    // codes still pending, by which a Pass knows when to stop.
    if (code.pending)
        for (OfLength &of : m_lengths)
            if (of.length == code.length)
                --of.pending;
    code.pending = false;
    code.found = true;
    code.ascii = ascii;
    code.holderAt = quint32(m_holders.size());
    code.holderSize = quint32(barcode.size());
    code.rowid = rowid;
    code.article = article;
    m_holders.insert(m_holders.end(), barcode.begin(), barcode.end());
}

QString CodeMatcher::holder(const Code &code) const
{
    return QString::fromUtf8(m_holders.data() + code.holderAt, qsizetype(code.holderSize));
}

void CodeMatcher::settle()
{
    for (Code &code : m_codes)
        code.pending = false;
    for (OfLength &of : m_lengths)
        of.pending = 0;
}

size_t CodeMatcher::bytes() const
{
    size_t total = m_text.capacity() * sizeof(char32_t) + m_codes.capacity() * sizeof(Code) +
                   m_lengths.capacity() * sizeof(OfLength) + m_holders.capacity();
    for (const OfLength &of : m_lengths)
        total += of.table.capacity() * sizeof(Slot);
    return total;
}

CodeMatcher::OfLength &CodeMatcher::ofLength(size_t length)
{
    for (OfLength &of : m_lengths)
        if (of.length == length)
            return of;
    // This may move the other entries, so references and pointers to them, such as those a Pass
    // holds, don't outlive the adding of a new length.
    OfLength &of = m_lengths.emplace_back();
    of.length = length;
    for (size_t i = 0; i < length; ++i)
        of.power *= pieceBase;
    return of;
}

void CodeMatcher::place(OfLength &of, quint64 hash, quint32 code)
{
    const size_t mask = of.table.size() - 1;
    size_t i = slotOf(hash, of.shift);
    while (of.table[i].mark != 0)
        i = (i + 1) & mask;
    of.table[i] = {markOf(hash), code};
}

void CodeMatcher::grow(OfLength &of)
{
    // Starts at 16 slots, enough for 4 codes; the fifth needs 5 * 4 = 20, so the table becomes 32
    // slots and shift 59.
    int bits = 4;
    while ((size_t(1) << bits) < (of.count + 1) * 4)
        ++bits;
    of.shift = 64 - bits;
    of.table.assign(size_t(1) << bits, Slot{});
    for (size_t i = 0; i < m_codes.size(); ++i)
        if (m_codes[i].length == of.length)
            place(of, m_codes[i].hash, quint32(i));
}

// The codes of one length still pending in a pass, and a set of bits by their hashes, few of them
// set and small enough for the processor's cache: most pieces are told to be no code by one bit.
struct CodeMatcher::Pass::Length
{
    OfLength *of;
    std::vector<quint64> bits;
    int shift = 64;

    Length(const CodeMatcher &codes, OfLength &length) : of(&length)
    {
        // At least sixteen bits for each pending code leave at most one in sixteen set: 100 codes
        // need 1600, so width becomes 11 and the set has 2048 bits in 32 words.
        int width = 9;
        while ((size_t(1) << width) < length.pending * 16)
            ++width;
        shift = 64 - width;
        bits.assign((size_t(1) << width) / 64, 0);
        for (const Code &code : codes.m_codes)
            if (code.pending && code.length == length.length) {
                const size_t at = bitOf(code.hash);
                bits[at / 64] |= quint64(1) << (at % 64);
            }
    }
    size_t bitOf(quint64 hash) const { return size_t((hash * 0xff51afd7ed558ccdULL) >> shift); }
    // A clear bit proves that no code pending when the pass began has this hash; a set one proves
    // nothing, so find() must follow. Bits aren't cleared as codes are taken.
    bool mayBe(quint64 hash) const
    {
        const size_t at = bitOf(hash);
        return (bits[at / 64] >> (at % 64)) & 1;
    }
};

CodeMatcher::Pass::Pass(CodeMatcher &codes) : m_codes(codes)
{
    for (OfLength &of : codes.m_lengths)
        if (of.pending > 0)
            m_open.emplace_back(codes, of);
    m_left = m_open.size();
}

CodeMatcher::Pass::~Pass() = default;

bool CodeMatcher::Pass::offerAscii(std::string_view barcode)
{
    return offer(barcode, true, barcode.data(), barcode.size(), asciiFolded);
}

bool CodeMatcher::Pass::offerFolded(std::string_view barcode, std::u32string_view folded)
{
    return offer(barcode, false, folded.data(), folded.size(), asFolded);
}

// Each piece of the barcode as long as codes pending, its hash from the barcode's running hash:
// the codes it is take the barcode.
template <typename Char, typename Fold>
bool CodeMatcher::Pass::offer(std::string_view barcode, bool ascii, const Char *text, size_t size, Fold fold)
{
    m_taken.clear();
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
    for (Length &p : m_open) {
        OfLength &of = *p.of;
        for (size_t at = 0; at + of.length <= size && of.pending > 0; ++at) {
            // Takes away what the characters before the piece add, modulo 2^64. With B for
            // pieceBase, the piece "bc" of "abcd" has at = 1 and length 2: running[3] is a*B^2 +
            // b*B + c, running[1] * power is a*B^2, and b*B + c remains, as pieceHash() gives for
            // "bc".
            const quint64 hash = running[at + of.length] - running[at] * of.power;
            if (!p.mayBe(hash))
                continue;
            const auto found = m_codes.find(of, hash, text + at, fold);
            // A code met twice in one barcode, or held by an earlier one, is no longer pending and
            // keeps its first holder.
            if (!found || !m_codes.m_codes[*found].pending)
                continue;
            // Row and article stay zero until row() fills them in, so the caller need read them
            // only for a barcode that was taken.
            m_codes.takes(m_codes.m_codes[*found], barcode, ascii, 0, 0);
            m_taken.push_back(*found);
            if (of.pending == 0)
                --m_left;
        }
    }
    return !m_taken.empty();
}

void CodeMatcher::Pass::row(qint64 rowid, qint32 article)
{
    for (const size_t index : m_taken) {
        m_codes.m_codes[index].rowid = rowid;
        m_codes.m_codes[index].article = article;
    }
}

} // namespace catalogo::holders
