#include "terminals/meteor/rules.h"

#include "database/catalogue.h"
#include "orders/linetotal.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "platform/vb/currency.h"
#include "platform/vb/vb.h"
#include "terminals/engine/readings.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace terminals::meteor {

namespace {

// The whole part of a value that fits an article code; nothing otherwise.
std::optional<qint32> wholeCode(double value)
{
    const double whole = std::trunc(value);
    if (!std::isfinite(whole) || whole < std::numeric_limits<qint32>::min() ||
        whole > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(whole);
}

} // namespace

QString chiave(const QString &barcodeField)
{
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
                const QString text = QString::number(vb::val(field), 'g', 15).replace(u'.', u',');
                return vb::val(text);
            }};
}

LookupStep barcodeDelCodiceSeManca()
{
    return {QStringLiteral("no barcode: the first barcode of the article code"),
            [](Match &m, const Reading &r, catalogo::Catalogo &catalogue) {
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
                if (!senzaBarcode(r.barcode)) {
                    if (const auto article = catalogue.articoloDelBarcode(m.lineBarcode)) {
                        m.article = *article;
                        m.foundByBarcode = true;
                    }
                }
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
    static const TargetRule rule{
        QStringLiteral("new Meteor order"), [](Database &db, TargetInput &in) {
            static const std::vector<LookupStep> ladder{barcodeDelCodiceSeManca(), articoloDellaChiave()};
            catalogo::Catalogo catalogue(db);
            orders::OrderDraft draft;
            orders::Header &h = draft.header;
            h.anno = in.order.anno;
            h.numero = in.order.numero;
            h.dataor = in.order.data;
            h.cliente = in.order.cliente;
            h.dsccliente = vb::fixed(in.order.dsccliente, 35);
            h.codsede = in.order.codsede;
            h.dscsede = vb::fixed(in.order.dscsede, 35);
            h.codlis = vb::fixed(in.order.codlis, 2);
            h.fl3ts = QStringLiteral("I");
            h.fl1ts = QString();
            std::vector<int> fileLines;
            for (const Reading &r : in.readings ? *in.readings : std::vector<Reading>{}) {
                if (in.at)
                    in.at(r.line);
                if (draft.lines.size() == size_t(std::numeric_limits<qint16>::max()))
                    throw std::runtime_error(QStringLiteral("l'ordine non può avere più di %1 righe")
                                                 .arg(draft.lines.size())
                                                 .toStdString());
                Match m;
                m.article = r.articleCode;
                for (const LookupStep &step : ladder)
                    step.apply(m, r, catalogue);
                const auto a = m.foundByBarcode || r.codeValid ? catalogue.articolo(m.article) : std::nullopt;
                // A line for the article not found too, under the code the ladder ended with.
                orders::Line line = targets::catalogueLine(a, m.article, m.lineBarcode);
                line.articoli = m.article;
                line.bdator = in.order.oggi;
                line.quantita = r.quantity;
                line.desgru = vb::fixed(
                    a ? db.scalar(QStringLiteral("SELECT desgru FROM articolo WHERE codart = ?"), {m.article})
                            .toString()
                      : QString(),
                    20);
                line.colli = line.imballo * line.quantita;
                line.totrig = orders::totale::pezzi(line.quantita, line.imballo, line.prezzo);
                draft.lines.push_back(std::move(line));
                fileLines.push_back(r.line);
            }
            TargetResult result;
            result.anno = h.anno;
            result.righe = int(draft.lines.size());
            size_t written = 0;
            result.numero = orders::writeOrder(db, draft, [&] {
                ++written;
                if (in.at && written < fileLines.size())
                    in.at(fileLines[written]);
            });
            // Every reading is a line: there is no list of readings not found.
            result.notFound.emplace();
            return result;
        }};
    return rule;
}

} // namespace terminals::meteor
