/*
 * Builds the strategy values a layout is put together from: each factory returns a name with a
 * callable, and a factory's parameters are captured by value, so the result outlives the call. A
 * source row goes through a splitter into records, selections accept or refuse each record, code
 * and quantity rules fill a Reading, and lookup steps refine a Match from the catalogue. Code
 * rules and lookup steps depend on their order, because later ones see what earlier ones wrote.
 * None of these rules uses ReadingState, so nothing passes between records here.
 */
#include "readings/rules.h"

#include "database/catalogue.h"
#include "platform/vb/vb.h"
#include "readings/readings.h"

namespace readings {

namespace split {

Splitter wholeLine()
{
    // The splitters here leave finish empty, as they hold no line back; calling an empty
    // std::function throws, so it has to be tested first.
    return {QStringLiteral("whole line"),
            [](const Record &row, ReadingState &, std::vector<Record> &out) { out.push_back(row); }};
}

Splitter fixedWidth(int width)
{
    return {QStringLiteral("fixed %1").arg(width),
            [width](const Record &row, ReadingState &, std::vector<Record> &out) {
                Record record = filledRecord(row.line, row.text, width);
                // filledRecord is given only the line number and the text, so the row's fields are
                // carried over by hand.
                record.fields = row.fields;
                out.push_back(std::move(record));
            }};
}

Splitter separated(QChar separator, int width)
{
    return {QStringLiteral("separated by %1").arg(separator),
            [separator, width](const Record &row, ReadingState &, std::vector<Record> &out) {
                // The cut comes before the split, so a separator past the width makes no field.
                const QString text = width > 0 ? recordOf(row.text, width) : row.text;
                out.push_back({row.line, text, text.split(separator)});
            }};
}

Splitter plusPieces(int width)
{
    return {QStringLiteral("pieces at +"),
            [width](const Record &row, ReadingState &, std::vector<Record> &out) {
                const QStringList pieces = row.text.split(u'+');
                // Starts at 1 because piece 0 is what precedes the first "+": "AB+123+456" gives
                // records for 123 and 456, and a line without "+" gives none.
                for (qsizetype p = 1; p < pieces.size(); ++p) {
                    if (pieces.at(p).trimmed().isEmpty())
                        continue;
                    out.push_back(filledRecord(row.line, pieces.at(p), width));
                }
            }};
}

Splitter repeatingGroups(int start, int width)
{
    return {QStringLiteral("groups of %1 from %2").arg(width).arg(start),
            [start, width](const Record &row, ReadingState &, std::vector<Record> &out) {
                // start counts from 1 and mid() from 0. With start 11 and width 20, a line of 45
                // characters gives groups at 10 and 30, the second filled up from 15 characters. A
                // width of 0 would never end the loop.
                for (qsizetype at = start - 1; at < row.text.size(); at += width) {
                    Record group = filledRecord(row.line, row.text.mid(at, width), width);
                    if (!group.text.trimmed().isEmpty())
                        out.push_back(std::move(group));
                }
                // A line that ends before its groups begin was cut: its first group is all
                // missing, for the engine to list.
                if (row.text.size() < start - 1 && !row.text.trimmed().isEmpty())
                    out.push_back(filledRecord(row.line, QString(), width));
            }};
}

} // namespace split

namespace select {

Selection leading(const QString &characters)
{
    return {QStringLiteral("begins with %1").arg(characters),
            [characters](const Record &r, const Tracciato &) { return r.text.startsWith(characters); }};
}

Selection fieldValue(Field field, const QString &value, bool keep)
{
    return {QStringLiteral("field %1 %2").arg(keep ? u'=' : u'!').arg(value),
            [field, value, keep](const Record &r, const Tracciato &) {
                // Comparing the match with keep turns the test round when keep is false. Only the
                // field is trimmed, so a value given with outer blanks matches nothing.
                return (fieldOf(r, field).trimmed() == value) == keep;
            }};
}

Selection notBlank()
{
    return {QStringLiteral("not blank"), [](const Record &r, const Tracciato &) {
                // A record made of fields is judged by them alone: the text ";;" is not blank, yet
                // its fields are all empty and the record is refused.
                if (!r.fields.isEmpty()) {
                    for (const QString &f : r.fields)
                        if (!f.trimmed().isEmpty())
                            return true;
                    return false;
                }
                return !r.text.trimmed().isEmpty();
            }};
}

Selection notHeading(const QString &heading)
{
    return {QStringLiteral("not heading %1").arg(heading), [heading](const Record &r, const Tracciato &) {
                return !r.text.startsWith(heading, Qt::CaseInsensitive);
            }};
}

Selection separatorWithin(QChar separator, int columns)
{
    return {QStringLiteral("%1 within %2").arg(separator).arg(columns),
            [separator, columns](const Record &r, const Tracciato &) {
                const qsizetype at = r.text.indexOf(separator);
                // The index counts from 0: with columns 14, a separator in the 14th place (index
                // 13) passes and one in the 15th does not. A missing separator gives -1 and is
                // refused.
                return at >= 0 && at < columns;
            }};
}

Selection numericQuantity()
{
    return {QStringLiteral("numeric quantity"), [](const Record &r, const Tracciato &layout) {
                return vb::isNumeric(fieldOf(r, layout.quantity));
            }};
}

} // namespace select

namespace codes {

namespace {

// A number as 13 digits; otherwise what the other content does.
enum class Otherwise
{
    // Leaves barcode and codeValid untouched, so an article code can still be looked up.
    NoBarcode,
    NotFound,
    AsRead
};

// cut: a longer number keeps only its first 13 digits.
CodeRule number(const QString &name, Otherwise otherwise, bool cut = false)
{
    return {name, [otherwise, cut](Reading &r, const QString &field, const Record &, const Tracciato &) {
                if (const auto padded = zeroPadded(field)) {
                    // With cut, "800123456789012" becomes "8001234567890"; without it, the longer
                    // number stays whole.
                    r.barcode = cut ? padded->left(13) : *padded;
                    r.shown = r.barcode;
                    return;
                }
                switch (otherwise) {
                case Otherwise::NoBarcode:
                    // Shown as read, so the report tells what the terminal sent.
                    r.shown = vb::trim(field);
                    break;
                case Otherwise::NotFound:
                    r.shown = vb::trim(field);
                    // Makes lookedUp() false, which keeps the reading out of the lookup.
                    r.codeValid = false;
                    break;
                case Otherwise::AsRead:
                    r.barcode = field;
                    r.shown = field;
                    // Blanks only would be sought as a "no barcode" row: reported instead.
                    r.codeValid = !field.trimmed().isEmpty();
                    break;
                }
            }};
}

} // namespace

CodeRule cutAtBlank()
{
    return {QStringLiteral("cut at blank"),
            [](Reading &r, const QString &field, const Record &, const Tracciato &) {
                // The qualifier is needed: inside codes the plain name finds this factory, which
                // takes no arguments.
                r.barcode = readings::cutAtBlank(field);
                r.shown = r.barcode;
            }};
}

CodeRule numberOrNone()
{
    return number(QStringLiteral("number or none"), Otherwise::NoBarcode);
}

CodeRule numberOrNotFound()
{
    return number(QStringLiteral("number or not found"), Otherwise::NotFound);
}

CodeRule firstThirteenOrNotFound()
{
    return number(QStringLiteral("number, first 13 digits, or not found"), Otherwise::NotFound, true);
}

CodeRule numberOrAsRead()
{
    return number(QStringLiteral("number or as read"), Otherwise::AsRead);
}

CodeRule asRead()
{
    return {QStringLiteral("as read"),
            [](Reading &r, const QString &field, const Record &, const Tracciato &) {
                r.barcode = field;
                r.shown = field;
            }};
}

CodeRule shortCodes()
{
    return {QStringLiteral("short codes"),
            [](Reading &r, const QString &, const Record &, const Tracciato &) {
                // Works from r.barcode, not from the field, so a rule that sets the barcode must
                // have run before.
                r.articleCode = shortArticleCode(r.barcode);
            }};
}

CodeRule ownArticleField()
{
    return {QStringLiteral("own article field"),
            [](Reading &r, const QString &, const Record &record, const Tracciato &layout) {
                r.articleCode = codeField(fieldOf(record, layout.articleCode));
            }};
}

} // namespace codes

namespace quantities {

QuantityRule leadingNumber()
{
    return {QStringLiteral("leading number"),
            [](const QString &field, ReadingState &) { return wholeQuantity(field); }};
}

QuantityRule numberOnly()
{
    return {QStringLiteral("number only"), [](const QString &field, ReadingState &) -> std::optional<double> {
                // This test tells a field without a number from a real 0, which leadingNumber
                // reads alike.
                if (!vb::isNumeric(field))
                    return std::nullopt;
                return wholeQuantity(field);
            }};
}

QuantityRule decimalPoint()
{
    return {QStringLiteral("decimal point, sign and fraction kept"),
            [](const QString &field, ReadingState &) -> std::optional<double> {
                // Must come before vb::val, whose plain number does not show that reading stopped
                // at a comma.
                if (fractionAfterComma(field))
                    return std::nullopt;
                return vb::val(field);
            }};
}

} // namespace quantities

namespace lookup {

LookupStep barcodeOfCode()
{
    return {QStringLiteral("barcode of code"), [](Match &m, const Reading &, catalogo::Catalogo &catalogue) {
                // A match found by barcode already carries the barcode that was read; the
                // article's first one would replace it.
                if (m.article == 0 || m.foundByBarcode)
                    return;
                // Without a barcode for the article, lineBarcode keeps its 13 blanks and
                // lineBarcodeSet stays false.
                if (const auto ean = catalogue.barcodeDellArticolo(m.article)) {
                    m.lineBarcode = *ean;
                    m.lineBarcodeSet = true;
                }
            }};
}

namespace {

void byBarcode(Match &m, const Reading &r, catalogo::Catalogo &catalogue)
{
    if (r.barcode.isEmpty())
        return;
    // No hit and a hit with article 0 count the same: an article found by an earlier step stays.
    if (const qint32 code = catalogue.articoloDelBarcode(r.barcode, &m.letto).value_or(0); code != 0) {
        m.article = code;
        m.lineBarcode = r.barcode;
        m.lineBarcodeSet = true;
        m.foundByBarcode = true;
    }
}

} // namespace

LookupStep articleOfBarcodeIfNone()
{
    return {QStringLiteral("article of barcode if none"),
            [](Match &m, const Reading &r, catalogo::Catalogo &catalogue) {
                if (m.article == 0)
                    byBarcode(m, r, catalogue);
            }};
}

LookupStep articleOfBarcode()
{
    // Has no test of m.article, so a hit overrides an earlier step's article, and foundByBarcode
    // then makes a later barcodeOfCode do nothing.
    return {QStringLiteral("article of barcode"), &byBarcode};
}

std::vector<QString> codesSought(const std::vector<LookupStep> &ladder, const std::vector<Reading> &readings)
{
    std::vector<QString> codes;
    for (const LookupStep &step : ladder) {
        // A step without seeks names no codes, as with the three steps above.
        if (!step.seeks)
            continue;
        for (const Reading &r : readings) {
            if (!r.lookedUp())
                continue;
            // Codes come out step by step, in reading order within each; a code sought by two
            // readings appears twice.
            if (QString code = step.seeks(r); !code.isEmpty())
                codes.push_back(std::move(code));
        }
    }
    return codes;
}

} // namespace lookup

} // namespace readings
