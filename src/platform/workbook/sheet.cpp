/*
 * Answers questions about one sheet's cells from the rows that Sheet::parse filled, and takes new
 * values into them. Readers look cells up without creating them, so a missing cell counts as
 * empty; the shown text, the lock and the percentage test also use the workbook's styles. The
 * setters go through writable(), which drops the kept source text of the row and the cell so that
 * serialize() writes them anew. The reference helpers turn row and column numbers, both counted
 * from 1, into names like B7 and back.
 */
#include "platform/workbook/workbook.h"

#include <QRegularExpression>

// A sheet's cells: their values, the text they show, their styles, and their writes; and the
// "A1" references of cells.

namespace workbook {
namespace {

// The last row and column a sheet can have (XFD1048576): what lies beyond is no cell.
constexpr int maxRow = 1048576;
constexpr int maxColumn = 16384;

} // namespace

// Column letters count in base 26 without a zero, hence the minus 1 at each step: 28 gives B, then
// (28 - 1) / 26 = 1 gives A, so AB.
QString cellReference(int row, int column)
{
    QString letters;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

// The outputs are set only on success, so a caller such as readCell can preset its defaults. AB12
// gives 1, then 1 * 26 + 2 = 28 for the column, and row 12.
bool parseReference(QStringView reference, int *row, int *column)
{
    int c = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference.at(i).isLetter(); ++i) {
        const QChar letter = reference.at(i).toUpper();
        if (letter < u'A' || letter > u'Z')
            return false;
        c = c * 26 + (letter.unicode() - u'A' + 1);
        // Checked at each letter, which also keeps a long run of letters from overflowing the int.
        if (c > maxColumn)
            return false;
    }
    bool ok = false;
    const int r = reference.mid(i).toInt(&ok);
    if (c == 0 || !ok || r <= 0 || r > maxRow)
        return false;
    *row = r;
    *column = c;
    return true;
}

Cell Sheet::cell(int row, int column) const
{
    const auto r = m_rows.find(row);
    if (r == m_rows.end())
        return {};
    const auto c = r->second.cells.find(column);
    return c == r->second.cells.end() ? Cell{} : c->second.value;
}

QString Sheet::shownText(int row, int column) const
{
    const Cell value = cell(row, column);
    switch (value.kind) {
    case Cell::Kind::Empty:
        return {};
    case Cell::Kind::Text:
        return value.text;
    case Cell::Kind::Boolean:
        return value.number != 0 ? QStringLiteral("VERO") : QStringLiteral("FALSO");
    case Cell::Kind::Error: {
        static const std::map<QString, QString> italian{
            {QStringLiteral("#N/A"), QStringLiteral("#N/D")},
            {QStringLiteral("#VALUE!"), QStringLiteral("#VALORE!")},
            {QStringLiteral("#REF!"), QStringLiteral("#RIF!")},
            {QStringLiteral("#NAME?"), QStringLiteral("#NOME?")},
            {QStringLiteral("#NULL!"), QStringLiteral("#NULLO!")},
        };
        const auto it = italian.find(value.text);
        return it == italian.end() ? value.text : it->second;
    }
    case Cell::Kind::Number:
    case Cell::Kind::Date:
        break;
    }
    // Only a cell found in m_rows can be a number or a date, so neither the row nor at() can miss
    // here.
    const auto r = m_rows.find(row);
    const int style = r->second.cells.at(column).style;
    return formatNumber(value.number, m_book.formatCode(style), m_book.m_date1904);
}

bool Sheet::locked(int row, int column) const
{
    // A cell that is missing or names no style takes style 0; an index past the style table counts
    // as locked.
    int style = 0;
    const auto r = m_rows.find(row);
    if (r != m_rows.end()) {
        const auto c = r->second.cells.find(column);
        if (c != r->second.cells.end() && c->second.style >= 0)
            style = c->second.style;
    }
    return style < static_cast<int>(m_book.m_styles.size()) ? m_book.m_styles[style].locked : true;
}

bool Sheet::percentage(int row, int column) const
{
    const auto r = m_rows.find(row);
    if (r == m_rows.end())
        return false;
    const auto c = r->second.cells.find(column);
    if (c == r->second.cells.end() || c->second.value.kind != Cell::Kind::Number)
        return false;
    // A percent sign outside quoted text multiplies the shown value by 100.
    static const QRegularExpression quoted(QStringLiteral(R"("[^"]*"|\\.)"));
    // A format of 0% counts, while 0.0"%" does not.
    return QString(m_book.formatCode(c->second.style)).remove(quoted).contains(u'%');
}

int Sheet::lastRow() const
{
    for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it)
        if (!it->second.cells.empty())
            return it->first;
    return 0;
}

int Sheet::lastValueRow() const
{
    for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it)
        for (const auto &cell : it->second.cells)
            if (!cell.second.value.equalsEmptyText())
                return it->first;
    return 0;
}

// Creates the row and the cell when missing, and keeps an existing style. The row's other cells
// keep their own source text. m_formulaDropped stays set once a formula has been overwritten.
Sheet::CellData &Sheet::writable(int row, int column)
{
    m_changed = true;
    Row &r = m_rows[row];
    r.raw = {};
    CellData &c = r.cells[column];
    c.raw = {};
    m_formulaDropped = m_formulaDropped || c.formula;
    c.formula = false;
    return c;
}

void Sheet::setNumber(int row, int column, double value)
{
    CellData &c = writable(row, column);
    c.value = Cell{m_book.isDateFormat(c.style) ? Cell::Kind::Date : Cell::Kind::Number, value, {}};
}

void Sheet::setText(int row, int column, const QString &value)
{
    writable(row, column).value = Cell{Cell::Kind::Text, 0, value};
}

void Sheet::setEmpty(int row, int column)
{
    CellData &c = writable(row, column);
    c.value = Cell{};
    // The next cell may have no reference of its own and take its column from this one.
    std::map<int, CellData> &cells = m_rows[row].cells;
    // A styled cell stays as an empty one, so its format survives. Without a style, clearing B3
    // removes it unless C3 exists.
    if (c.style < 0 && !cells.count(column + 1))
        cells.erase(column);
}

} // namespace workbook
