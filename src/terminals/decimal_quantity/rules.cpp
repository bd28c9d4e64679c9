#include "terminals/decimal_quantity/rules.h"

#include "platform/vb/vb.h"
#include "readings/readings.h"

#include <cmath>
#include <tuple>

namespace terminals::decimal_quantity {

using namespace readings;

std::optional<double> italianNumber(const QString &text)
{
    // A sign, digits with dots between them (thousands), a comma and the decimals; some digit.
    const QString t = text.trimmed();
    const auto digit = [&t](qsizetype i) { return i < t.size() && t[i] >= u'0' && t[i] <= u'9'; };
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    bool digits = false;
    if (digit(i)) {
        for (; digit(i) || (i < t.size() && t[i] == u'.'); ++i)
            digits = digits || digit(i);
    }
    if (i < t.size() && t[i] == u',')
        for (++i; digit(i); ++i)
            digits = true;
    if (i != t.size() || !digits)
        return std::nullopt;
    QString plain = t;
    plain.remove(u'.');
    plain.replace(u',', u'.');
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return vb::toSingle(value);
}

QuantityRule wholePartZeroIsOne()
{
    return {QStringLiteral("decimal point, whole part 0 is 1"),
            [](const QString &field, ReadingState &) -> std::optional<double> {
                // A fraction written with a comma, which the point reading would cut: refused.
                if (fractionAfterComma(field))
                    return std::nullopt;
                const double value = vb::val(field);
                return std::optional<double>(std::trunc(value) == 0 ? 1.0 : vb::toSingle(value));
            }};
}

CodeRule fieldsAtLeast(int count)
{
    return {QStringLiteral("at least %1 fields").arg(count),
            [count](Reading &r, const QString &, const Record &record, const Tracciato &) {
                if (record.fields.size() < count)
                    r.codeValid = false;
            }};
}

namespace {

bool barAt(const QString &line, int position)
{
    return line.size() >= position && line.at(position - 1) == u'|';
}

const QString carriedKey = QStringLiteral("dl764 quantity");

bool anyQuantityBar(const QString &line)
{
    return barAt(line, 31) || barAt(line, 32) || barAt(line, 33) || barAt(line, 51);
}

// The code of a line: 8 characters at 16 when a "|" follows them, 13 at 19 after a "|" at 18,
// otherwise 13 at 16.
QString dl764CodeText(const QString &line)
{
    if (barAt(line, 18))
        return vb::mid(line, 19, 13);
    return barAt(line, 24) ? vb::mid(line, 16, 8) : vb::mid(line, 16, 13);
}

// What no line of the terminal's is: one that ends inside its quantity (characters at 30 to 33, no
// "|" after them: a quantity cut with its bar would read the line before's), or one that holds a
// second line past its own quantity (a code of its forms, an EAN-8 too, and its bar in place):
// two joined.
Damage dl764Damage(const QString &line)
{
    const QString quantity = vb::mid(line, 30, 4);
    if (!anyQuantityBar(line) && !barAt(line, 18) && line.size() < 34 && isDigitsField(quantity) &&
        !quantity.startsWith(u' '))
        return Damage::Cut;
    for (qsizetype at = 30; at + 31 <= line.size(); ++at) {
        const QString rest = line.mid(at);
        const QString code = dl764CodeText(rest);
        if (isDigitsField(code) && !isZeroCode(code) &&
            (barAt(rest, 31) || barAt(rest, 32) || barAt(rest, 33)))
            return Damage::Joined;
    }
    return Damage::None;
}

} // namespace

Splitter dl764Fields()
{
    return {QStringLiteral("Datalogic 764 fields"),
            [](const Record &row, ReadingState &state, std::vector<Record> &out) {
                const QString &line = row.text;
                const QString code = dl764CodeText(line);
                // Each test that holds replaces what an earlier one took.
                QString &quantity = state.values[carriedKey];
                bool own = false;
                for (const auto &[bar, start, width] : {std::tuple{31, 30, 1}, std::tuple{32, 30, 2},
                                                        std::tuple{33, 30, 3}, std::tuple{51, 52, 5}})
                    if (barAt(line, bar)) {
                        quantity = vb::mid(line, start, width);
                        own = true;
                    }
                Record record{row.line, line, {code, quantity}};
                record.damage = dl764Damage(line);
                record.carriedQuantity = !own;
                out.push_back(std::move(record));
            },
            {}};
}

CodeRule dl764Code()
{
    return {QStringLiteral("Datalogic 764 code"),
            [](Reading &r, const QString &field, const Record &, const Tracciato &) {
                int n = 0;
                while (n < 13 && n < field.size() && field.at(n) != u' ')
                    ++n;
                if (n == 13)
                    n = 0; // 13 characters without a blank: as read
                r.barcode = n == 0 ? field : QString(13 - n, u'0') + field.left(n);
                r.shown = r.barcode;
                if (r.barcode.trimmed().isEmpty()) {
                    r.codeValid = false;
                    return;
                }
                qsizetype first = 0;
                while (first < r.barcode.size() &&
                       !(r.barcode.at(first) >= u'1' && r.barcode.at(first) <= u'9'))
                    ++first;
                const QString shortCode = r.barcode.mid(first, 13 - first);
                QString digits;
                if (shortCode.size() < 8)
                    digits = shortCode;
                else if (shortCode.size() == 8 && shortCode.startsWith(u'2'))
                    digits = shortCode.mid(1, 6);
                else
                    return; // sought as a barcode
                const double value = vb::val(digits);
                if (value != std::trunc(value)) {
                    // "12.5": no article has that code; reported, never sought.
                    r.codeValid = false;
                    return;
                }
                r.articleCode = vb::cLng(value);
            }};
}

QuantityRule dl764Quantity()
{
    return {QStringLiteral("Italian number, 0 is 1"), [](const QString &field, ReadingState &) {
                if (field.isEmpty() || vb::val(field) == 0)
                    return std::optional<double>(1.0);
                return italianNumber(field);
            }};
}

Splitter novilReadings()
{
    // Each piece is a record of the line it begins on as soon as the "+" after it is read; the
    // last one when the file ends. A blank piece is none; a short one is a record all the same, for
    // the engine to list when it ends inside a field.
    const auto piece = [](ReadingState &state, std::vector<Record> &out) {
        if (!state.pending.trimmed().isEmpty())
            out.push_back({state.pendingLine, state.pending, {}});
        state.pending.clear();
        state.pendingLine = 0;
    };
    return {QStringLiteral("DR/DC pieces cut at +"),
            [piece](const Record &row, ReadingState &state, std::vector<Record> &out) {
                if (!row.text.startsWith(QLatin1String("DR")) && !row.text.startsWith(QLatin1String("DC")))
                    return;
                const QStringList parts = vb::mid(row.text, 5, 76).split(u'+');
                for (qsizetype i = 0; i < parts.size(); ++i) {
                    if (i > 0)
                        piece(state, out);
                    if (state.pending.trimmed().isEmpty())
                        state.pendingLine = row.line;
                    state.pending += parts.at(i);
                }
            },
            piece};
}

QuantityRule novilQuantity()
{
    return {QStringLiteral("Italian number, 0 is 1, over 999 is 1"),
            [](const QString &field, ReadingState &) -> std::optional<double> {
                if (vb::val(field) == 0)
                    return 1.0;
                // A point before a fraction is none of the Italian format's (it groups thousands):
                // "0000.2" would be 2. Refused, as every whole quantity with a fraction is.
                if (fractionWithPoint(field))
                    return std::nullopt;
                const std::optional<double> value = italianNumber(field);
                // Kept: a quantity over 999 is written as 1; one past what an order line carries
                // is left as read, for the record check to list.
                if (value && *value > 999 && *value <= maxQuantity)
                    return 1.0;
                return value;
            }};
}

Selection mobyReading()
{
    return {QStringLiteral("record type 2"), [](const Record &r, const Tracciato &) {
                return !r.fields.isEmpty() && r.fields.front() == QLatin1String("2");
            }};
}

Selection mobyNotOtherType()
{
    return {QStringLiteral("not a record of another type"), [](const Record &r, const Tracciato &) {
                return r.fields.size() < 2 || vb::trim(r.fields.front()) == QLatin1String("2");
            }};
}

QString cartellaMoby(const QString &riferimento)
{
    const QString r = vb::trim(riferimento);
    if (r == QLatin1String("5873/01"))
        return QStringLiteral("\\moby\\pv5873\\dev0001\\rx\\doc*.txt");
    if (r == QLatin1String("5873/02"))
        return QStringLiteral("\\moby\\pv5873\\dev0002\\rx\\doc*.txt");
    if (r == QLatin1String("4286"))
        return QStringLiteral("\\moby\\pv4286\\dev0001\\rx\\doc*.txt");
    return {};
}

} // namespace terminals::decimal_quantity
