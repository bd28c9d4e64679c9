/*
 * Turns the raw fields of a Meteor record into a reading, and a reading into a new order's line or
 * an append match. On import the code rule fills the barcode key, the article code and codeValid;
 * the first lookup step then sets the line barcode that the second one searches with, so the two
 * must run in that order. The append takes a stricter code rule and one direct lookup instead.
 * Both paths share codeValid: the code rules set it, and the lookups test it before they use the
 * article code.
 */
#include "terminals/meteor/rules.h"

#include "database/catalogue.h"
#include "orders/linetotal.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "platform/vb/currency.h"
#include "platform/vb/vb.h"
#include "readings/readings.h"
#include "terminals/engine/targets.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace terminals::meteor {

using namespace readings;

namespace {

// The whole part of a value that fits an article code; nothing otherwise.
std::optional<qint32> wholeCode(double value)
{
    const double whole = std::trunc(value);
    // NaN compares false with both limits, so it needs its own test; converting a value outside
    // the range to qint32 would be undefined.
    if (!std::isfinite(whole) || whole < std::numeric_limits<qint32>::min() ||
        whole > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(whole);
}

} // namespace

QString chiave(const QString &barcodeField)
{
    // "123" followed by blanks has its first blank at index 3 and gives "000123". A blank at index
    // 0 is left alone, so that senzaBarcode can still recognise it.
    const qsizetype blank = barcodeField.left(6).indexOf(u' ');
    if (blank >= 1)
        return barcodeField.left(blank).rightJustified(6, u'0');
    return barcodeField;
}

bool senzaBarcode(const QString &key)
{
    return key.isEmpty() || key.front() == u' ';
}

CodeRule chiaveECodice()
{
    return {QStringLiteral("Meteor key and article code"),
            [](Reading &r, const QString &field, const Record &record, const Tracciato &layout) {
                r.barcode = chiave(field);
                r.shown = r.barcode;
                // A field of "12.7" gives article code 13 with codeValid false, so the barcode
                // step will not search by it.
                const double value = vb::val(fieldOf(record, layout.articleCode));
                r.articleCode = vb::cLng(value);
                // The catalogue holds whole codes only: a fraction is sought and never found.
                r.codeValid = value == std::trunc(value);
            }};
}

CodeRule codiceStretto()
{
    return {QStringLiteral("Meteor article code, strict"),
            [](Reading &r, const QString &, const Record &record, const Tracciato &layout) {
                const QString field = fieldOf(record, layout.articleCode);
                r.barcode.clear();
                r.shown = field;
                // vb::val stops at a comma and would read "12,5" as 12, hence the refusal; "12.7"
                // is accepted and cut to 12.
                const std::optional<qint32> code =
                    vb::isNumeric(field) && !field.contains(u',') ? wholeCode(vb::val(field)) : std::nullopt;
                r.codeValid = code.has_value();
                r.articleCode = code.value_or(0);
            }};
}

QuantityRule quantitaAggiunta()
{
    return {QStringLiteral("value as Italian text, read back with a point"),
            [](const QString &field, ReadingState &) -> std::optional<double> {
                // Read back with a point, a fraction would be cut at its comma: it is refused.
                if (hasFraction(field))
                    return std::nullopt;
                // A whole value has no point to replace: 12 becomes "12" and returns as 12.
                const QString text = QString::number(vb::val(field), 'g', 15).replace(u'.', u',');
                return vb::val(text);
            }};
}

LookupStep barcodeDelCodiceSeManca()
{
    return {QStringLiteral("no barcode: the first barcode of the article code"),
            [](Match &m, const Reading &r, catalogo::Catalogo &catalogue) {
                // The key is the starting value, so it stays on the line when no barcode is found
                // for the article code.
                m.lineBarcode = r.barcode;
                m.lineBarcodeSet = true;
                if (!senzaBarcode(r.barcode) || !r.codeValid)
                    return;
                if (const auto ean = catalogue.barcodeDellArticolo(r.articleCode))
                    m.lineBarcode = *ean;
            }};
}

LookupStep articoloDellaChiave()
{
    return {QStringLiteral("the article of the key; the line barcode to 13"),
            [](Match &m, const Reading &r, catalogo::Catalogo &catalogue) {
                // Tests the reading's own key, not the line barcode: one filled in from the
                // article code is not searched back, and the article stays as read.
                if (!senzaBarcode(r.barcode)) {
                    if (const auto article = catalogue.articoloDelBarcode(m.lineBarcode, &m.letto)) {
                        m.article = *article;
                        m.foundByBarcode = true;
                    }
                }
                // Padding comes after the search, which needs the short key: "000123" is looked
                // up, then the line carries "0000000000123".
                if (m.lineBarcode.size() < 13)
                    m.lineBarcode = m.lineBarcode.rightJustified(13, u'0');
            }};
}

targets::AppendMatch perCodice(Database &, catalogo::Catalogo &catalogue, const Reading &reading)
{
    if (!reading.codeValid)
        return {};
    return {catalogue.barcodeDellArticolo(reading.articleCode).value_or(QString()), reading.articleCode};
}

const TargetRule &nuovoOrdine()
{
    // Every reading is a line, under the code the ladder ended with: nothing is listed as not found.
    static const TargetRule rule = targets::newOrderEveryReading(
        QStringLiteral("new Meteor order"),
        [](Database &) -> targets::LineOfReading {
            return [](catalogo::Catalogo &catalogue, const Reading &r, const OrderTarget &order) {
                static const std::vector<LookupStep> ladder{barcodeDelCodiceSeManca(), articoloDellaChiave()};
                Match m;
                // The code read is the fallback when the key finds no article.
                m.article = r.articleCode;
                for (const LookupStep &step : ladder)
                    step.apply(m, r, catalogue);
                // With neither an article found by key nor a valid code, the catalogue is not
                // asked, and the flag below stays empty instead of false.
                const bool read = m.foundByBarcode || r.codeValid;
                const auto a = read ? catalogue.articolo(m.article) : std::nullopt;
                targets::ReadingLine made{targets::catalogueLine(a, m.article, m.lineBarcode), std::nullopt,
                                          read ? std::optional<bool>(a.has_value()) : std::nullopt};
                orders::Line &line = made.line;
                line.articoli = m.article;
                line.bdator = order.oggi;
                line.quantita = r.quantity;
                line.desgru = vb::fixed(a ? a->desgru.value_or(QString()) : QString(), 20);
                // Packs and total are computed from the quantity, so it must be assigned first.
                line.colli = orders::pezziRiga(line.quantita, line.imballo);
                line.totrig = orders::totale::pezzi(line.quantita, line.imballo, line.prezzo);
                return made;
            };
        },
        true);
    return rule;
}

} // namespace terminals::meteor
