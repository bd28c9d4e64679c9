/*
 * Turns the rows of a source into readings, and holds the small text checks that the layouts'
 * rules and the record check share. The main path is readingsOf: the layout's splitter makes
 * records of a row, the layout's rules and damageOf sort out those that are no reading, and
 * readingOf builds the rest from fieldOf, quantityOf and the code rules. One ReadingState runs
 * through all rows in their order, so a record that is dropped after it was read must give back
 * the state it found. writtenFields and writtenValues give a reading a text form to compare, its
 * fields joined by the character 0x1F.
 */
#include "readings/readings.h"

#include "platform/vb/vb.h"
#include "readings/damage.h"

#include <algorithm>
#include <cmath>

namespace readings {

bool isDigitsField(const QString &text)
{
    const QString digits = vb::trim(text);
    if (digits.isEmpty())
        return false;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// The isDigitsField test comes first so that an empty or blank text is not a zero code: its count
// of zeros, 0, would equal its length.
bool isZeroCode(const QString &text)
{
    return isDigitsField(text) && vb::trim(text).count(u'0') == vb::trim(text).size();
}

// Keeps the digits before the first blank and moves them to the right, with zeros in front, so
// that the length stays the same: "12345 678" (9 characters) becomes "000012345". What follows the
// blank is lost. A text that begins with a blank comes back as it is.
QString cutAtBlank(const QString &text)
{
    const qsizetype blank = text.indexOf(u' ');
    if (blank <= 0)
        return text;
    const QString digits = text.left(blank);
    return QString(text.size() - digits.size(), u'0') + digits;
}

// Brings a code to one form of 13 digits whatever zeros it was written with: "0012" and "12" both
// give "0000000000012". More than 13 digits after the leading zeros are kept whole, since
// rightJustified does not cut here.
std::optional<QString> zeroPadded(const QString &text)
{
    if (!isDigitsField(text))
        return std::nullopt;
    QString digits = vb::trim(text);
    qsizetype zeros = 0;
    // Stops before the last digit, so a code of zeros alone keeps one zero.
    while (zeros < digits.size() - 1 && digits.at(zeros) == u'0')
        ++zeros;
    digits.remove(0, zeros);
    return digits.rightJustified(13, u'0');
}

// Gets an article number out of a barcode by the length left from its first digit 1 to 9: up to 7
// characters are the number itself, and the other lengths not handled below give 0, which
// readingOf takes as no article code.
qint32 shortArticleCode(const QString &barcode)
{
    qsizetype first = 0;
    while (first < barcode.size() && !(barcode.at(first) >= u'1' && barcode.at(first) <= u'9'))
        ++first;
    const QString significant = barcode.mid(first);
    if (significant.size() < 8)
        return vb::cLng(vb::val(significant));
    // An in-store EAN-8: the six digits after the "2", without the check digit.
    if (significant.size() == 8 && significant.startsWith(u'2'))
        return vb::cLng(vb::val(significant.mid(1, 6)));
    // Ten digits lose their last one: "1234567895" gives 123456789. Nine digits fit a qint32, ten
    // might not.
    if (significant.size() == 10)
        return vb::cLng(vb::val(significant.left(9)));
    return 0;
}

qint32 codeField(const QString &text)
{
    if (!isDigitsField(text))
        return 0;
    return vb::cLng(vb::val(vb::trim(text)));
}

// Goes by how the number is written, not by its value: a point or comma with a digit after it
// counts, so "2.0" and ",5" have a fraction and "5." has none. Blanks and tabs are dropped first,
// and the scan stops at the first character that is no digit, so in "12A.5" nothing is found.
bool hasFraction(const QString &text)
{
    QString t;
    for (const QChar c : text)
        if (c != u' ' && c != u'\t')
            t += c;
    qsizetype at = t.startsWith(u'-') || t.startsWith(u'+') ? 1 : 0;
    while (at < t.size() && t.at(at) >= u'0' && t.at(at) <= u'9')
        ++at;
    return at + 1 < t.size() && (t.at(at) == u'.' || t.at(at) == u',') && t.at(at + 1) >= u'0' &&
           t.at(at + 1) <= u'9';
}

bool fractionAfterComma(const QString &text)
{
    return vb::val(text) != vb::valComma(text);
}

// Goes by the value, unlike hasFraction: "2.5" has a fraction, "2.0" has none.
bool fractionWithPoint(const QString &text)
{
    const double value = vb::val(text);
    return value != std::trunc(value);
}

// The rule readingOf uses when the layout has none of its own. Any written fraction is refused,
// even one of zeros as in "2.0". Text without a number is not refused here: it goes to val like
// the rest.
std::optional<double> wholeQuantity(const QString &text)
{
    if (hasFraction(text))
        return std::nullopt;
    return vb::val(text);
}

QString recordOf(const QString &line, int length)
{
    return vb::fixed(line, length);
}

Record filledRecord(int line, const QString &text, int length)
{
    // Records what the fixed width added or cut, so that the check in damageOf can get back the
    // text as it was given. At most one of the two is in play: with length 10, a text of 7 has
    // filled 3 and nothing beyond, one of 12 has filled 0 and 2 characters beyond.
    Record record{line, recordOf(text, length), {}};
    record.filled = int(std::max<qsizetype>(0, length - text.size()));
    record.beyond = text.mid(length);
    record.width = length;
    return record;
}

QString fieldOf(const QString &record, Field field)
{
    if (field.width == 0)
        return {};
    return vb::mid(record, field.start, field.width < 0 ? -1 : field.width);
}

// Columns count from 1. A column the record lacks reads as an empty string, just like an empty
// one; who must tell them apart has to look at the size of record.fields.
QString fieldOf(const Record &record, Field field)
{
    // A field of both kinds (a layout of two forms) is at its places in a record of text.
    if (field.column > 0 && (!record.fields.isEmpty() || field.start == 0))
        return field.column <= record.fields.size() ? record.fields.at(field.column - 1) : QString();
    return fieldOf(record.text, field);
}

QString writtenText(QStringView text)
{
    QStringList fields;
    for (const QStringView field : text.split(u'\x1f'))
        fields << field.trimmed().toString();
    // Only empty fields at the end go. One in the middle stays, or those after it would change
    // place.
    while (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    return fields.join(u'\x1f');
}

namespace {

// The number a quantity field spells, as its value compares: a sign, digits and a fraction after a
// point or a comma, blanks anywhere passed over (a terminal that writes them there reads them so;
// the record check lists them elsewhere). Nothing when it spells no number.
std::optional<QString> numberSpelled(QStringView field)
{
    QString text;
    for (const QChar c : field)
        if (c != u' ')
            text += c;
    qsizetype at = 0;
    const bool negative = at < text.size() && text.at(at) == u'-';
    if (at < text.size() && (text.at(at) == u'-' || text.at(at) == u'+'))
        ++at;
    const auto digitsFrom = [&text](qsizetype from) {
        qsizetype end = from;
        // isDigit also accepts digits of other scripts; the bound of 128 leaves 0 to 9.
        while (end < text.size() && text.at(end).isDigit() && text.at(end).unicode() < 128)
            ++end;
        return end;
    };
    const qsizetype wholeEnd = digitsFrom(at);
    QString whole = text.mid(at, wholeEnd - at);
    QString fraction;
    qsizetype end = wholeEnd;
    QChar point;
    if (end < text.size() && (text.at(end) == u'.' || text.at(end) == u',')) {
        point = text.at(end);
        end = digitsFrom(end + 1);
        fraction = text.mid(wholeEnd + 1, end - wholeEnd - 1);
    }
    // A character left over, or a sign or a point with no digit at all, makes it no number.
    if (end != text.size() || (whole.isEmpty() && fraction.isEmpty()))
        return std::nullopt;
    while (whole.size() > 1 && whole.front() == u'0')
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    // With the leading zeros gone above, "0012,50" becomes "12,5" and "3.0" becomes "3". The
    // separator is kept as written, so "2.5" and "2,5" still compare as different.
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    QString value = fraction.isEmpty() ? whole : whole + point + fraction;
    // A minus before zero is dropped, so "-0" and "0" are the same value.
    return negative && value != u"0" ? u'-' + value : value;
}

} // namespace

// Rewrites only the quantity, so that two records differing just in its zeros or blanks compare as
// equal: with the quantity at index 1, a second field "0012" becomes "12". Without a quantity, or
// with one that spells no number, the text comes back unchanged.
QString writtenValues(QStringView written, int quantityAt)
{
    if (quantityAt < 0)
        return written.toString();
    QList<QStringView> fields = written.split(u'\x1f');
    // writtenFields drops empty fields at the end, so the index it gave for a blank quantity may
    // lie past the last one.
    if (quantityAt >= fields.size())
        return written.toString();
    const std::optional<QString> value = numberSpelled(fields.at(quantityAt));
    if (!value)
        return written.toString();
    QStringList out;
    out.reserve(fields.size());
    for (qsizetype i = 0; i < fields.size(); ++i)
        out << (i == quantityAt ? *value : fields.at(i).toString());
    return out.join(u'\x1f');
}

// Puts back together a decimal quantity that a comma-separated record has split in two columns. It
// joins them only when a digit stands on both sides and the character between them in the text is
// a comma; otherwise the quantity is its own column alone.
QString quantityOf(const Tracciato &layout, const Record &record)
{
    const QString field = fieldOf(record, layout.quantity);
    const int column = layout.quantity.column;
    const auto digitAt = [](const QString &t, qsizetype i) { return t.at(i) >= u'0' && t.at(i) <= u'9'; };
    if (column <= 0 || record.fields.size() <= column || field.isEmpty() || !digitAt(field, field.size() - 1))
        return field;
    const QString &next = record.fields.at(column);
    if (next.isEmpty() || !digitAt(next, 0))
        return field;
    // The separator between the two columns, where the record's text has it.
    qsizetype at = -1;
    // Adds each column's length and one separator. For "80012,2,5" with the quantity in column 2
    // this is -1 + 6 + 2 = 7, the index of the second comma.
    for (int i = 0; i < column; ++i)
        at += record.fields.at(i).size() + 1;
    if (at >= record.text.size() || record.text.at(at) != u',')
        return field;
    return field + u',' + next;
}

QString writtenFields(const Tracciato &layout, const Record &record, int *quantityAt)
{
    // Each field by its place in the record: its column, or its first character.
    std::vector<std::pair<int, const Field *>> fields;
    for (const Field *field : {&layout.barcode, &layout.articleCode, &layout.quantity})
        if (field->present())
            fields.emplace_back(field->column > 0 && (!record.fields.isEmpty() || field->start == 0)
                                    ? field->column
                                    : field->start,
                                field);
    // Stable, so fields at the same place keep the order of the list above: barcode, article code,
    // quantity.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList texts;
    for (const auto &[place, field] : fields) {
        const bool quantity = field == &layout.quantity;
        // Taken before the field is added, so it is the field's index from 0. It is left untouched
        // when the layout has no quantity.
        if (quantityAt && quantity)
            *quantityAt = int(texts.size());
        // A carried quantity leaves an empty field, so its value takes no part in a comparison
        // while the fields after it keep their places.
        texts << (quantity && record.carriedQuantity
                      ? QString()
                      : (quantity ? quantityOf(layout, record) : fieldOf(record, *field)).trimmed());
    }
    while (!texts.isEmpty() && texts.last().isEmpty())
        texts.removeLast();
    return texts.join(u'\x1f');
}

Reading readingOf(const Tracciato &layout, const Record &record, ReadingState &state)
{
    Reading r;
    r.line = record.line;
    r.raw = record.text;
    r.written = writtenFields(layout, record, &r.writtenQuantity);
    r.quantityText = quantityOf(layout, record);
    // The quantity rule gets the state and may change it, which is why readingsOf keeps a copy
    // from before this call. A refused quantity becomes 0 with quantityValid false, so a 0 alone
    // does not tell the two apart.
    const std::optional<double> q = layout.quantityRule ? layout.quantityRule.apply(r.quantityText, state)
                                                        : wholeQuantity(r.quantityText);
    r.quantityValid = q.has_value();
    r.quantity = q.value_or(0);
    const QString code = fieldOf(record, layout.barcode);
    // The rules work one after the other on the same reading, so their order in the layout counts.
    for (const CodeRule &rule : layout.code)
        rule.apply(r, code, record, layout);
    // A code of zeros is no code: looked up, it would meet the catalogue's "no barcode" row.
    if (r.articleCode == 0 && isZeroCode(r.barcode)) {
        r.codeValid = false;
        r.zeroCode = true;
    }
    // A reading without a code is shown as read, so that it can be found again.
    // A table row has no record to show: its text only joins its fields, the quantity among them.
    if (r.shown.trimmed().isEmpty() && !record.table) {
        r.shown = record.text.trimmed().isEmpty() ? QStringLiteral("(riga %1 vuota)").arg(record.line)
                                                  : record.text.trimmed();
        r.shownIsRecord = true;
    }
    return r;
}

// readingsOf does not apply this: readings with a refused or zero quantity are in its result, and
// the caller has to ask.
bool leftOut(const Reading &r, const Tracciato &layout)
{
    return !r.quantityValid || (r.quantity == 0 && layout.zeroQuantity == ZeroQuantity::Skip);
}

bool separatedFields(const Tracciato &layout)
{
    return layout.barcode.column > 0 || layout.quantity.column > 0;
}

bool separatedRow(const Tracciato &layout, const Record &row)
{
    if (separatedFields(layout))
        return true;
    // A layout without columns of its own may still have a splitter that makes fields, so the row
    // is split on trial. The scratch state keeps this from touching the one of a real run.
    ReadingState scratch;
    std::vector<Record> records;
    layout.splitter.split(row, scratch, records);
    return std::any_of(records.begin(), records.end(), [](const Record &r) { return !r.fields.isEmpty(); });
}

namespace {

// An empty line: no text at all. A line of blanks may be what a cut left of a record.
bool emptyRow(const Record &row)
{
    return row.text.isEmpty() && std::all_of(row.fields.begin(), row.fields.end(),
                                             [](const QString &field) { return field.isEmpty(); });
}

} // namespace

bool mayEndInAField(const Tracciato &layout, const Record &row)
{
    // A line of blanks is read as what a cut left of a record: it may be one.
    if (separatedRow(layout, row))
        return !emptyRow(row);
    ReadingState scratch;
    std::vector<Record> records;
    layout.splitter.split(row, scratch, records);
    if (records.empty())
        return false;
    const Record &last = records.back();
    // The length the source really gave: without the blanks filled in, with what was cut off. A
    // line of 15 characters in a record of 20 gives 15, and if the fields reach to character 18 it
    // may end inside one.
    const qsizetype given =
        last.text.size() - std::min<qsizetype>(last.filled, last.text.size()) + last.beyond.size();
    return given > 0 && given < lastCharacter(layout);
}

std::vector<Reading> readingsOf(const Tracciato &layout, const std::vector<Record> &rows,
                                std::vector<Record> *refused, std::vector<Record> *cut)
{
    std::vector<Reading> readings;
    readings.reserve(rows.size());
    ReadingState state;
    std::vector<Record> records;
    const auto passes = [&layout](const std::vector<Selection> &rules, const Record &record) {
        return std::all_of(rules.begin(), rules.end(),
                           [&](const Selection &s) { return s.apply(record, layout); });
    };
    // Other kinds of record first, then what is no reading of the layout, then a reading that
    // does not reach the end of its fields: only a whole one meets the layout's own pass-over. An
    // empty line carries nothing, and so no field it lacks.
    const auto take = [&](bool empty) {
        for (const Record &record : records) {
            if (!passes(layout.records, record))
                continue;
            if (!passes(layout.selection, record)) {
                // Records with nothing but blanks are dropped without being listed.
                if (refused && !record.text.trimmed().isEmpty())
                    refused->push_back(record);
                continue;
            }
            if (const Damage damage = empty ? Damage::None : damageOf(layout, record);
                damage != Damage::None) {
                // Without a list to put it in, a damaged record is dropped silently.
                if (cut) {
                    cut->push_back(record);
                    cut->back().damage = damage;
                }
                continue;
            }
            // A reading dropped below must leave no trace in the state, or the records after it
            // would be read as if it had counted.
            ReadingState before = state;
            Reading reading = readingOf(layout, record, state);
            // A quantity no order line carries, as the layout's rule reads it, is no reading.
            if (reading.quantityValid && std::abs(reading.quantity) > maxQuantity) {
                state = std::move(before);
                if (cut) {
                    cut->push_back(record);
                    cut->back().damage = Damage::TooLarge;
                }
                continue;
            }
            // Comes after the size check, so a quantity that is too large is listed in cut even
            // where the layout would pass the record over.
            if (!passes(layout.passOver, record)) {
                state = std::move(before);
                continue;
            }
            readings.push_back(std::move(reading));
        }
        // The vector serves all rows; a record left in it could be taken again with the next
        // row's.
        records.clear();
    };
    for (const Record &row : rows) {
        layout.splitter.split(row, state, records);
        take(emptyRow(row));
    }
    // A splitter may hold back a record until it sees what follows; after the last row this lets
    // it hand over the rest. No row stands behind these, so they go through the damage check.
    if (layout.splitter.finish) {
        layout.splitter.finish(state, records);
        take(false);
    }
    return readings;
}

std::vector<Reading> readingsOf(const Tracciato &layout, const QStringList &lines,
                                std::vector<Record> *refused, std::vector<Record> *cut)
{
    std::vector<Record> rows;
    rows.reserve(lines.size());
    // Lines count from 1, as the reading of an empty one shows its number to the user.
    for (qsizetype i = 0; i < lines.size(); ++i)
        rows.push_back({int(i + 1), lines.at(i), {}});
    return readingsOf(layout, rows, refused, cut);
}

ProgressCounter::ProgressCounter(const ProgressRule &rule, int lines, int readings) : m_rule(rule)
{
    const int count = rule.base == ProgressRule::Base::Lines ? lines : readings;
    if (rule.base == ProgressRule::Base::Fixed) {
        m_step = rule.scale;
        return;
    }
    // Rounded to a whole step: a scale of 100 over 8 lines is 12.5 and gives 12, over 300 lines it
    // gives 0 and the position never moves. A count of 0 also gives 0 instead of a division by
    // zero.
    m_step = count > 0 ? int(vb::roundHalfEven(double(rule.scale) / count)) : 0;
}

// The three ways to go past the limit, with step 40 and limit 100 from position 0: ShowZero gives
// 40, 80, 0 and then stays at 0, because the position itself goes on growing; AtStep gives 40, 80,
// 40, 80; the remaining case gives 40, 80, 0, 40.
int ProgressCounter::advance()
{
    m_position += m_step;
    if (m_rule.restart == ProgressRule::Restart::ShowZero)
        return m_position > m_rule.limit ? 0 : m_position;
    if (m_position > m_rule.limit)
        m_position = m_rule.restart == ProgressRule::Restart::AtStep ? m_step : 0;
    return m_position;
}

} // namespace readings
