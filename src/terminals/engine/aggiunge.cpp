#include "terminals/engine/aggiunge.h"

#include "database/catalogue.h"
#include "orders/linetotal.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "platform/vb/currency.h"
#include "platform/vb/vb.h"
#include "terminals/engine/notfoundreport.h"

#include <map>
#include <QSqlQuery>
#include <QSqlRecord>

namespace terminals {

namespace {

// A refusal that names the order; the run writes nothing.
[[noreturn]] void refuse(const QString &text)
{
    throw RunRefused{text};
}

// The first barcode holding the code; empty when none does (an empty code names no barcode).
QString barcodeHolding(Database &db, const QString &code)
{
    if (code.trimmed().isEmpty())
        return {};
    const auto row = db.first(QStringLiteral("SELECT eanare FROM codean WHERE eanare LIKE ? ESCAPE '\\'"),
                              {QStringLiteral("%") + escapeLike(code) + QStringLiteral("%")});
    return row ? row->value(0).toString() : QString();
}

} // namespace

namespace targets {

orders::Line catalogueLine(const std::optional<catalogo::Articolo> &a, qint32 article, const QString &ean)
{
    orders::Line line;
    if (a) {
        line.articoli = article;
        line.descrizione = vb::fixed(a->desart.value_or(QString()), 35);
        line.unitam = vb::fixed(a->umart.value_or(QString()), 2);
        line.imballo = a->imbart.value_or(0);
        line.prezzo = Currency::fromDouble(vb::toSingle(a->przart.value_or(0)));
        line.iva = vb::cLng(a->ivart.value_or(0));
    } else {
        line.articoli = 999999;
        line.descrizione = vb::fixed(QStringLiteral("Articolo non Trovato !!!!!!!"), 35);
        line.unitam = QStringLiteral("00");
    }
    line.eanrig = vb::fixed(ean, 13);
    return line;
}

const TargetRule &aggiungeAOrdine()
{
    // The code sought as part of a barcode.
    static const TargetRule rule =
        aggiungeAOrdine([](Database &db, catalogo::Catalogo &catalogue, const Reading &reading) {
            QString code = reading.barcode;
            if (code.size() == 8)
                code.prepend(QStringLiteral("00000"));
            AppendMatch m;
            m.ean = barcodeHolding(db, code);
            m.article = m.ean.isEmpty() ? 0 : catalogue.articoloDelBarcode(m.ean).value_or(0);
            return m;
        });
    return rule;
}

TargetRule aggiungeAOrdine(AppendLookup lookup)
{
    return TargetRule{
        QStringLiteral("added to the order"), [lookup](Database &db, TargetInput &in) {
            TargetResult r;
            r.anno = in.order.anno;
            r.numero = in.order.numero;
            if (const auto motivo =
                    orders::rifiuto(db, r.anno, r.numero, QStringLiteral("nessuna lettura aggiunta")))
                refuse(*motivo);

            // The order's lines by barcode: the one with the lower line number takes the quantities.
            // A line already sent stays as it went: the pieces read for it go as a new line.
            std::map<QString, orders::Line> held;
            QSqlQuery q = db.exec(
                QStringLiteral("SELECT * FROM movimenti WHERE bannoc = ? AND bnumer = ? ORDER BY bns"),
                {r.anno, r.numero});
            while (q.next()) {
                orders::Line line = orders::lineFromRecord(q.record());
                r.righe = line.bns;
                if (!line.eanrig.trimmed().isEmpty() && !line.bflag3)
                    held.try_emplace(line.eanrig.trimmed(), line);
            }

            catalogo::Catalogo catalogue(db);
            std::vector<NotFound> notFound;
            for (const Reading &reading : in.readings ? *in.readings : std::vector<Reading>{}) {
                if (!reading.quantityValid)
                    continue;
                if (in.at)
                    in.at(reading.line);
                if (reading.zeroCode) {
                    notFound.push_back({NotFound::Kind::Barcode, reading.quantity, reading.shown,
                                        reading.line, reading.raw, reading.quantityText});
                    continue;
                }
                const AppendMatch match = lookup(db, catalogue, reading);
                const QString &ean = match.ean;
                const qint32 article = match.article;
                const auto found = article ? catalogue.articolo(article) : std::nullopt;
                if (found)
                    ++r.written;
                else
                    notFound.push_back({article ? NotFound::Kind::Article : NotFound::Kind::Barcode,
                                        reading.quantity, reading.shown, reading.line, reading.raw,
                                        reading.quantityText, QString(), true});
                const orders::Line values = catalogueLine(found, article, ean);
                const double q = reading.quantity;
                if (auto it = ean.isEmpty() ? held.end() : held.find(ean.trimmed()); it != held.end()) {
                    orders::Line &into = it->second;
                    into.quantita += q;
                    into.colli += orders::pezziRiga(q, values.imballo);
                    into.totrig = orders::totale::pezzi(into.quantita, values.imballo, values.prezzo);
                    orders::rewriteQuantity(db, into);
                    continue;
                }
                orders::Line line = values;
                line.quantita = q;
                line.colli = orders::pezziRiga(q, line.imballo);
                line.totrig = orders::totale::pezzi(q, line.imballo, line.prezzo);
                r.righe = orders::appendLines(db, r.anno, r.numero, {line});
                line.bannoc = r.anno;
                line.bnumer = r.numero;
                line.bns = qint16(r.righe);
                if (!ean.isEmpty())
                    held.try_emplace(ean.trimmed(), line);
            }
            r.notFound = std::move(notFound);
            return r;
        }};
}

} // namespace targets

namespace forms {

const ReportForm &recordNonTrovato()
{
    static const ReportForm form{
        QStringLiteral("record, not found"), [](const NotFound &n, bool) {
            return std::vector<ReportLine>{
                {{vb::fixed(n.raw, 40) + QStringLiteral(" Articolo non Trovato "), QString(), 0}}};
        }};
    return form;
}

} // namespace forms

} // namespace terminals
