// The matcher of the codes sought inside the barcodes against SQLite's own LIKE (with the
// program's folding installed): every code takes the first barcode, in the order offered, that
// LIKE '%code%' finds, or none. The input's lines are barcodes (any bytes), or codes after a '#';
// the codes are looked for in two passes, half of them added after the first.
#include "fuzzsupport.h"

#include "database/barcodematcher.h"
#include "platform/db/textmatch.h"

#include <memory>
#include <QByteArrayList>
#include <sqlite3.h>
#include <vector>

namespace {

using catalogo::holders::CodeMatcher;

struct Closer
{
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};

// The rowid (from 1) of the first barcode LIKE finds holding the code; 0: none.
qint64 firstByLike(sqlite3 *db, const QString &code)
{
    static sqlite3_stmt *s = nullptr;
    if (!s)
        FUZZ_CHECK(
            sqlite3_prepare_v2(db, "SELECT rowid FROM b WHERE t LIKE ?1 ESCAPE '\\' ORDER BY rowid LIMIT 1",
                               -1, &s, nullptr) == SQLITE_OK);
    QByteArray pattern("%");
    for (const char c : code.toUtf8()) {
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    pattern += '%';
    sqlite3_bind_text(s, 1, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
    const qint64 rowid = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    sqlite3_reset(s);
    return rowid;
}

// One pass of the matcher over the barcodes, as the pass over codean offers them.
void pass(CodeMatcher &codes, const std::vector<QByteArray> &barcodes)
{
    CodeMatcher::Pass pass(codes);
    for (size_t i = 0; i < barcodes.size() && pass.open(); ++i) {
        const std::string_view bytes(barcodes[i].constData(), size_t(barcodes[i].size()));
        const bool held = catalogo::holders::allAscii(bytes)
                              ? pass.offerAscii(bytes)
                              : pass.offerFolded(bytes, textmatch::folded(bytes));
        if (held)
            pass.row(qint64(i + 1), qint32(i));
    }
    codes.settle();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    static const std::unique_ptr<sqlite3, Closer> db = [] {
        sqlite3 *h = nullptr;
        FUZZ_CHECK(sqlite3_open(":memory:", &h) == SQLITE_OK);
        FUZZ_CHECK(textmatch::install(h));
        FUZZ_CHECK(sqlite3_exec(h, "CREATE TABLE b (t TEXT)", nullptr, nullptr, nullptr) == SQLITE_OK);
        return std::unique_ptr<sqlite3, Closer>(h);
    }();
    sqlite3_exec(db.get(), "DELETE FROM b", nullptr, nullptr, nullptr);

    std::vector<QByteArray> barcodes;
    std::vector<QString> codes;
    for (const QByteArray &line :
         QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\n')) {
        if (line.startsWith('#')) {
            // A code never holds a NUL: a reading file with one is refused.
            if (!line.contains('\0'))
                codes.push_back(QString::fromUtf8(line.mid(1)));
        } else {
            barcodes.push_back(line);
        }
    }
    sqlite3_stmt *insert = nullptr;
    FUZZ_CHECK(sqlite3_prepare_v2(db.get(), "INSERT INTO b (rowid, t) VALUES (?, ?)", -1, &insert, nullptr) ==
               SQLITE_OK);
    for (size_t i = 0; i < barcodes.size(); ++i) {
        sqlite3_bind_int64(insert, 1, qint64(i + 1));
        sqlite3_bind_text(insert, 2, barcodes[i].constData(), int(barcodes[i].size()), SQLITE_STATIC);
        FUZZ_CHECK(sqlite3_step(insert) == SQLITE_DONE);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);

    CodeMatcher matcher;
    std::vector<size_t> index;
    std::u32string folded;
    for (size_t i = 0; i < codes.size(); ++i) {
        if (i == codes.size() / 2)
            pass(matcher, barcodes);
        catalogo::holders::foldCode(codes[i], folded);
        index.push_back(matcher.add(folded));
    }
    pass(matcher, barcodes);
    for (size_t i = 0; i < codes.size(); ++i) {
        const CodeMatcher::Code &code = matcher.codes()[index[i]];
        const qint64 expected = firstByLike(db.get(), codes[i]);
        FUZZ_CHECK(!code.pending);
        FUZZ_CHECK(code.found == (expected != 0));
        if (!code.found)
            continue;
        FUZZ_CHECK(code.rowid == expected);
        FUZZ_CHECK(code.article == qint32(expected - 1));
        const QByteArray &barcode = barcodes[size_t(expected - 1)];
        FUZZ_CHECK(matcher.holder(code) == QString::fromUtf8(barcode));
        FUZZ_CHECK(code.ascii == catalogo::holders::allAscii({barcode.constData(), size_t(barcode.size())}));
    }
    return 0;
}
