#pragma once

#include <functional>
#include <QtGlobal>

class Database;

// The two roads by which the codes pending in a matcher find their first barcode: through the
// barcode index, or one pass over every barcode; the budget says which.
namespace catalogo::holders {

class CodeMatcher;
class Survey;

// What finding the codes may cost, in rows of a pass over every barcode: a pass reads each row
// once, a seek of the index weighs as much as seekWeight of them (found on a catalogue of
// 1,500,000 barcodes whose pages the process had to read).
class Budget
{
public:
    static constexpr qint64 seekWeight = 32;

    explicit Budget(qint64 rows) : m_left(rows) {}
    // Spends the rows; false once it has spent more than it had.
    bool spend(qint64 rows) { return (m_left -= rows) >= 0; }
    bool affords(qint64 rows) const { return rows <= m_left; }

private:
    qint64 m_left;
};

// The codes pending found through the barcodes' index, within the budget: a code held at a
// barcode's start lies in one range of the index, one held further in, in one range for each of
// the barcodes' distinct beginnings before it. Only while every barcode is ASCII text, where the
// index's comparison (ASCII letters without case) is LIKE's; false, nothing taken, where it
// cannot answer or would spend more than the budget. `rowsRead` counts the rows it reads.
bool byIndex(Database &db, const Survey &survey, CodeMatcher &codes, Budget budget, qint64 &rowsRead);

// One pass over the barcodes in the order they were added: each code pending takes the first
// holding it, or none. `along`: a survey made along the pass, which then reads every row. `alive`
// is called now and then (the window keeps painting).
void byPass(Database &db, CodeMatcher &codes, Survey *along, qint64 &rowsRead,
            const std::function<void()> &alive);

} // namespace catalogo::holders
