#pragma once

#include <algorithm>
#include <optional>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

// The codes a search looks for inside barcodes, matched as the database's LIKE compares them
// (letters folded, "promoàbc" holds "MOÀB"), against barcodes offered one by one: no database.
namespace catalogo::holders {

// The code as LIKE compares it, into folded; true when it is ASCII (folded as a barcode's bytes
// are, without going through UTF-8).
bool foldCode(const QString &code, std::u32string &folded);

// Whether the bytes are all ASCII (inline: a pass asks it of every barcode).
inline bool allAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

// The codes sought, each with the first barcode offered that holds it, once looked for; by
// length, in tables of open addressing kept a quarter full at most.
class CodeMatcher
{
public:
    // A code, and the row of the first barcode found holding it.
    struct Code
    {
        quint64 hash = 0;
        quint32 at = 0; // its characters in the matcher's text
        quint32 length = 0;
        bool pending = true; // not looked for yet
        bool found = false;
        bool ascii = false; // the barcode holding it is ASCII
        quint32 holderAt = 0;
        quint32 holderSize = 0;
        qint64 rowid = 0;
        qint32 article = 0;
    };

    // The code's index (folded), added when it is not there.
    size_t add(std::u32string_view folded);

    std::vector<Code> &codes() { return m_codes; }
    const std::vector<Code> &codes() const { return m_codes; }
    std::u32string_view text(const Code &code) const { return {m_text.data() + code.at, code.length}; }
    // The barcode holding the code, as stored.
    QString holder(const Code &code) const;
    // The code takes the row as the first holding it.
    void takes(Code &code, std::string_view barcode, bool ascii, qint64 rowid, qint32 article);
    // Every code looked for: those not found are held by no barcode.
    void settle();
    size_t bytes() const;

    // One pass over barcodes in the order they were added: each code pending takes the first
    // barcode offered that holds it.
    class Pass
    {
    public:
        explicit Pass(CodeMatcher &codes);
        ~Pass();
        Pass(const Pass &) = delete;
        Pass &operator=(const Pass &) = delete;

        // Codes are still pending.
        bool open() const { return m_left > 0; }
        // A barcode of ASCII bytes, or one beyond ASCII with its folded text: true when it holds
        // codes pending, which take it; row() then gives its row.
        bool offerAscii(std::string_view barcode);
        bool offerFolded(std::string_view barcode, std::u32string_view folded);
        // The row of the barcode last offered, for the codes that took it.
        void row(qint64 rowid, qint32 article);

    private:
        struct Length;
        template <typename Char, typename Fold>
        bool offer(std::string_view barcode, bool ascii, const Char *text, size_t size, Fold fold);

        CodeMatcher &m_codes;
        std::vector<Length> m_open;
        size_t m_left = 0;
        std::vector<size_t> m_taken; // by the barcode last offered
    };

private:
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

    OfLength &ofLength(size_t length);
    void place(OfLength &of, quint64 hash, quint32 code);
    void grow(OfLength &of);
    template <typename Char, typename Fold>
    std::optional<size_t> find(const OfLength &of, quint64 hash, const Char *text, Fold fold) const;

    std::vector<char32_t> m_text;
    std::vector<Code> m_codes;
    std::vector<OfLength> m_lengths;
    std::vector<char> m_holders;
};

} // namespace catalogo::holders
