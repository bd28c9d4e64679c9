/*
 * Builds the code rules, quantity wrapper, look-up steps and not-found lines that layouts are put
 * together from, each a name with a lambda. A code rule changes a Reading; the steps then work on
 * one shared Match, passing on what they found through lineBarcode, lineBarcodeSet, article and
 * found. A step returns at once when an earlier one has already settled what it looks for, so the
 * order of a ladder decides which match wins. The report forms turn a NotFound into its printed
 * line.
 */
#include "terminals/cipherlab/rules.h"

#include "database/barcodeholders.h"
#include "database/catalogue.h"
#include "platform/db/database.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"
#include "readings/readings.h"

#include <limits>

namespace terminals::family {

using namespace readings;

QuantityRule zeroIsOne(QuantityRule rule)
{
    // The inner rule is captured by copy, so the result does not depend on the argument's
    // lifetime.
    return {rule.name + QStringLiteral(", 0 is 1"), [rule](const QString &field, ReadingState &state) {
                // A quantity refused (a fraction) stays refused.
                const std::optional<double> q = rule.apply(field, state);
                return q && *q == 0 ? std::optional<double>(1) : q;
            }};
}

// Only ever takes validity away: a record with enough fields is left as the other rules set it.
// With n = 2, a record of one field loses its barcode and shows the whole trimmed line instead,
// flagged by shownIsRecord.
CodeRule fieldsAtLeast(int n)
{
    return {QStringLiteral("at least %1 fields").arg(n),
            [n](Reading &r, const QString &, const Record &record, const Tracciato &) {
                if (record.fields.size() >= n)
                    return;
                r.codeValid = false;
                r.barcode.clear();
                r.shown = record.text.trimmed();
                r.shownIsRecord = true;
            }};
}

CodeRule digits(int width)
{
    // Leading zeros go one at a time until the width is reached or another digit leads: with width
    // 8, 0000012345678 becomes 12345678, while 8001234567890 keeps its 13 digits. A field that
    // cannot be padded is shown trimmed and marked invalid, with the barcode left untouched.
    return {QStringLiteral("%1 digits").arg(width),
            [width](Reading &r, const QString &field, const Record &, const Tracciato &) {
                const std::optional<QString> padded = zeroPadded(field);
                if (!padded) {
                    r.shown = vb::trim(field);
                    r.codeValid = false;
                    return;
                }
                QString value = *padded;
                while (value.size() > width && value.startsWith(u'0'))
                    value.remove(0, 1);
                r.barcode = value;
                r.shown = value;
            }};
}

namespace steps {

namespace {

Database &dbOf(catalogo::Catalogo &catalogue)
{
    return catalogue.database();
}

// The article of a barcode (0: none), answered by what the look-up that found it read along; the
// match keeps what was read of it.
qint32 articleOf(catalogo::Catalogo &catalogue, Match &m, const QString &barcode)
{
    static const catalogo::ArticoloLetto none;
    // The article read along is passed on only when it belongs to this same barcode; otherwise the
    // empty one goes in, so another barcode's article is not taken for it.
    const bool found = m.found && m.found->barcode == barcode;
    return catalogue.articoloDelBarcode(barcode, found ? m.found->article : none, &m.letto).value_or(0);
}

// A text of digits only (no blanks, no sign) as a whole number; leading zeros do not count
// towards its size, a value past an article code's range is none.
std::optional<qint32> wholeNumber(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Checked by hand because toLongLong would also accept a sign and surrounding blanks.
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    bool ok = false;
    // Parsed in 64 bits so that a value too large for an article code is seen and refused, not
    // wrapped: 000000001234 gives 1234, 800123456789 gives none.
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}

} // namespace

LookupStep barcodeContaining(int length)
{
    // One function serves both the look-up and the step's last member, so the two cannot differ. A
    // length of 0 takes the whole code; 12 cuts 8001234567890 to 800123456789.
    const auto part = [length](const Reading &r) { return length > 0 ? r.barcode.left(length) : r.barcode; };
    return {length > 0 ? QStringLiteral("barcode holding the first %1").arg(length)
                       : QStringLiteral("barcode holding the code"),
            [part](Match &m, const Reading &r, catalogo::Catalogo &catalogue) {
                const QString code = part(r);
                if (m.lineBarcodeSet || code.isEmpty())
                    return;
                if (auto found = catalogo::holders::firstBarcodeHolding(dbOf(catalogue), code)) {
                    m.lineBarcode = found->barcode;
                    m.lineBarcodeSet = true;
                    // Moved last, after its barcode is copied out. articleOf later compares
                    // against it to reuse the article already read.
                    m.found = std::move(found);
                }
            },
            part};
}

LookupStep articleOfFirstTwelve()
{
    return {QStringLiteral("article of the first 12"),
            [](Match &m, const Reading &r, catalogo::Catalogo &catalogue) {
                if (m.lineBarcodeSet)
                    return;
                // Barcode 0000000012345 is tried as article 1234. Article and line barcode are set
                // together, so articleOfLineBarcode then has nothing to do.
                const auto code = wholeNumber(r.barcode.left(12));
                if (!code)
                    return;
                if (auto found = catalogue.barcodeDellArticolo(*code)) {
                    m.lineBarcode = std::move(*found);
                    m.lineBarcodeSet = true;
                    m.article = *code;
                }
            }};
}

LookupStep articleOfCharacters4To12()
{
    return {QStringLiteral("article of characters 4 to 12"),
            [](Match &m, const Reading &r, catalogo::Catalogo &catalogue) {
                if (m.lineBarcodeSet)
                    return;
                // Characters 4 to 12 leave out the last of 13: 0000012345678 gives 001234567,
                // article 1234567. A code of three characters or fewer gives an empty text, hence
                // -1.
                const auto code = wholeNumber(r.barcode.mid(3, 9));
                if (!code) {
                    // No article code can be read there: reported as an article not held.
                    m.article = -1;
                    return;
                }
                // Kept even if no barcode is found for it below. Being non-zero, it makes
                // articleOfCodeItself step aside; only 0 lets that step run.
                m.article = *code;
                if (m.article == 0)
                    return;
                if (auto found = catalogue.barcodeDellArticolo(m.article)) {
                    m.lineBarcode = std::move(*found);
                    m.lineBarcodeSet = true;
                }
            }};
}

LookupStep articleOfLineBarcode()
{
    return {QStringLiteral("article of the line barcode"),
            [](Match &m, const Reading &, catalogo::Catalogo &catalogue) {
                // Needs an earlier step that set the line barcode without an article, so it
                // belongs after the barcode look-ups.
                if (m.article != 0 || !m.lineBarcodeSet)
                    return;
                m.article = articleOf(catalogue, m, m.lineBarcode);
            }};
}

LookupStep articleOfCodeItself()
{
    return {QStringLiteral("article of the code itself"),
            [](Match &m, const Reading &r, catalogo::Catalogo &catalogue) {
                if (m.article != 0 || r.barcode.isEmpty())
                    return;
                // The look-up uses the code as read; only the line barcode takes the fixed form of
                // 13. A result of 0 leaves the match unchanged.
                if (const qint32 code = articleOf(catalogue, m, r.barcode); code != 0) {
                    m.article = code;
                    m.lineBarcode = vb::fixed(r.barcode, 13);
                    m.lineBarcodeSet = true;
                }
            }};
}

LookupStep barcodeOfTwelveDigits()
{
    return {QStringLiteral("barcode of 12 digits"),
            [](Match &m, const Reading &r, catalogo::Catalogo &catalogue) {
                if (m.lineBarcodeSet || r.barcode.isEmpty())
                    return;
                // The code is passed whole, not cut to 12 as barcodeContaining(12) does.
                if (auto found = catalogo::holders::firstBarcodeOfTwelve(dbOf(catalogue), r.barcode)) {
                    m.lineBarcode = found->barcode;
                    m.lineBarcodeSet = true;
                    m.found = std::move(found);
                }
            }};
}

} // namespace steps

namespace printed {

const ReportForm &codeOnly()
{
    // A function-local static, so callers may keep the address of the form.
    static const ReportForm form{QStringLiteral("code only"),
                                 [](const NotFound &n, bool) -> std::vector<ReportLine> {
                                     return {{{nonTrovato + n.code, QString(), 12}}};
                                 }};
    return form;
}

ReportForm described(const QString &name, bool quantity)
{
    return {name, [quantity](const NotFound &n, bool) -> std::vector<ReportLine> {
                // An article not held prints its code alone, even when the quantity was asked for.
                if (n.kind == NotFound::Kind::Article)
                    return {{{nonTrovato + n.code, QString(), 12}}};
                QString text = nonTrovato + n.code + u' ' + n.description;
                if (quantity)
                    text += u' ' + vb::trim(n.quantityText);
                return {{{text, QString(), 12}}};
            }};
}

ReportForm twoForms(const QString &name, bool trailingBlank, SecondForm second)
{
    return {name, [trailingBlank, second](const NotFound &n, bool) -> std::vector<ReportLine> {
                // The trailing blank applies to this kind only, and the second form only to the
                // others.
                if (n.kind == NotFound::Kind::Barcode)
                    return {{{nonTrovato + n.code + (trailingBlank ? QStringLiteral(" ") : QString()),
                              QString(), 12}}};
                QString text = nonTrovato + n.code;
                // QuantityRead prints the text as it was read, Quantity the number held; CodeOnly
                // matches neither branch and adds nothing.
                if (second == SecondForm::QuantityRead)
                    text += u' ' + n.quantityText;
                else if (second == SecondForm::Quantity)
                    text += u' ' + vb::numberText(n.quantity);
                return {{{text, QString(), 12}}};
            }};
}

} // namespace printed

} // namespace terminals::family
