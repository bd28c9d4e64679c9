#include "readings/readings.h"

#include "platform/vb/vb.h"

#include <algorithm>
#include <array>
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

bool isZeroCode(const QString &text)
{
    return isDigitsField(text) && vb::trim(text).count(u'0') == vb::trim(text).size();
}

QString cutAtBlank(const QString &text)
{
    const qsizetype blank = text.indexOf(u' ');
    if (blank <= 0)
        return text;
    const QString digits = text.left(blank);
    return QString(text.size() - digits.size(), u'0') + digits;
}

std::optional<QString> zeroPadded(const QString &text)
{
    if (!isDigitsField(text))
        return std::nullopt;
    QString digits = vb::trim(text);
    qsizetype zeros = 0;
    while (zeros < digits.size() - 1 && digits.at(zeros) == u'0')
        ++zeros;
    digits.remove(0, zeros);
    return digits.rightJustified(13, u'0');
}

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

bool hasFraction(const QString &text)
{
    const double withComma = vb::valComma(text);
    return fractionWithPoint(text) || withComma != std::trunc(withComma);
}

bool fractionAfterComma(const QString &text)
{
    return vb::val(text) != vb::valComma(text);
}

bool fractionWithPoint(const QString &text)
{
    const double value = vb::val(text);
    return value != std::trunc(value);
}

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
    Record record{line, recordOf(text, length), {}};
    record.filled = int(std::max<qsizetype>(0, length - text.size()));
    record.beyond = text.mid(length);
    return record;
}

QString fieldOf(const QString &record, Field field)
{
    if (field.width == 0)
        return {};
    return vb::mid(record, field.start, field.width < 0 ? -1 : field.width);
}

QString fieldOf(const Record &record, Field field)
{
    // A field of both kinds (a layout of two forms) is at its places in a record of text.
    if (field.column > 0 && (!record.fields.isEmpty() || field.start == 0))
        return field.column <= record.fields.size() ? record.fields.at(field.column - 1) : QString();
    return fieldOf(record.text, field);
}

Reading readingOf(const Tracciato &layout, const Record &record, ReadingState &state)
{
    Reading r;
    r.line = record.line;
    r.raw = record.text;
    r.quantityText = fieldOf(record, layout.quantity);
    const std::optional<double> q = layout.quantityRule ? layout.quantityRule.apply(r.quantityText, state)
                                                        : wholeQuantity(r.quantityText);
    r.quantityValid = q.has_value();
    r.quantity = q.value_or(0);
    const QString code = fieldOf(record, layout.barcode);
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

bool separatedFields(const Tracciato &layout)
{
    return layout.barcode.column > 0 || layout.quantity.column > 0;
}

bool separatedRow(const Tracciato &layout, const Record &row)
{
    if (separatedFields(layout))
        return true;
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

// The fields a layout reads.
std::array<Field, 3> readFields(const Tracciato &layout)
{
    return {layout.barcode, layout.quantity, layout.articleCode};
}

// The last character of a record at fixed places that the layout's fields read (unread ones
// aside).
int lastCharacter(const Tracciato &layout)
{
    int last = 0;
    for (const Field &f : readFields(layout))
        if (f.start > 0 && f.width != 0 && f.ending != Ending::Unread)
            last = std::max(last, f.width > 0 ? f.start + f.width - 1 : f.start);
    return last;
}

bool digit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Whether the text holds nothing but blanks (a no-break space is no blank a terminal writes).
bool onlyBlanks(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' '; });
}

// A number field that holds what no terminal writes, as a separated column or an article code
// reads it: a character other than a digit among its digits (one decimal separator aside: the
// fraction of a number, which the layout's rule reads or refuses), or a zero-filled number (a
// zero and a digit after it) with anything else beside its digits. At fixed places (fixedPlaces)
// a zero-filled number fills its field with digits from its first place to its last, and no
// number is signed; a separated one has blanks around it at most. Text after a number that is not
// zero-filled ends it, blanks before it are its form. Where the layout passes blanks over in its
// numbers (blanksPassed), blanks before and after the digits are its form, and among the digits of
// a number that is not zero-filled.
Damage brokenNumber(const QString &field, bool fixedPlaces, bool blanksPassed = false)
{
    qsizetype first = 0;
    while (first < field.size() && !digit(field.at(first)))
        ++first;
    if (first == field.size())
        return Damage::None;
    qsizetype last = field.size() - 1;
    while (!digit(field.at(last)))
        --last;
    const bool zeroFilled = field.at(first) == u'0' && first < last && digit(field.at(first + 1));
    // Where a number is not zero-filled, a character other than a blank or a sign after a digit
    // ends it (the numeric value stops there).
    const auto breaks = [zeroFilled](QChar c) { return zeroFilled || c.isSpace() || c == u'+' || c == u'-'; };
    int separators = 0;
    for (qsizetype i = first; i < last; ++i) {
        if (digit(field.at(i)))
            continue;
        if ((field.at(i) == u'.' || field.at(i) == u',') && ++separators == 1)
            continue;
        if (blanksPassed && !zeroFilled && field.at(i) == u' ')
            continue;
        if (!breaks(field.at(i)))
            break;
        return Damage::NotANumber;
    }
    // At fixed places nothing but blanks comes before a number: no terminal signs one or writes a
    // letter there.
    const QStringView before = QStringView(field).left(first);
    const Damage unfilled = zeroFilled ? Damage::Unfilled : Damage::NotANumber;
    if (fixedPlaces && !onlyBlanks(before))
        return unfilled;
    if (!zeroFilled)
        return Damage::None;
    if (fixedPlaces && !blanksPassed)
        return first > 0 || last < field.size() - 1 ? unfilled : Damage::None;
    return !onlyBlanks(before) || !onlyBlanks(QStringView(field).mid(last + 1)) ? unfilled : Damage::None;
}

bool separator(QChar c)
{
    return c == u'.' || c == u',';
}

// A quantity at fixed places that holds what no terminal writes, read in its whole field (blanks
// where the line ended). A terminal writes blanks, a number, blanks: a zero-filled number (its
// first digit a 0 with more than blanks after it, not the units of a fraction as in "0.5") fills
// its whole field with digits, another may stand anywhere in it (written shorter, or to the
// right). One decimal separator with a digit after it is the fraction of a number, which the
// layout's quantity rule reads or refuses by the one fraction check. Where the layout passes
// blanks over in its numbers (blanksPassed), a blank anywhere is no part of the field. Anything
// else is listed, wherever it stands, and so is a field that holds something but no digit; a field
// of blanks is the terminal's blank quantity.
Damage brokenQuantity(const QString &field, bool blanksPassed)
{
    QString text = field;
    if (blanksPassed)
        text.remove(u' ');
    const QString number = vb::trim(text);
    if (number.isEmpty())
        return Damage::None;
    const auto firstDigit = std::find_if(number.begin(), number.end(), digit);
    if (firstDigit == number.end())
        return Damage::NoNumber;
    const qsizetype first = firstDigit - number.begin();
    const qsizetype last =
        number.size() - 1 - (std::find_if(number.rbegin(), number.rend(), digit) - number.rbegin());
    const bool zeroFilled =
        number.at(first) == u'0' && first + 1 < number.size() && !separator(number.at(first + 1));
    bool fraction = false;
    for (qsizetype i = 0; i < number.size(); ++i) {
        const QChar c = number.at(i);
        if (digit(c))
            continue;
        if (separator(c) && !fraction && i + 1 < number.size() && digit(number.at(i + 1))) {
            fraction = true;
            continue;
        }
        if (i > first && i < last)
            return Damage::NotANumber;
        return zeroFilled ? Damage::Unfilled : Damage::Beside;
    }
    // A zero-filled number fills its field; where blanks are passed over it need not, but one of
    // zeros alone that does not is what a cut left of it.
    const bool zerosAlone = number.count(u'0') == number.size();
    const bool filled = number.size() == field.size() || (blanksPassed && !zerosAlone);
    return zeroFilled && !filled ? Damage::Unfilled : Damage::None;
}

// The digits of a quantity's whole part, leading zeros aside.
qsizetype wholeDigits(const QString &field)
{
    const QString text = field.trimmed();
    qsizetype at = 0;
    while (at < text.size() && (text.at(at) == u'+' || text.at(at) == u'-'))
        ++at;
    while (at < text.size() && text.at(at) == u'0')
        ++at;
    qsizetype digits = 0;
    while (at + digits < text.size() && digit(text.at(at + digits)))
        ++digits;
    return digits;
}

// What a field given as text (what the terminal wrote of it, ending where its record ends) lacks:
// a field the terminal always writes whole that ends early. One it may end early reads blanks for
// the rest, the same whether the line was trimmed or padded.
Damage fieldGiven(Ending ending, const QString &given, int width)
{
    return ending == Ending::Whole && given.size() < width ? Damage::Cut : Damage::None;
}

// Whether a code field written shorter than its width holds nothing but zeros: no terminal writes
// such a code (a code of zeros fills its field), it is what a cut left of one.
bool zerosCut(const QString &field, int width)
{
    qsizetype end = field.size();
    while (end > 0 && field.at(end - 1) == u' ')
        --end;
    return end > 0 && end < width &&
           std::all_of(field.begin(), field.begin() + end, [](QChar c) { return c == u'0'; });
}

// How a field may end: where the layout reads a shorter line as filled with blanks, every field at
// fixed places may end early.
Ending endingOf(const Tracciato &layout, const Field &f)
{
    if (f.ending == Ending::Whole && f.start > 0 && layout.shorterLine == ShorterLine::Blanks)
        return Ending::Short;
    return f.ending;
}

// Whether a code field holds a code of a reading: digits from its first place, not all zeros,
// then blanks to its end or to where the text ends. Written whole, a digit is in every place;
// shorter, it is a form the layouts read as a reading of its own (an EAN-8, a short article code).
bool readingCode(QStringView field, int width, bool shorter)
{
    qsizetype digits = 0;
    while (digits < field.size() && digit(field.at(digits)))
        ++digits;
    if (digits == 0 || !onlyBlanks(field.mid(digits)) ||
        std::all_of(field.begin(), field.begin() + digits, [](QChar c) { return c == u'0'; }))
        return false;
    return shorter || digits == width;
}

// Whether text, read as a record of the layout, begins a second reading: a code of a reading and,
// where the layout reads one, a quantity at its place. A code written whole may have a blank
// quantity, or the text end before it; a code written shorter needs its quantity's digits beside
// it, which no text a terminal leaves after its fields has.
bool secondReading(const Tracciato &layout, const QString &text, bool shorter)
{
    Record record{0, text, {}};
    for (const Selection &s : layout.records)
        if (!s.apply(record, layout))
            return false;
    if (!readingCode(fieldOf(text, layout.barcode), layout.barcode.width, shorter))
        return false;
    const Field &quantity = layout.quantity;
    if (quantity.ending == Ending::Unread || quantity.start == 0 || quantity.width == 0)
        return true;
    const QString q = fieldOf(text, quantity);
    return (!shorter && q.trimmed().isEmpty()) || isDigitsField(q);
}

// Whether the characters past a fixed record's fields hold a second reading of its layout: two
// records joined, their line end lost. A code written whole is one wherever it stands; a code
// written shorter only where a record of the layout begins after this one (right after its
// fields, after what its terminal writes after them, or at the record's width): elsewhere, fewer
// digits are what a terminal leaves after its fields, which its layout does not read.
bool joinedRecords(const Tracciato &layout, const QString &line, qsizetype width)
{
    const int last = lastCharacter(layout);
    const Field &code = layout.barcode;
    if (last == 0 || code.start == 0 || code.width <= 0)
        return false;
    for (qsizetype at = last; at + code.start + code.width - 1 <= line.size(); ++at) {
        // A place whose code field is not all digits, or all zeros, begins no reading: told at once,
        // without a record made of the rest of the line.
        const QStringView field = QStringView(line).mid(at + code.start - 1, code.width);
        if (!std::all_of(field.begin(), field.end(), digit) ||
            std::all_of(field.begin(), field.end(), [](QChar c) { return c == u'0'; }))
            continue;
        if (secondReading(layout, line.mid(at), false))
            return true;
    }
    const qsizetype afterTrailer = layout.trailerAt > 0 ? layout.trailerAt - 1 + layout.trailer.size() : 0;
    for (const qsizetype at : {qsizetype(last), afterTrailer, width})
        if (at >= last && at + code.start <= line.size() && secondReading(layout, line.mid(at), true))
            return true;
    return false;
}

// Whether a separated record holds a second one after its last column: the columns of two
// records joined, the first's last and the second's first run together, the second's code and
// quantity (past its first column) at their places after them.
bool joinedColumns(const Tracciato &layout, const QStringList &fields)
{
    const Field &code = layout.barcode;
    const Field &quantity = layout.quantity;
    const int last = std::max({code.column, quantity.column, layout.articleCode.column});
    if (code.column < 2 || quantity.column < 2 || fields.size() < 2 * last - 1)
        return false;
    const auto second = [&](const Field &f) { return fields.at(last - 1 + f.column - 1); };
    return isDigitsField(second(code)) && !isZeroCode(second(code)) && isDigitsField(second(quantity));
}

// Why a record its layout takes is no reading, before any rule of the layout reads it: the
// record check every layout passes through. A record may end before or inside a field where its
// layout says its terminal does (Ending::Short), and is read there as the layout reads blanks,
// trimmed or padded alike; it is listed when it ends early anywhere else, when a code written
// shorter is nothing but zeros, when a quantity at fixed places holds in its whole field what its
// terminal does not write there (a zero-filled number that does not fill it with digits, a byte no
// terminal's description gives a meaning, something that is no number), when a number holds a
// character that is no digit among its digits, when a separated quantity has more digits than its
// terminal writes, and when the characters past its fields hold a second reading.
Damage damageOf(const Tracciato &layout, const Record &record)
{
    if (record.table)
        return Damage::None;
    // What the splitter found of the line (a second reading in the text its fields leave).
    if (record.damage != Damage::None)
        return record.damage;
    const Field &quantity = layout.quantity;
    if (!record.fields.isEmpty()) {
        for (const Field &f : readFields(layout)) {
            if (f.column == 0)
                continue;
            if (record.fields.size() < f.column) {
                if (f.ending == Ending::Whole)
                    return Damage::Cut;
                continue;
            }
            // A column the terminal writes that wide (a field of two forms has its width in the
            // other one).
            if (f.width > 0 && f.start == 0)
                if (const Damage d = fieldGiven(f.ending, record.fields.at(f.column - 1), f.width);
                    d != Damage::None)
                    return d;
        }
        if (quantity.column > 0 && quantity.ending != Ending::Unread &&
            record.fields.size() >= quantity.column) {
            const QString q = record.fields.at(quantity.column - 1);
            if (const Damage d = brokenNumber(q, false); d != Damage::None)
                return d;
            // A column the terminal writes that wide is read as a quantity at fixed places.
            if (quantity.width > 0 && quantity.start == 0)
                if (const Damage d = brokenQuantity(q.leftJustified(quantity.width), false);
                    d != Damage::None)
                    return d;
            if (wholeDigits(q) > (layout.quantityDigits > 0 ? layout.quantityDigits : maxQuantityDigits))
                return Damage::TooManyDigits;
        }
        return joinedColumns(layout, record.fields) ? Damage::Joined : Damage::None;
    }
    const QString given =
        record.text.chopped(std::min<qsizetype>(record.filled, record.text.size())) + record.beyond;
    const std::array<Field, 3> fields = readFields(layout);
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field &f = fields[i];
        if (f.start == 0 || f.width == 0)
            continue;
        const Ending ending = endingOf(layout, f);
        const int end = f.width > 0 ? f.start + f.width - 1 : f.start;
        if (given.size() >= end)
            continue;
        if (given.size() < f.start) {
            if (ending == Ending::Whole)
                return Damage::Cut;
            continue;
        }
        if (const Damage d = fieldGiven(ending, given.mid(f.start - 1), end - f.start + 1); d != Damage::None)
            return d;
    }
    if (const Field &code = layout.barcode; code.start > 0 && code.width > 0 &&
                                            endingOf(layout, code) == Ending::Short &&
                                            zerosCut(fieldOf(given, code), code.width))
        return Damage::Cut;
    // The numbers at fixed places, each read in its whole field (blanks where the line ended).
    for (const Field *field : {&quantity, &layout.articleCode}) {
        const Field &f = *field;
        if (f.start == 0 || f.width == 0 || f.ending == Ending::Unread)
            continue;
        const QString text = f.width > 0 ? fieldOf(given, f).leftJustified(f.width) : fieldOf(given, f);
        if (field == &quantity) {
            if (const Damage d = brokenQuantity(text, layout.blanksInNumbers); d != Damage::None)
                return d;
            continue;
        }
        // The article code keeps the wording of a number with a stray byte.
        if (brokenNumber(text, true, layout.blanksInNumbers) != Damage::None)
            return Damage::NotANumber;
    }
    // What the terminal writes after its fields, lost or shifted by a character.
    // A shorter line filled with blanks has none.
    if (const QString trailer = given.mid(layout.trailerAt - 1, layout.trailer.size());
        layout.trailerAt > 0 && !trailer.isEmpty() && !onlyBlanks(trailer) && trailer != layout.trailer)
        return trailer.size() < layout.trailer.size() ? Damage::Cut : Damage::NotANumber;
    if (layout.recordPerLine && joinedRecords(layout, given, record.text.size()))
        return Damage::Joined;
    return Damage::None;
}

} // namespace

bool mayEndInAField(const Tracciato &layout, const Record &row)
{
    if (separatedRow(layout, row))
        return !row.text.trimmed().isEmpty();
    ReadingState scratch;
    std::vector<Record> records;
    layout.splitter.split(row, scratch, records);
    if (records.empty())
        return false;
    const Record &last = records.back();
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
                if (refused && !record.text.trimmed().isEmpty())
                    refused->push_back(record);
                continue;
            }
            if (const Damage damage = empty ? Damage::None : damageOf(layout, record);
                damage != Damage::None) {
                if (cut) {
                    cut->push_back(record);
                    cut->back().damage = damage;
                }
                continue;
            }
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
            if (!passes(layout.passOver, record)) {
                state = std::move(before);
                continue;
            }
            readings.push_back(std::move(reading));
        }
        records.clear();
    };
    for (const Record &row : rows) {
        layout.splitter.split(row, state, records);
        take(emptyRow(row));
    }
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
    m_step = count > 0 ? int(vb::roundHalfEven(double(rule.scale) / count)) : 0;
}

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
