#pragma once

#include "platform/db/tablestamp.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Database;

// What the barcodes of codean tell of themselves that the look-ups of codes inside them must know,
// and how it is kept as the barcodes are written.
namespace catalogo::holders {

// How many barcodes there are, the length of the longest (in characters as LIKE reads them; after
// a deletion it may be longer than any left) and the barcodes beyond ASCII, folded: the index,
// comparing case in ASCII letters only, may not find them equal to a code. Few rows are beyond
// ASCII, so what it keeps stays small.
class Survey
{
public:
    // A row as a pass reads it: an ASCII barcode counts its bytes, any other is kept folded
    // (folded there already, or empty).
    void add(qint64 rowid, std::string_view barcode, std::u32string folded = {});
    // An ASCII barcode of that length, or a row whose length was read elsewhere.
    void reaches(size_t length)
    {
        if (length > m_longest)
            m_longest = length;
    }
    // A row counted (its barcode not null).
    void counts(size_t rows) { m_rows += rows; }
    // The row gone or about to be read again.
    void forget(qint64 rowid);

    size_t rows() const { return m_rows; }
    size_t longest() const { return m_longest; }
    bool allAscii() const { return m_beyond.empty(); }
    // The first row beyond ASCII (least rowid) whose barcode folds to the text.
    std::optional<qint64> firstFolded(std::u32string_view folded) const;
    // The bytes it keeps.
    size_t bytes() const;

private:
    size_t m_rows = 0;
    size_t m_longest = 0;
    std::map<qint64, std::u32string> m_beyond;                  // by rowid
    std::set<std::pair<std::u32string, qint64>> m_beyondByText; // by folded text, then rowid
};

// The survey kept with a connection, following the writes to codean: the rows written since are
// read again alone when they are few and all named; else it is made again at the next need. Made
// from the two indexes the barcodes keep for it (each barcode's length, and those not of digits
// alone), or, on a database without them, along the next pass over every barcode.
class TrackedSurvey
{
public:
    // Brought up to date with the rows written since it last looked; `rowsRead` counts the
    // barcodes it reads.
    void refresh(Database &db, qint64 &rowsRead);
    // Made from the indexes, when it is not made yet and the database has them.
    void makeByIndexes(Database &db, qint64 &rowsRead);
    // A survey made along a pass: emptied for it, then made once the pass has read every row.
    Survey &beginAlong();
    void endAlong(Database &db);

    bool made() const { return m_made; }
    const Survey &survey() const { return m_survey; }
    // Moves at every write to the barcodes.
    qint64 version() const { return m_version; }

private:
    void update(Database &db, const std::vector<qint64> &rowids, qint64 &rowsRead);

    TableStamp m_stamp;
    bool m_made = false;
    qint64 m_version = 0;
    Survey m_survey;
};

} // namespace catalogo::holders
