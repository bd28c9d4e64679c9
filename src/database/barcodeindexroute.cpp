#include "database/barcodematcher.h"
#include "database/barcoderoutes.h"
#include "database/barcodesurvey.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <QByteArray>
#include <vector>

namespace catalogo::holders {

namespace {

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

// Whether the ASCII barcode holds the folded text at that place.
bool beginsWith(std::string_view barcode, size_t at, const QByteArray &text)
{
    return barcode.size() >= at + size_t(text.size()) &&
           std::equal(text.begin(), text.end(), barcode.begin() + qsizetype(at),
                      [](char t, char b) { return t == asciiLower(b); });
}

// ASCII bytes as a text to bind: never null, even when empty.
QString bound(const QByteArray &ascii)
{
    return ascii.isEmpty() ? QStringLiteral("") : QString::fromLatin1(ascii);
}

// The first text of the index's order after every text that begins with the folded ASCII
// beginning (the index compares ASCII letters without case: after "ab@" comes "ab[").
QByteArray after(QByteArray low)
{
    char &last = low.back();
    last = char(last + 1);
    if (last >= 'A' && last <= 'Z')
        last = '[';
    return low;
}

// A code sought through the index, and the first row found holding it (least rowid); its barcode
// and article once read. Whether the catalogue holds the article is left to the reading's own
// look-up of it, which reads what the line takes of it along.
struct Wanted
{
    CodeMatcher::Code *code;
    QByteArray text; // folded, ASCII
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

// The codes pending no longer than the longest barcode, each ASCII; nothing when one is not.
std::optional<std::vector<Wanted>> wantedOf(CodeMatcher &codes, size_t longest)
{
    std::vector<Wanted> wanted;
    for (CodeMatcher::Code &code : codes.codes()) {
        if (!code.pending || code.length > longest)
            continue;
        const std::u32string_view text = codes.text(code);
        if (text.empty() || !std::all_of(text.begin(), text.end(), [](char32_t c) { return c < 0x7f; }))
            return std::nullopt;
        QByteArray ascii(qsizetype(text.size()), Qt::Uninitialized);
        std::transform(text.begin(), text.end(), ascii.begin(), [](char32_t c) { return char(c); });
        wanted.push_back({&code, std::move(ascii)});
    }
    return wanted;
}

// Whether codean holds values of another type than text (a blob): they lie beyond every range of
// text.
bool holdsOtherThanText(Database &db)
{
    Statement &blob = keptStatement(db, QStringLiteral("SELECT 1 FROM codean WHERE eanare >= x'' LIMIT 1"));
    const bool blobs = blob.step();
    blob.reset();
    return blobs;
}

// The distinct beginnings of k characters of the barcodes, folded, found by seeking past each in
// the index; nothing when they would cost more than the budget (each seek, and each beginning
// `each` in look-ups) or one is beyond ASCII.
std::optional<std::vector<QByteArray>> beginningsOf(Database &db, size_t k, Budget &budget, qint64 each)
{
    Statement &atOrPast = keptStatement(
        db, QStringLiteral("SELECT eanare FROM codean WHERE eanare >= ? ORDER BY eanare LIMIT 1"));
    Statement &past = keptStatement(
        db, QStringLiteral("SELECT eanare FROM codean WHERE eanare > ? ORDER BY eanare LIMIT 1"));
    std::vector<QByteArray> found;
    QByteArray from("");
    bool strict = false;
    for (;;) {
        if (!budget.spend(Budget::seekWeight))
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
            c = asciiLower(c);
        }
        if (!budget.spend(each))
            return std::nullopt;
        from = after(low);
        strict = false;
        found.push_back(std::move(low));
    }
}

// The barcodes beginning with each code, read with their articles (each row a seek of the rows);
// the first of those equal to a code as long as the longest.
bool atTheStart(Database &db, std::vector<Wanted> &wanted, size_t longest, Budget &budget, qint64 &rowsRead)
{
    Statement &start = keptStatement(
        db, QStringLiteral(
                "SELECT c.rowid, c.eanare, c.codare FROM codean c WHERE c.eanare >= ?1 AND c.eanare < ?2"));
    Statement &equal =
        keptStatement(db, QStringLiteral("SELECT c.rowid, c.eanare, c.codare FROM codean c WHERE c.eanare "
                                         "= ? ORDER BY c.eanare, c.rowid LIMIT 1"));
    for (Wanted &w : wanted) {
        const bool asLong = size_t(w.text.size()) == longest;
        Statement &s = asLong ? equal : start;
        s.bind(0, bound(w.text));
        if (!asLong)
            s.bind(1, bound(after(w.text)));
        while (s.step()) {
            ++rowsRead;
            if (!budget.spend(2 * Budget::seekWeight)) {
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
    return true;
}

// Further in: the rows from a text on, in the index's order, read while they begin with the
// range's text. Between that text and the first row past its range lie only rows beginning with
// it: the ranges that follow, up to that row, need no seek of their own.
bool furtherIn(Database &db, std::vector<Wanted> &wanted,
               const std::vector<std::vector<QByteArray>> &beginnings, size_t longest, Budget &budget,
               qint64 &rowsRead)
{
    Statement &walk = keptStatement(
        db, QStringLiteral("SELECT rowid, eanare FROM codean WHERE eanare >= ? ORDER BY eanare"));
    for (size_t k = 1; k < beginnings.size(); ++k) {
        for (const QByteArray &beginning : beginnings[k]) {
            QByteArray walked; // the text of the last range read, folded
            QByteArray next;   // and the first row past it, folded; null: none
            for (Wanted &w : wanted) {
                if (k + size_t(w.text.size()) > longest)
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
                            c = asciiLower(c);
                        break;
                    }
                    ++rowsRead;
                    if (!budget.spend(1)) {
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
    return true;
}

} // namespace

// Each range's rows are read whole (the index gives them in the barcode's order, not the order
// they were added): the first added holding the code is the one of least rowid.
bool byIndex(Database &db, const Survey &survey, CodeMatcher &codes, Budget budget, qint64 &rowsRead)
{
    const size_t longest = survey.longest();
    if (!survey.allAscii() || longest == 0)
        return false;
    const auto count =
        std::count_if(codes.codes().begin(), codes.codes().end(),
                      [longest](const CodeMatcher::Code &c) { return c.pending && c.length <= longest; });
    // Each code: a seek at the start.
    if (!budget.spend(Budget::seekWeight * qint64(count)))
        return false;
    auto found = wantedOf(codes, longest);
    if (!found || holdsOtherThanText(db))
        return false;
    std::vector<Wanted> &wanted = *found;
    const size_t shortest =
        std::accumulate(wanted.begin(), wanted.end(), longest,
                        [](size_t least, const Wanted &w) { return std::min(least, size_t(w.text.size())); });
    // The distinct beginnings, folded, of each length up to the shortest code's last place.
    std::vector<std::vector<QByteArray>> beginnings(1, std::vector<QByteArray>(1));
    for (size_t k = 1; k + shortest <= longest; ++k) {
        const auto reaching = std::count_if(wanted.begin(), wanted.end(), [&](const Wanted &w) {
            return k + size_t(w.text.size()) <= longest;
        });
        // There are at least as many beginnings one character longer: given up before they are
        // sought when those alone would cost too much.
        if (!budget.affords(qint64(beginnings.back().size()) * Budget::seekWeight * (1 + reaching)))
            return false;
        auto of = beginningsOf(db, k, budget, Budget::seekWeight * reaching);
        if (!of)
            return false;
        beginnings.push_back(std::move(*of));
    }
    std::sort(wanted.begin(), wanted.end(), [](const Wanted &a, const Wanted &b) { return a.text < b.text; });
    if (!atTheStart(db, wanted, longest, budget, rowsRead) ||
        !furtherIn(db, wanted, beginnings, longest, budget, rowsRead))
        return false;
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
            codes.takes(*w.code, {w.barcode.constData(), size_t(w.barcode.size())}, true, w.rowid, w.article);
    }
    codes.settle();
    return true;
}

} // namespace catalogo::holders
