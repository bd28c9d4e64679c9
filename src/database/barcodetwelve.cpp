#include "database/barcodetwelve.h"

#include "database/catalogue.h"
#include "platform/db/statement.h"

#include <algorithm>

namespace catalogo::holders {

namespace {

// The first barcode a kept statement of one text parameter gives, without its article.
std::optional<Found> firstBarcode(Database &db, const QString &sql, const QString &code)
{
    Statement &s = keptStatement(db, sql);
    s.bind(0, code);
    std::optional<Found> found;
    if (s.step())
        found = Found{s.text(0), {}};
    s.reset();
    return found;
}

} // namespace

std::optional<Found> TwelveLookUp::find(Database &db, const QString &code, bool inRun, qint64 &rowsRead)
{
    if (!inRun)
        return read(db, code, rowsRead).found;
    if (const Database::ChangeStamp stamp = db.changeStamp(); stamp != m_stamp) {
        m_answers.clear();
        m_stamp = stamp;
    }
    if (const auto it = m_answers.empty() ? m_answers.end() : m_answers.find(code); it != m_answers.end())
        return it->second.found;
    Answer answer = read(db, code, rowsRead);
    // What the look-up read of the article beyond its code holds only as it was read.
    if (answer.costly) {
        Answer kept = answer;
        if (kept.found)
            kept.found->article = {kept.found->article.codart, std::nullopt, std::nullopt};
        m_answers.emplace(code, std::move(kept));
    }
    return std::move(answer.found);
}

void TwelveLookUp::forget()
{
    m_answers.clear();
}

Statement &TwelveLookUp::statement(Database &db)
{
    // Kept at hand: it runs at every reading.
    if (!m_statement) {
        // The barcodes beginning with the code lie, by the index's comparison, from the code in
        // lower case to the same with its last character one higher. The range's rows are read
        // from the index alone, the first added whose first 12 characters are the code as it
        // stands (substr() compares them as they are) kept, then that row and its article, read
        // with what a line takes of it.
        const QString sql =
            QStringLiteral(
                "SELECT t.n, c.eanare, c.codare, %1 FROM (SELECT min(CASE WHEN substr(eanare, 1, 12) = ?3 "
                "THEN rowid END) AS r, count(*) AS n FROM codean WHERE eanare >= ?1 AND eanare < ?2) AS t "
                "LEFT JOIN codean AS c ON c.rowid = t.r LEFT JOIN articolo AS a ON a.codart = c.codare")
                .arg(catalogo::perRigaSql(QStringLiteral("a")));
        m_statement = &keptStatement(db, sql);
    }
    m_statement->reset();
    return *m_statement;
}

TwelveLookUp::Answer TwelveLookUp::read(Database &db, const QString &code, qint64 &rowsRead)
{
    Answer answer;
    const bool plain = std::all_of(code.begin(), code.end(), [](QChar c) { return c.unicode() < 0x7f; });
    const qsizetype length = plain ? code.size() : code.toUcs4().size();
    if (code.isEmpty() || length > 12)
        return answer;
    if (length < 12) {
        // substr() of a shorter barcode is all of it.
        answer.found =
            firstBarcode(db,
                         QStringLiteral("SELECT eanare FROM codean WHERE eanare = ?1 AND "
                                        "substr(eanare, 1, 12) = ?1 ORDER BY eanare, rowid LIMIT 1"),
                         code);
        return answer;
    }
    if (!plain) {
        answer.found = firstBarcode(
            db,
            QStringLiteral(
                "SELECT eanare FROM codean WHERE substr(eanare, 1, 12) = ?1 ORDER BY rowid LIMIT 1"),
            code);
        return answer;
    }
    Statement &s = statement(db);
    QString low = code.toLower();
    s.bind(0, low);
    low.back() = QChar(low.back().unicode() + 1);
    s.bind(1, low);
    s.bind(2, code);
    if (s.step()) {
        // A range of a few rows costs as much as the seek that finds it.
        constexpr qint64 fewRows = 8;
        answer.costly = s.integer(0) > fewRows;
        rowsRead += s.integer(0);
        if (!s.isNull(1)) {
            const std::string_view bytes = s.bytes(1);
            // Without letters, the rows equal to the barcode by the index's comparison are those
            // holding these very characters, all beginning with the code: the first added, found
            // here, is the first the index gives.
            const bool letters = std::any_of(bytes.begin(), bytes.end(), [](char c) {
                const uchar lower = uchar(c | 0x20);
                return lower >= 'a' && lower <= 'z';
            });
            Found found{s.text(1), {}};
            if (!letters)
                found.article = {qint32(s.integer(2)), !s.isNull(3), catalogo::articoloPerRiga(s, 3)};
            answer.found = std::move(found);
        }
    }
    s.reset();
    return answer;
}

} // namespace catalogo::holders
