#include "platform/db/textmatch.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <QChar>
#include <QList>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_map>

namespace textmatch {
namespace {

// Pattern items beyond every code point: the two wildcards, and a byte that begins no UTF-8
// sequence, which stands for itself.
constexpr char32_t anyRun = 0x110000; // '%'
constexpr char32_t anyOne = 0x110001; // '_'
constexpr char32_t rawByte = 0x110100;

char32_t foldedAscii(char32_t c)
{
    return c - 'A' < 26u ? c + 32 : c;
}

char32_t folded(char32_t c)
{
    return c < 0x80 ? foldedAscii(c) : QChar::toCaseFolded(c);
}

// The code point at s[i] (n bytes in all); i moves past it.
char32_t next(const unsigned char *s, size_t n, size_t &i)
{
    const unsigned char b = s[i++];
    if (b < 0x80)
        return b;
    int more = 0;
    char32_t c = 0;
    if (b >= 0xc2 && b <= 0xdf) {
        more = 1;
        c = b & 0x1f;
    } else if (b >= 0xe0 && b <= 0xef) {
        more = 2;
        c = b & 0x0f;
    } else if (b >= 0xf0 && b <= 0xf4) {
        more = 3;
        c = b & 0x07;
    } else {
        return rawByte + b;
    }
    if (n - i < size_t(more))
        return rawByte + b;
    for (int k = 0; k < more; ++k)
        if ((s[i + k] & 0xc0) != 0x80)
            return rawByte + b;
    for (int k = 0; k < more; ++k)
        c = (c << 6) | (s[i + k] & 0x3f);
    i += more;
    return c;
}

// A text as the comparison sees it: each character folded.
void foldText(const unsigned char *s, size_t n, std::u32string &out)
{
    out.clear();
    for (size_t i = 0; i < n;) {
        // Descriptions are mostly ASCII: those bytes need no decoding.
        out.push_back(s[i] < 0x80 ? foldedAscii(s[i++]) : folded(next(s, n, i)));
    }
}

// The first byte of a character's UTF-8.
char leadByte(char32_t c)
{
    if (c < 0x80)
        return char(c);
    if (c < 0x800)
        return char(0xc0 | (c >> 6));
    if (c < 0x10000)
        return char(0xe0 | (c >> 12));
    return char(0xf0 | (c >> 18));
}

// For each folded character, the first bytes of the other characters beyond ASCII that fold to it
// ("ſ" and the Kelvin sign to "s" and "k", "È" to "è"): where a text may hold it.
const std::string &otherLeadBytes(char32_t foldedChar)
{
    static const auto table = [] {
        std::unordered_map<char32_t, std::string> map;
        for (char32_t c = 0x80; c <= 0x10ffff; ++c) {
            if (c >= 0xd800 && c <= 0xdfff)
                continue;
            const char32_t f = QChar::toCaseFolded(c);
            if (f == c)
                continue;
            std::string &bytes = map[f];
            if (bytes.find(leadByte(c)) == std::string::npos)
                bytes += leadByte(c);
        }
        return map;
    }();
    static const std::string none;
    const auto it = table.find(foldedChar);
    return it == table.end() ? none : it->second;
}

// A LIKE pattern read once per statement: characters folded, wildcards marked, escapes resolved.
struct Pattern
{
    std::string source;
    std::string escapeSource;
    std::u32string items;
    bool never = false;    // an escape at the very end matches nothing, as in SQLite
    bool contains = false; // "%text%" with no other wildcard: a plain search for `inner`
    std::u32string inner;
    std::string stops; // the bytes where `inner` may begin in a stored text

    Pattern(std::string_view pattern, std::string_view escapeText, char32_t escape)
        : source(pattern), escapeSource(escapeText)
    {
        const auto *s = reinterpret_cast<const unsigned char *>(pattern.data());
        const size_t n = pattern.size();
        for (size_t i = 0; i < n;) {
            const char32_t c = next(s, n, i);
            if (escape != 0 && c == escape) {
                if (i >= n) {
                    never = true;
                    return;
                }
                items.push_back(folded(next(s, n, i)));
            } else if (c == U'%') {
                // Runs of '%' mean one.
                if (items.empty() || items.back() != anyRun)
                    items.push_back(anyRun);
            } else if (c == U'_') {
                items.push_back(anyOne);
            } else {
                items.push_back(folded(c));
            }
        }
        if (items.size() < 2 || items.front() != anyRun || items.back() != anyRun)
            return;
        inner = items.substr(1, items.size() - 2);
        contains =
            std::none_of(inner.begin(), inner.end(), [](char32_t c) { return c == anyRun || c == anyOne; });
        if (!contains || inner.empty())
            return;
        // Only the bytes that can begin the first character: a short set keeps the C library's
        // fast scan. A character's first byte is never inside another character.
        const char32_t first = inner.front();
        if (first >= rawByte) {
            // A byte that begins no character may stand anywhere.
            for (int b = 0x80; b <= 0xff; ++b)
                stops += char(b);
        } else if (first != 0) {
            stops += leadByte(first);
            if (first >= 'a' && first <= 'z')
                stops += char(first - 32);
            for (const char b : otherLeadBytes(first))
                if (stops.find(b) == std::string::npos)
                    stops += b;
        }
    }

    bool sameAs(std::string_view pattern, std::string_view escapeText) const
    {
        return pattern == source && escapeText == escapeSource;
    }

    // Whether `inner` stands in s from byte `at` on.
    bool startsAt(const unsigned char *s, size_t n, size_t at) const
    {
        for (const char32_t want : inner) {
            if (at >= n)
                return false;
            const char32_t c = s[at] < 0x80 ? foldedAscii(s[at++]) : folded(next(s, n, at));
            if (c != want)
                return false;
        }
        return true;
    }

    // The search the windows make ("%text%"), on the stored bytes: the C library finds where
    // the text may begin, and only there are characters decoded and folded. s ends with a NUL
    // (SQLite's text always does).
    bool contained(const unsigned char *s, size_t n) const
    {
        if (inner.empty())
            return true;
        const char *c = reinterpret_cast<const char *>(s);
        for (size_t i = 0; i < n;) {
            i += std::strcspn(c + i, stops.c_str());
            if (i >= n)
                return false;
            if (s[i] == 0) { // a NUL inside the text
                ++i;
                continue;
            }
            if (startsAt(s, n, i))
                return true;
            next(s, n, i);
        }
        return false;
    }

    bool matches(const unsigned char *s, size_t n) const
    {
        if (never)
            return false;
        if (contains)
            return contained(s, n);
        thread_local std::u32string text;
        foldText(s, n, text);
        // Wildcard matching that goes back only to the last '%': linear for each '%'.
        size_t p = 0;
        size_t t = 0;
        size_t starP = std::u32string::npos;
        size_t starT = 0;
        while (t < text.size()) {
            if (p < items.size() && items[p] == anyRun) {
                starP = ++p;
                starT = t;
            } else if (p < items.size() && (items[p] == anyOne || items[p] == text[t])) {
                ++p;
                ++t;
            } else if (starP != std::u32string::npos) {
                p = starP;
                t = ++starT;
            } else {
                return false;
            }
        }
        while (p < items.size() && items[p] == anyRun)
            ++p;
        return p == items.size();
    }
};

void dropPattern(void *p)
{
    delete static_cast<Pattern *>(p);
}

std::string_view bytesOf(sqlite3_value *value, const unsigned char *text)
{
    return {reinterpret_cast<const char *>(text), size_t(sqlite3_value_bytes(value))};
}

// like(pattern, text [, escape]): "text LIKE pattern [ESCAPE escape]".
void like(sqlite3_context *context, int count, sqlite3_value **values)
{
    const auto *patternText = sqlite3_value_text(values[0]);
    const auto *text = sqlite3_value_text(values[1]);
    const auto *escapeText =
        count == 3 ? sqlite3_value_text(values[2]) : reinterpret_cast<const unsigned char *>("");
    if (!patternText || !text || !escapeText)
        return; // NULL, as SQLite's LIKE gives
    const std::string_view pattern = bytesOf(values[0], patternText);
    const std::string_view escape = count == 3 ? bytesOf(values[2], escapeText) : std::string_view();
    const size_t textBytes = size_t(sqlite3_value_bytes(values[1]));
    // Kept while the statement runs with the same pattern (a bound search text).
    if (const auto *kept = static_cast<const Pattern *>(sqlite3_get_auxdata(context, 0));
        kept && kept->sameAs(pattern, escape)) {
        sqlite3_result_int(context, kept->matches(text, textBytes));
        return;
    }
    if (pattern.size() >
        size_t(sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1))) {
        sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    char32_t escapeChar = 0;
    if (count == 3) {
        size_t i = 0;
        escapeChar = escape.empty() ? 0 : next(escapeText, escape.size(), i);
        if (escape.empty() || i != escape.size()) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    // No exception may cross SQLite's C frames.
    try {
        auto fresh = std::make_unique<Pattern>(pattern, escape, escapeChar);
        sqlite3_result_int(context, fresh->matches(text, textBytes));
        sqlite3_set_auxdata(context, 0, fresh.release(), dropPattern);
    } catch (const std::bad_alloc &) {
        sqlite3_result_error_nomem(context);
    }
}

} // namespace

bool install(sqlite3 *db, QString *error)
{
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    for (const int arguments : {2, 3}) {
        if (sqlite3_create_function_v2(db, "like", arguments, flags, nullptr, like, nullptr, nullptr,
                                       nullptr) != SQLITE_OK) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
    }
    return true;
}

std::u32string folded(std::string_view utf8)
{
    std::u32string out;
    foldText(reinterpret_cast<const unsigned char *>(utf8.data()), utf8.size(), out);
    return out;
}

QString firstSpelling(const QString &text)
{
    // A NOCASE column compares ASCII letters without case and every other character by its code.
    const auto key = [](char32_t c) { return c - 'A' < 26u ? c + 32 : c; };
    QString out = QStringLiteral("");
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        char32_t first = c;
        for (const char32_t v :
             {QChar::toUpper(c), QChar::toLower(c), QChar::toTitleCase(c), QChar::toCaseFolded(c)})
            if (key(v) < key(first))
                first = v;
        out += QString::fromUcs4(&first, 1);
    }
    return out;
}

} // namespace textmatch
