#include "terminals/engine/aggiunge.h"

#include "database/barcodeholders.h"
#include "database/catalogue.h"
#include "orders/linetotal.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "platform/vb/currency.h"
#include "platform/vb/vb.h"
#include "terminals/engine/notfoundreport.h"

#include <unordered_map>
#include <utility>

namespace terminals {

using namespace readings;

namespace {

// A refusal that names the order; the run writes nothing.
[[noreturn]] void refuse(const QString &text)
{
    throw RunRefused{text};
}

// The code an append looks for inside the barcodes: an 8-character one with "00000" in front; a
// blank one names no barcode.
QString appendCode(const Reading &reading)
{
    if (reading.barcode.trimmed().isEmpty())
        return {};
    return reading.barcode.size() == 8 ? QStringLiteral("00000") + reading.barcode : reading.barcode;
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
    // The code sought as part of a barcode: the first barcode added that holds it, as the new
    // orders' ladders find it.
    static const TargetRule rule = aggiungeAOrdine(
        [](Database &db, catalogo::Catalogo &catalogue, const Reading &reading) {
            AppendMatch m;
            const QString code = appendCode(reading);
            if (code.isEmpty())
                return m;
            if (const auto found = catalogo::holders::firstBarcodeHolding(db, code)) {
                m.ean = found->barcode;
                m.article = catalogue.articoloDelBarcode(found->barcode, found->article).value_or(0);
            }
            return m;
        },
        [](const std::vector<Reading> &readings) {
            std::vector<QString> codes;
            for (const Reading &r : readings)
                if (QString code = appendCode(r); r.lookedUp() && !code.isEmpty())
                    codes.push_back(std::move(code));
            return codes;
        });
    return rule;
}

TargetRule aggiungeAOrdine(AppendLookup lookup, AppendSeeks seeks)
{
    return TargetRule{
        .name = QStringLiteral("added to the order"),
        .apply =
            [lookup, seeks](Database &db, TargetInput &in) {
                TargetResult r;
                r.anno = in.order.anno;
                r.numero = in.order.numero;
                if (const auto motivo =
                        orders::rifiuto(db, r.anno, r.numero, QStringLiteral("nessuna lettura aggiunta")))
                    refuse(*motivo);

                // The order's lines by barcode: the one with the lower line number takes the quantities.
                // A line already sent stays as it went: the pieces read for it go as a new line. The
                // quantities are added up here and written once every reading is read: the order's
                // lines rewritten, the new ones added after its highest line number, in the order the
                // readings first name them.
                std::vector<orders::Line> stored;
                std::vector<bool> changed;
                std::vector<orders::Line> fresh;
                // Where the line of a barcode is: among the new lines (true) or the order's, at that place.
                std::unordered_map<QString, std::pair<bool, size_t>> held;
                for (const orders::RigaDaUnire &riga : orders::righeDaUnire(db, r.anno, r.numero)) {
                    r.righe = riga.bns;
                    const QString ean = riga.eanrig.trimmed();
                    if (ean.isEmpty() || riga.inviata || !held.try_emplace(ean, false, stored.size()).second)
                        continue;
                    stored.push_back(riga.riga({r.anno, r.numero}));
                }
                changed.assign(stored.size(), false);

                catalogo::Catalogo catalogue(db);
                static const std::vector<Reading> none;
                const std::vector<Reading> &readings = in.readings ? *in.readings : none;
                size_t done = 0;
                // The codes looked for inside the barcodes, found together (the window kept alive).
                const catalogo::holders::Search search(db, seeks ? seeks(readings) : std::vector<QString>{},
                                                       [&] {
                                                           if (in.working)
                                                               in.working(done, readings.size());
                                                       });
                fresh.reserve(readings.size());
                std::vector<NotFound> notFound;
                for (const Reading &reading : readings) {
                    if (in.working)
                        in.working(++done, readings.size());
                    if (!reading.quantityValid)
                        continue;
                    if (in.at)
                        in.at(reading.line);
                    if (reading.zeroCode) {
                        notFound.push_back({NotFound::Kind::Barcode, reading.quantity, reading.shown,
                                            reading.line, reading.raw, reading.quantityText});
                        continue;
                    }
                    // A code that is no number is listed, as the new orders list it, unsought.
                    const AppendMatch match =
                        reading.lookedUp() ? lookup(db, catalogue, reading) : AppendMatch{};
                    const QString &ean = match.ean;
                    const qint32 article = match.article;
                    const auto it = ean.isEmpty() ? held.end() : held.find(ean.trimmed());
                    // A reading added to a line needs only the article's pack and price.
                    const auto found = !article           ? std::nullopt
                                       : it != held.end() ? catalogue.imballoEPrezzo(article)
                                                          : catalogue.perRiga(article);
                    if (found)
                        ++r.written;
                    else
                        notFound.push_back({article ? NotFound::Kind::Article : NotFound::Kind::Barcode,
                                            reading.quantity, reading.shown, reading.line, reading.raw,
                                            reading.quantityText, QString(), true});
                    const double q = reading.quantity;
                    if (it != held.end()) {
                        // The line takes the pieces at the catalogue's pack and price, as a new one would.
                        const double imballo = found ? found->imbart.value_or(0) : 0;
                        const Currency prezzo =
                            found ? Currency::fromDouble(vb::toSingle(found->przart.value_or(0)))
                                  : Currency();
                        const auto [isNew, at] = it->second;
                        orders::Line &into = isNew ? fresh[at] : stored[at];
                        into.quantita += q;
                        into.colli += orders::pezziRiga(q, imballo);
                        into.totrig = orders::totale::pezzi(into.quantita, imballo, prezzo);
                        if (!isNew)
                            changed[at] = true;
                        continue;
                    }
                    orders::Line line = catalogueLine(found, article, ean);
                    line.quantita = q;
                    line.colli = orders::pezziRiga(q, line.imballo);
                    line.totrig = orders::totale::pezzi(q, line.imballo, line.prezzo);
                    if (!ean.isEmpty())
                        held.try_emplace(ean.trimmed(), true, fresh.size());
                    fresh.push_back(std::move(line));
                }
                // The order's lines added to and the new ones, in one pass of the store.
                std::vector<orders::Line> merged;
                for (size_t i = 0; i < stored.size(); ++i)
                    if (changed[i])
                        merged.push_back(std::move(stored[i]));
                const size_t toWrite = merged.size() + fresh.size();
                size_t written = 0;
                if (const qint32 last =
                        orders::unisciRighe(db, r.anno, r.numero, merged, std::move(fresh), [&] {
                            if (in.working)
                                in.working(++written, toWrite);
                        }))
                    r.righe = last;
                r.notFound = std::move(notFound);
                return r;
            },
        .readsItself = true};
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
