#include "database/barcodesurvey.h"

#include "database/barcodematcher.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/textmatch.h"

#include <limits>

namespace catalogo::holders {

void Survey::add(qint64 rowid, std::string_view barcode, std::u32string folded)
{
    if (holders::allAscii(barcode)) {
        reaches(barcode.size());
        return;
    }
    if (folded.empty())
        folded = textmatch::folded(barcode);
    reaches(folded.size());
    m_beyondByText.emplace(folded, rowid);
    m_beyond.emplace(rowid, std::move(folded));
}

void Survey::forget(qint64 rowid)
{
    const auto it = m_beyond.find(rowid);
    if (it == m_beyond.end())
        return;
    m_beyondByText.erase({it->second, rowid});
    m_beyond.erase(it);
}

std::optional<qint64> Survey::firstFolded(std::u32string_view folded) const
{
    const auto it = m_beyondByText.lower_bound({std::u32string(folded), std::numeric_limits<qint64>::min()});
    if (it == m_beyondByText.end() || it->first != folded)
        return std::nullopt;
    return it->second;
}

size_t Survey::bytes() const
{
    size_t total = m_beyond.size() * (sizeof(qint64) + sizeof(std::u32string) + 4 * sizeof(void *)) +
                   m_beyondByText.size() * (sizeof(std::pair<std::u32string, qint64>) + 4 * sizeof(void *));
    for (const auto &[rowid, folded] : m_beyond)
        total += 2 * folded.capacity() * sizeof(char32_t);
    return total;
}

void TrackedSurvey::refresh(Database &db, qint64 &rowsRead)
{
    const TableStamp stamp = tableStamp(db, "codean");
    if (stamp == m_stamp)
        return;
    ++m_version;
    if (m_made) {
        if (const auto written = rowsWrittenSince(db, "codean", m_stamp, 16384))
            update(db, *written, rowsRead);
        else
            m_made = false;
    }
    m_stamp = stamp;
}

// The rows named, read again one by one.
void TrackedSurvey::update(Database &db, const std::vector<qint64> &rowids, qint64 &rowsRead)
{
    Statement &one = keptStatement(db, QStringLiteral("SELECT eanare FROM codean WHERE rowid = ?"));
    for (const qint64 rowid : rowids) {
        one.bind(0, rowid);
        m_survey.forget(rowid);
        if (one.step() && !one.isNull(0))
            m_survey.add(rowid, one.bytes(0));
        one.reset();
        ++rowsRead;
    }
}

// The length of the longest barcode of digits, then every other row as a pass reads it, in one
// statement (one state of the rows). Nothing on a database without the indexes.
void TrackedSurvey::makeByIndexes(Database &db, qint64 &rowsRead)
{
    if (m_made)
        return;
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
    Survey &survey = beginAlong();
    while (rows.step()) {
        if (rows.integer(0) == 0) {
            survey.reaches(size_t(rows.integer(1)));
            survey.counts(size_t(rows.integer(2)));
            continue;
        }
        // A barcode of digits alone counts as many characters as bytes; any other is read as
        // the pass reads it (a text's bytes past a NUL, beyond ASCII folded).
        ++rowsRead;
        survey.add(rows.integer(2), rows.bytes(3));
    }
    rows.reset();
    endAlong(db);
}

Survey &TrackedSurvey::beginAlong()
{
    m_survey = Survey();
    return m_survey;
}

void TrackedSurvey::endAlong(Database &db)
{
    m_made = true;
    // The rows written from now on are named.
    rowsWrittenSince(db, "codean", m_stamp, 0);
}

} // namespace catalogo::holders
