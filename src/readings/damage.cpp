#include "readings/damage.h"

#include "platform/vb/vb.h"
#include "readings/readings.h"

#include <algorithm>
#include <array>

namespace readings {

QString damageReason(Damage damage)
{
    switch (damage) {
    case Damage::Joined:
        return QStringLiteral("due letture unite senza a capo");
    case Damage::NotANumber:
        return QStringLiteral("la quantità ha un carattere che non è una cifra fra le sue cifre");
    case Damage::Unfilled:
        return QStringLiteral("la quantità, scritta con gli zeri davanti, non ha una cifra in ogni posto del "
                              "suo campo");
    case Damage::TooManyDigits:
        return QStringLiteral("la quantità ha più cifre di quante il terminalino ne scriva: forse due "
                              "letture unite");
    case Damage::NoNumber:
        return QStringLiteral("la quantità non è un numero: il suo campo non ha nessuna cifra");
    case Damage::Beside:
        return QStringLiteral("la quantità ha prima o dopo il suo numero un carattere che non è né una cifra "
                              "né uno spazio");
    case Damage::TooLarge:
        return QStringLiteral("la quantità è più di 99.999, la più grande che una riga d'ordine possa "
                              "portare");
    case Damage::CodeByte:
        return QStringLiteral("il codice ha un carattere che non è una cifra fra le sue cifre");
    case Damage::Tail:
        return QStringLiteral("la parte fissa in fondo alla registrazione non è quella che il terminalino "
                              "scrive: un campo ha perso o preso un carattere");
    case Damage::Signed:
        return QStringLiteral("la quantità ha un segno, ma questo terminalino non scrive quantità sotto lo "
                              "zero");
    case Damage::None:
    case Damage::Cut:
        break;
    }
    return QStringLiteral("lettura incompleta");
}

namespace {

// The fields a layout reads.
std::array<Field, 3> readFields(const Tracciato &layout)
{
    return {layout.barcode, layout.quantity, layout.articleCode};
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
// layout's quantity rule reads or refuses by the one fraction check; in a number that fills its
// field, one followed by zeros alone is a fraction only where its terminal writes that separator
// (`decimals`). Where the layout passes
// blanks over in its numbers (blanksPassed), a blank anywhere is no part of the field. Anything
// else is listed, wherever it stands, and so is a field that holds something but no digit; a field
// of blanks is the terminal's blank quantity. Where the terminal writes a sign before the number
// (signedNumber), the sign is read as the place it takes: a zero in the first place of a
// zero-filled number ("-0012"), a blank before one written shorter (" -12", "- 12").
Damage brokenQuantity(const QString &field, bool blanksPassed, const QString &decimals, bool signedNumber)
{
    QString text = field;
    if (blanksPassed)
        text.remove(u' ');
    // A sign with no digit after it is no number: listed as a field without one.
    if (signedNumber && std::any_of(text.begin(), text.end(), digit)) {
        qsizetype at = 0;
        while (at < text.size() && text.at(at) == u' ')
            ++at;
        if (at < text.size() && (text.at(at) == u'-' || text.at(at) == u'+'))
            text[at] = at == 0 && at + 1 < text.size() && text.at(at + 1) == u'0' ? u'0' : u' ';
    }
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
    // In a number that fills its field, only zeros after a separator its terminal never writes
    // there leave a whole number of another size ("0001.0" for 000100, "1.000" for 10000): no
    // fraction, a byte. Written shorter (" 2.0 "), they are the number's decimals.
    const bool fills = number.size() == field.size();
    const auto zerosAfter = [&number, last](qsizetype at) {
        return std::all_of(number.begin() + at + 1, number.begin() + last + 1,
                           [](QChar c) { return c == u'0'; });
    };
    bool fraction = false;
    for (qsizetype i = 0; i < number.size(); ++i) {
        const QChar c = number.at(i);
        if (digit(c))
            continue;
        // Where the terminal writes decimals with one separator, the other is none of its.
        if (separator(c) && !fraction && i + 1 < number.size() && digit(number.at(i + 1)) &&
            (decimals.isEmpty() || decimals.contains(c)) &&
            (decimals.contains(c) || !fills || !zerosAfter(i))) {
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

// What a terminal may write between a record and the next where its lines have no width of their
// own: blanks, tabs, no-break spaces.
bool padding(QChar c)
{
    return c.isSpace();
}

// Whether a record of a code written shorter without its quantity is a reading its layout makes a
// line of (as a line of a seven-digit code alone reads quantity 1): a form of its terminal's. One
// its layout passes over (a quantity 0 that gives no line) is nothing a joined line would lose,
// and may be what a terminal leaves after its fields.
bool codeAloneRead(const Tracciato &layout, const Record &record)
{
    const auto takes = [&](const std::vector<Selection> &rules) {
        return std::all_of(rules.begin(), rules.end(),
                           [&](const Selection &s) { return s.apply(record, layout); });
    };
    if (!takes(layout.selection) || !takes(layout.passOver))
        return false;
    ReadingState state;
    const Reading reading = readingOf(layout, record, state);
    return reading.lookedUp() && !leftOut(reading, layout);
}

// Whether text, read as a record of the layout, begins a second reading: a code of a reading and,
// where the layout reads one, a quantity at its place. A code written whole may have a blank
// quantity, or the text end before it; a code written shorter needs its quantity's digits beside
// it, which no text a terminal leaves after its fields has, or without them (alone) a layout that
// makes a line of such a record. The text is a view of the line: read in place, never copied, at
// each place tried.
bool secondReading(const Tracciato &layout, QStringView text, bool shorter, bool alone = false)
{
    const Record record{0, QString::fromRawData(text.data(), text.size()), {}};
    for (const Selection &s : layout.records)
        if (!s.apply(record, layout))
            return false;
    const Field &code = layout.barcode;
    if (!readingCode(fieldOf(record.text, code), code.width, shorter))
        return false;
    const Field &quantity = layout.quantity;
    if (quantity.ending == Ending::Unread || quantity.start == 0 || quantity.width == 0)
        return true;
    const QString q = fieldOf(record.text, quantity);
    if (isDigitsField(q))
        return true;
    if (!q.trimmed().isEmpty())
        return false;
    return !shorter || (alone && codeAloneRead(layout, record));
}

// Whether the characters past a fixed record's fields hold a second reading of its layout: two
// records joined, their line end lost. A code written whole is one wherever it stands; a code
// written shorter only where a record of the layout begins after this one (right after its
// fields, after what its terminal writes after them, or at the record's width): elsewhere, fewer
// digits are what a terminal leaves after its fields, which its layout does not read. A code
// written shorter alone only where the record is the whole line: past the fields of a record of a
// fixed width lie its unread columns, and past that width what its lines never hold, both read as
// nothing. Each place costs the same whatever the line's length: the check is linear in the line.
bool joinedRecords(const Tracciato &layout, const QString &line, const Record &record)
{
    const qsizetype width = record.text.size();
    const int last = lastCharacter(layout);
    const Field &code = layout.barcode;
    if (last == 0 || code.start == 0 || code.width <= 0)
        return false;
    const QStringView view(line);
    for (qsizetype at = last; at + code.start + code.width - 1 <= line.size(); ++at) {
        // A place whose code field is not all digits, or all zeros, begins no reading: told at once,
        // without a record made of the rest of the line.
        const QStringView field = view.mid(at + code.start - 1, code.width);
        if (!std::all_of(field.begin(), field.end(), digit) ||
            std::all_of(field.begin(), field.end(), [](QChar c) { return c == u'0'; }))
            continue;
        if (secondReading(layout, view.mid(at), false))
            return true;
    }
    const qsizetype afterTrailer = layout.trailerAt > 0 ? layout.trailerAt - 1 + layout.trailer.size() : 0;
    // Past what a record may carry after its fields, where the next record's code stands.
    qsizetype afterPadding = last;
    while (layout.blanksAfterRecord && afterPadding < line.size() && padding(line.at(afterPadding)))
        ++afterPadding;
    afterPadding -= code.start - 1;
    for (const qsizetype at : {qsizetype(last), afterTrailer, width, afterPadding})
        if (at >= last && at + code.start <= line.size() &&
            secondReading(layout, view.mid(at), true, record.width == 0))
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

} // namespace

int lastCharacter(const Tracciato &layout)
{
    int last = 0;
    for (const Field &f : readFields(layout))
        if (f.start > 0 && f.width != 0 && f.ending != Ending::Unread)
            last = std::max(last, f.width > 0 ? f.start + f.width - 1 : f.start);
    return last;
}

namespace {

// A record made of fields (separated text, a table row): a field it lacks or holds shorter than
// its terminal writes it, a quantity that no terminal writes so, two records' columns run together.
Damage separatedDamage(const Tracciato &layout, const Record &record)
{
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
    const Field &quantity = layout.quantity;
    if (quantity.column > 0 && quantity.ending != Ending::Unread && record.fields.size() >= quantity.column) {
        const QString q = record.fields.at(quantity.column - 1);
        if (const Damage d = brokenNumber(q, false); d != Damage::None)
            return d;
        // A column the terminal writes that wide is read as a quantity at fixed places.
        if (quantity.width > 0 && quantity.start == 0)
            if (const Damage d = brokenQuantity(q.leftJustified(quantity.width), false, layout.decimal,
                                                layout.signedQuantity);
                d != Damage::None)
                return d;
        if (wholeDigits(q) > (layout.quantityDigits > 0 ? layout.quantityDigits : maxQuantityDigits))
            return Damage::TooManyDigits;
        // A number with a sign before it, where its terminal books no quantity below 0.
        if (const QString t = q.trimmed(); !layout.signedQuantity &&
                                           (t.startsWith(u'-') || t.startsWith(u'+')) &&
                                           std::any_of(t.begin(), t.end(), digit))
            return Damage::Signed;
    }
    return joinedColumns(layout, record.fields) ? Damage::Joined : Damage::None;
}

// What the source gave of a record at fixed places: its text without the blanks the splitter
// added, with what it cut past the record's width.
QString givenText(const Record &record)
{
    return record.text.chopped(std::min<qsizetype>(record.filled, record.text.size())) + record.beyond;
}

// A field at fixed places that the given text ends before or inside where its terminal writes it
// whole, and a code written shorter of zeros alone: what a cut left.
Damage fieldsCut(const Tracciato &layout, const QString &given)
{
    for (const Field &f : readFields(layout)) {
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
    return Damage::None;
}

// The numbers at fixed places, each read in its whole field (blanks where the line ended): the
// quantity in its terminal's forms, the article code a number without a stray byte.
Damage numbersBroken(const Tracciato &layout, const QString &given)
{
    for (const Field *field : {&layout.quantity, &layout.articleCode}) {
        const Field &f = *field;
        if (f.start == 0 || f.width == 0 || f.ending == Ending::Unread)
            continue;
        const QString text = f.width > 0 ? fieldOf(given, f).leftJustified(f.width) : fieldOf(given, f);
        if (field == &layout.quantity) {
            if (const Damage d =
                    brokenQuantity(text, layout.blanksInNumbers, layout.decimal, layout.signedQuantity);
                d != Damage::None)
                return d;
            continue;
        }
        if (brokenNumber(text, true, layout.blanksInNumbers) != Damage::None)
            return Damage::CodeByte;
    }
    return Damage::None;
}

// What the terminal writes after its fields, lost or shifted by a character. A shorter line filled
// with blanks has none.
Damage trailerDamage(const Tracciato &layout, const QString &given)
{
    const QString trailer = given.mid(layout.trailerAt - 1, layout.trailer.size());
    if (layout.trailerAt == 0 || trailer.isEmpty() || onlyBlanks(trailer) || trailer == layout.trailer)
        return Damage::None;
    return trailer.size() < layout.trailer.size() ? Damage::Cut : Damage::Tail;
}

} // namespace

Damage damageOf(const Tracciato &layout, const Record &record)
{
    // What the splitter found of the line (a second reading in the text its fields leave).
    if (record.damage != Damage::None)
        return record.damage;
    if (!record.fields.isEmpty())
        return separatedDamage(layout, record);
    const QString given = givenText(record);
    for (const auto step : {fieldsCut, numbersBroken, trailerDamage})
        if (const Damage d = step(layout, given); d != Damage::None)
            return d;
    if (layout.recordPerLine && joinedRecords(layout, given, record))
        return Damage::Joined;
    return Damage::None;
}

} // namespace readings
