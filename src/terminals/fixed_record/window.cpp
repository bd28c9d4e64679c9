/*
 * Builds the window profile of the fixed-record transfers and the two ways its readings become
 * order lines. Both ways run a reading through the ladder of a layout in matchOf; the new order
 * then fetches the catalogue row and works out quantities and totals itself, while the append
 * hands the match on to the engine. Layouts are captured by name and sought only when a reading is
 * processed or codes are collected, so a profile can be built before its layout can be found. A
 * reading without a catalogue row still gives a line, marked with the kind of miss that the report
 * form tells apart.
 */
#include "terminals/fixed_record/window.h"

#include "core/session.h"
#include "database/barcodeholders.h"
#include "database/catalogue.h"
#include "orders/linetotal.h"
#include "orders/orderstore.h"
#include "readings/rules.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/notfoundreport.h"
#include "terminals/engine/targets.h"

#include <stdexcept>

namespace terminals::fixed_record {

using namespace readings;

namespace {

using targets::AppendMatch;

// Throws on an unknown name, so a misspelt layout shows up when it is first used and not when the
// window profile is built.
const Tracciato &layoutNamed(const QString &name)
{
    const Tracciato *layout = tracciato(name);
    if (!layout)
        throw std::runtime_error(QStringLiteral("tracciato %1 sconosciuto").arg(name).toStdString());
    return *layout;
}

// The barcode and article of a reading by the layout's ladder: the line takes the barcode the
// ladder gave, or the reading's own.
AppendMatch matchOf(const Tracciato &layout, const Reading &r, catalogo::Catalogo &catalogue)
{
    Match m;
    m.article = r.articleCode;
    // Each step sees what the earlier ones left in m, so the order of the ladder decides which
    // barcode and article win.
    for (const LookupStep &step : layout.ladder)
        step.apply(m, r, catalogue);
    return {m.lineBarcodeSet ? m.lineBarcode : r.barcode, m.article, std::move(m.letto)};
}

using ui::Flag;

// The places of this window on the engine's table (twips: left, top, width, height); the check
// boxes reach to the number boxes so that their captions show whole.
std::vector<ControlChange> places()
{
    // The edges are tied together: Check1 starts at 4320 and is 1440 wide, so it ends at 5760,
    // where numulw begins; Check2 and numerow meet in the same way. Moving one means resizing the
    // other.
    return {
        {"Label3", std::array{120, 360, 5175, 855}},
        {"Frame1", {}, nullptr, ui::Hidden},
        {"Annulla", {}, "Annulla"},
        {"Check1", std::array{4320, 3840, 1440, 255}},
        {"numulw", std::array{5760, 3840, 1215, 285}},
        {"Check2", std::array{4320, 4200, 1440, 255}},
        {"numerow", std::array{5760, 4200, 1215, 285}},
        {"Command2", std::array{240, 5280, 1815, 855}},
    };
}

} // namespace

const ReportForm &articoloNonTrovato()
{
    static const ReportForm form{
        QStringLiteral("Articolo non trovato"), [](const NotFound &n, bool) {
            // No lines at all for this kind, rather than a line with an empty code.
            if (n.kind == NotFound::Kind::Article)
                return std::vector<ReportLine>{};
            return std::vector<ReportLine>{
                {{QStringLiteral("Articolo non trovato:  ") + n.code, QString(), 0}}};
        }};
    return form;
}

TargetRule newOrderEveryRecord(const QString &layoutName)
{
    return targets::newOrderEveryReading(
        QStringLiteral("new order, a line for every record"),
        [layoutName](Database &) -> targets::LineOfReading {
            return [layoutName](catalogo::Catalogo &catalogue, const Reading &r, const OrderTarget &order) {
                const AppendMatch m = matchOf(layoutNamed(layoutName), r, catalogue);
                // Article 0 means that the ladder found none, so the catalogue is not asked for a
                // row.
                const auto found = m.article ? catalogue.perRiga(m.article, m.letto) : std::nullopt;
                targets::ReadingLine made{targets::catalogueLine(found, m.article, m.ean), std::nullopt,
                                          found.has_value()};
                // An article number without a row is a missing article; no number at all is a
                // missing barcode. articoloNonTrovato prints only the second.
                if (!found)
                    made.notFound = m.article ? NotFound::Kind::Article : NotFound::Kind::Barcode;
                orders::Line &line = made.line;
                line.quantita = r.quantity;
                // The pack size and price come from the line made above, so these sums must follow
                // catalogueLine.
                line.colli = orders::pezziRiga(r.quantity, line.imballo);
                line.totrig = orders::totale::pezzi(r.quantity, line.imballo, line.prezzo);
                line.bdator = order.oggi;
                return made;
            };
        },
        false,
        [layoutName](const std::vector<Reading> &readings) {
            return lookup::codesSought(layoutNamed(layoutName).ladder, readings);
        });
}

WindowProfile::Append appendByLadder(const QString &layoutName)
{
    // The layout found once, at the first reading: not by its name at every reading.
    return {layoutName, targets::aggiungeAOrdine(
                            [layoutName, layout = static_cast<const Tracciato *>(nullptr)](
                                Database &, catalogo::Catalogo &catalogue, const Reading &r) mutable {
                                // The pointer is kept in the closure between readings, hence the
                                // mutable lambda, and the layout it points to must stay in place
                                // as long as the closure is used.
                                if (!layout)
                                    layout = &layoutNamed(layoutName);
                                return matchOf(*layout, r, catalogue);
                            },
                            [layoutName](const std::vector<Reading> &readings) {
                                return lookup::codesSought(layoutNamed(layoutName).ladder, readings);
                            })};
}

WindowProfile fixedRecordWindow(const QString &codeName, const QString &caption, const QString &title,
                                const QString &layout, const QString &appendLayout)
{
    WindowProfile w;
    w.codeName = codeName;
    w.caption = caption;
    w.title = title;
    w.options = {{nullptr, QString(), layout}};
    w.changes = places();
    // The box ends at 4080 + 2895 = 6975, level with numulw and numerow (5760 + 1215).
    w.extraControls = {{"desclw", ui::Kind::Edit, 4080, 2280, 2895, 285, "", nullptr, ui::None, 35}};
    w.gate = ReportGate::Always;
    w.keepsReadingFile = [](const Session &s) { return s.conservaLetture(); };
    w.target = newOrderEveryRecord(layout);
    w.append = appendByLadder(appendLayout.isEmpty() ? layout : appendLayout);
    return w;
}

} // namespace terminals::fixed_record
