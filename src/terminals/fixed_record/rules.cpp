/*
 * Turns the code field of a record into a reading, then the reading into a catalogue match. The
 * code rules fill the barcode, the text shown and the internal article code of the reading. The
 * lookup steps then run in ladder order on one shared Match, so internalCode has to come before
 * barcodeSeek, which keeps a line barcode already set.
 */
#include "terminals/fixed_record/rules.h"

#include "database/catalogue.h"
#include "readings/readings.h"

namespace terminals::fixed_record {

using namespace readings;

CodeRule codiceEacq()
{
    return {QStringLiteral("EACQ code"),
            [](Reading &r, const QString &field, const Record &, const Tracciato &) {
                r.barcode = cutAtBlank(field);
                r.shown = r.barcode;
                // Not a whole number (letters among the digits): no internal code, a barcode.
                r.articleCode = field.startsWith(u'1') ? codeField(field.left(10)) : 0;
            }};
}

CodeRule barcodeTuodi()
{
    return {QStringLiteral("TuoDi barcode"),
            [](Reading &r, const QString &field, const Record &, const Tracciato &) {
                // A field that cannot be padded gives an empty barcode, and so an empty text
                // shown.
                r.barcode = zeroPadded(field).value_or(QString());
                r.shown = r.barcode;
                r.articleCode = 0;
            }};
}

namespace steps {

LookupStep internalCode()
{
    return {QStringLiteral("internal code"), [](Match &m, const Reading &, catalogo::Catalogo &catalogue) {
                if (m.article == 0)
                    return;
                if (const auto ean = catalogue.barcodeDellArticolo(m.article)) {
                    m.lineBarcode = *ean;
                    m.lineBarcodeSet = true;
                } else {
                    // Cleared, or a code without a barcode would stay as the article when the
                    // barcode seek finds nothing either.
                    m.article = 0;
                }
            }};
}

LookupStep barcodeSeek()
{
    return {QStringLiteral("barcode seek"), [](Match &m, const Reading &r, catalogo::Catalogo &catalogue) {
                if (!m.lineBarcodeSet) {
                    m.lineBarcode = r.barcode;
                    m.lineBarcodeSet = true;
                }
                // A miss leaves m.article as it was: 0, or the internal code that gave this
                // barcode.
                if (const auto code = catalogue.articoloDelBarcode(m.lineBarcode, &m.letto)) {
                    m.article = *code;
                    m.foundByBarcode = true;
                }
            }};
}

} // namespace steps

} // namespace terminals::fixed_record
