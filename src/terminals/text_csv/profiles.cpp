/*
 * Builds and registers the settings by which the shared import engine reads these terminals'
 * files; little is executed here beyond the merge of the CSV import. Three kinds of entry go into
 * the same registry and refer to each other by plain strings: a layout says how a record is cut
 * and checked, a window option names the layout it uses, and a terminal entry names its window. A
 * name changed in one place must therefore be changed in the others. The CSV option alone also
 * brings its own row source and its own target, which joins the readings of one article before the
 * order is written.
 */
#include "terminals/text_csv/profiles.h"

#include "orders/linetotal.h"
#include "orders/orderstore.h"
#include "platform/vb/vb.h"
#include "readings/readings.h"
#include "readings/rules.h"
#include "terminals/cipherlab/rules.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/targets.h"
#include "terminals/fixed_position/controls.h"
#include "terminals/text_csv/sheetsource.h"

#include <limits>
#include <map>

// The text and CSV group: DL734, EASY, VELTRIA and COOP read fixed-position text readings
// (`importo_testo`); DL734 also reads the sheet "dati" of a workbook (`importo_csv`).
namespace terminals::text_csv {

using namespace readings;

namespace {

using M = MessageKind;
using namespace family;

constexpr ProgressRule testo{1000, ProgressRule::Base::Lines, std::numeric_limits<int>::max(),
                             ProgressRule::Restart::AtZero};

// Holds what the four fixed-position layouts share, so a change here reaches DL734, EASY, COOP and
// VELTRIA together, but not DL734 CSV, which is spelled out in registerProfiles. A field is a
// start column and a length: {8, 13} covers columns 8 to 20, and the quantity at {21, 5} follows
// directly.
Tracciato testoLayout(const QString &name, Field code, Field quantity, CodeRule rule,
                      std::vector<LookupStep> ladder = {lookup::articleOfBarcode()})
{
    return {.name = name,
            .splitter = split::wholeLine(),
            // A field that reaches past the end of a line is cut short at the line's end.
            .shorterLine = ShorterLine::Blanks,
            .blanksAfterRecord = true,
            .barcode = code,
            .quantity = quantity,
            .code = {std::move(rule)},
            .quantityRule = zeroIsOne(quantities::leadingNumber()),
            .zeroQuantity = ZeroQuantity::Write,
            .ladder = std::move(ladder),
            .report = reportKey(printed::codeOnly()),
            .progress = testo};
}

// Ties go to the even neighbour: "2.5" gives 2 and "3.5" gives 4. A field with a fraction after a
// comma yields no quantity instead of a shortened one, since vb::val takes only the point as
// decimal separator.
QuantityRule roundedHalfEven()
{
    return {QStringLiteral("rounded half-even"),
            [](const QString &field, ReadingState &) -> std::optional<double> {
                // The rounding is the rule; a comma that would cut the number is not.
                if (fractionAfterComma(field))
                    return std::nullopt;
                return vb::roundHalfEven(vb::val(field));
            }};
}

// The form is a function-local static because callers get a reference to it, which must outlive
// the call.
const ReportForm &codiceNonPresente()
{
    static const ReportForm form{
        QStringLiteral("codice non presente"), [](const NotFound &n, bool) -> std::vector<ReportLine> {
            return {{{QStringLiteral("Codice non presente :") + n.code, QString(), 0}}};
        }};
    return form;
}

} // namespace

TargetRule mergedByArticle()
{
    return {QStringLiteral("new order, one line per article"), [](Database &db, TargetInput &in) {
                std::vector<orders::Line> merged;
                std::vector<int> mergedFileLines;
                std::map<qint32, size_t> at;
                std::map<int, size_t> lineOf; // each reading-file line's merged line
                for (size_t i = 0; i < in.lines.size(); ++i) {
                    orders::Line &line = in.lines[i];
                    // merged.size() is the position the line will take if its article is new; for
                    // a known article try_emplace changes nothing and gives the earlier position.
                    // The line may be moved from only after this.
                    const auto [it, added] = at.try_emplace(line.articoli, merged.size());
                    lineOf[in.fileLines[i]] = it->second;
                    if (added) {
                        line.unitam = QStringLiteral("CT");
                        line.desfor = QStringLiteral(" ");
                        merged.push_back(std::move(line));
                        mergedFileLines.push_back(in.fileLines[i]);
                    } else {
                        // The first reading's barcode, pack and price stay.
                        merged[it->second].quantita += line.quantita;
                    }
                }
                // Packs and total are worked out only now, because they depend on the full
                // quantity of the article, negative readings included.
                for (orders::Line &line : merged) {
                    line.colli = orders::pezziRiga(line.quantita, line.imballo);
                    line.totrig = orders::totale::pezziAlCentesimo(line.colli, line.prezzo);
                }
                // The merged lines must be in place before the new input is built from in.lines,
                // and mergedFileLines must replace in.fileLines so that both vectors keep the same
                // length and order.
                in.lines = std::move(merged);
                TargetInput merging{in.order,    in.lines,   mergedFileLines, in.at,
                                    in.readings, in.working, in.into};
                TargetResult r = targets::newOrder().apply(db, merging);
                // Every reading merged into a line is in that line.
                for (const auto &[fileLine, i] : lineOf)
                    r.identita[fileLine] = r.identita[mergedFileLines[i]];
                return r;
            }};
}

void registerProfiles(Profiles &p)
{
    // DL734: a line of a seven-digit code alone, quantity 1; EASY: a blank quantity gives 1.
    p.add(testoLayout(QStringLiteral("DL734"), shortField(1, 13), shortField(14, 4),
                      codes::numberOrNotFound()));
    p.add(testoLayout(QStringLiteral("EASY"), {33, 13}, shortField(46, 4), codes::numberOrNotFound()));
    p.add(testoLayout(QStringLiteral("COOP"), {8, 13}, {21, 5}, codes::numberOrNotFound()));
    // Replaces the default single lookup with two steps, whose order counts: the second works on
    // the line's barcode, so the twelve-digit step has to come first.
    p.add(testoLayout(QStringLiteral("VELTRIA"), {1, 12}, {13, 4}, digits(12),
                      {steps::barcodeOfTwelveDigits(), steps::articleOfLineBarcode()}));
    // Both fields come out of one cell: the row source passes on column A alone, which for a .csv
    // file is the whole line, and the splitter cuts it at the semicolons.
    p.add({.name = QStringLiteral("DL734 CSV"),
           .splitter = split::separated(u';'),
           // A quantity below 0 takes goods back from the merged line.
           .signedQuantity = true,
           .barcode = {.column = 1},
           .quantity = {.column = 2},
           .code = {codes::firstThirteenOrNotFound()},
           .quantityRule = roundedHalfEven(),
           .ladder = {lookup::articleOfBarcode()},
           .report = reportKey(codiceNonPresente())});

    // The order of the entries matters, as the VELTRIA window picks the group and the "Testo"
    // button by index. The names "tes" and "csv" are the ones the window options refer to.
    const ui::Table frame = {{"Frame2", ui::Kind::Group, 360, 3000, 2895, 1215, "Tipo file"},
                             {"tes", ui::Kind::Radio, 480, 480, 855, 255, "Testo", "Frame2"},
                             {"csv", ui::Kind::Radio, 1800, 480, 855, 255, "CSV", "Frame2"}};
    const QString dl764 = QStringLiteral("Trasferimento Dati Datalogic 764");
    const QString dl734 = QStringLiteral("Programma di acquisizione Dati da terminalino Datalogic 734");
    const QString download = QStringLiteral("\\e-shop\\dwnldf734\\download.txt");

    WindowProfile dl734Window{.codeName = QStringLiteral("trxdl734"),
                              .caption = dl764,
                              .title = dl734,
                              .readingFile = download,
                              .fallbackFile = QStringLiteral("\\e-shop\\dwnldf734\\dati.csv"),
                              .fallbackOption = 1,
                              .controls = &fixed_position::controlli,
                              .extraControls = frame,
                              .maker = QString(),
                              .gate = ReportGate::Always};
    // The order is tied to fallbackOption above: 1 is the CSV entry, counting from 0, and goes
    // with dati.csv. The sheet wanted is "dati" whatever the file is called, so a .csv file under
    // another name, such as dati2.csv, fails as a missing sheet.
    dl734Window.options = {{"tes", QStringLiteral("Testo"), QStringLiteral("DL734")},
                           {"csv", QStringLiteral("CSV"), QStringLiteral("DL734 CSV"), true,
                            sheets::rows([](const QString &) { return QStringLiteral("dati"); }, {1}),
                            mergedByArticle(), DeletionRule::Keep}};
    p.add(std::move(dl734Window));

    p.add(WindowProfile{.codeName = QStringLiteral("trxveltria"),
                        .caption = dl764,
                        .title = dl734,
                        .readingFile = download,
                        .fallbackFile = QStringLiteral("\\e-shop\\inventario.txt"),
                        .options = {{"tes", QStringLiteral("Testo"), QStringLiteral("VELTRIA")}},
                        .controls = &fixed_position::controlli,
                        // Only the text import reads this window's files: no "CSV" is offered.
                        .extraControls = {frame[0], frame[1]},
                        .maker = QString(),
                        .gate = ReportGate::Always});

    WindowProfile easy = oneLayoutWindow(
        QStringLiteral("trxeasy"), QStringLiteral("Trasferimento EasyRetail"),
        QStringLiteral("Programma di acquisizione Dati"), QStringLiteral("EASY"), &fixed_position::controlli);
    easy.readingFile = QStringLiteral("\\easyretailpos\\movim.dat");
    easy.maker = QString();
    easy.gate = ReportGate::Always;
    p.add(std::move(easy));
    WindowProfile coop =
        oneLayoutWindow(QStringLiteral("trxcoop"), dl764,
                        QStringLiteral("Programma di acquisizione Dati da terminalino Datalogic Memorex"),
                        QStringLiteral("COOP"), &fixed_position::controlli);
    coop.readingFile = QStringLiteral("\\sm\\inve001.txt");
    coop.maker = QString();
    coop.gate = ReportGate::Always;
    p.add(std::move(coop));

    // The window names here must match the codeName of the windows added above, and the paths are
    // written out a second time, so a path changed in a window has to be changed here too.
    p.add(TerminalProfile{2, "COOP", "trxcoop", "\\sm\\inve001.txt", M::A});
    p.add(TerminalProfile{4, "EASY", "trxeasy", "\\easyretailpos\\movim.dat", M::A});
    p.add(TerminalProfile{6, "VELTRIA", "trxveltria", "\\e-shop\\inventario.txt", M::A});
    p.add(TerminalProfile{.number = 44,
                          .code = "DL734",
                          .window = "trxdl734",
                          .path = "\\e-shop\\dwnldf734\\download.txt",
                          .message = M::AOnSecond,
                          .secondPath = "\\e-shop\\dwnldf734\\dati.csv"});
}

} // namespace terminals::text_csv
