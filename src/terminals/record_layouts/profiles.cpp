#include "terminals/record_layouts/profiles.h"

#include "platform/vb/format.h"
#include "platform/vb/vb.h"
#include "readings/readings.h"
#include "readings/rules.h"
#include "terminals/engine/aggiunge.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/notfoundreport.h"
#include "terminals/engine/targets.h"
#include "terminals/fixed_position/controls.h"
#include "terminals/forty_char/profiles.h"
#include "terminals/record_layouts/memorx.h"

namespace terminals::record_layouts {

using namespace readings;

namespace {

using M = MessageKind;
using forty_char::readingProgress;

const QString courier = QStringLiteral("courier new");

QString quantityText(double quantity)
{
    return vb::format(quantity, QStringLiteral("000000"));
}

// A quantity of 0 (or none) is written as 1.
QuantityRule zeroAsOne()
{
    return {QStringLiteral("0 as 1"), [](const QString &field, ReadingState &) {
                const std::optional<double> q = wholeQuantity(field);
                return q && *q == 0 ? std::optional<double>(1) : q;
            }};
}

// Records whose quantity is a 0 leave no trace. One whose quantity is missing or no number is a
// reading all the same, listed with its quantity refused (numberOnly).
Selection quantityNotZero()
{
    return {QStringLiteral("quantity not 0"), [](const Record &r, const Tracciato &layout) {
                const QString quantity = fieldOf(r, layout.quantity);
                // "0,5" and ".0" are no 0: they are read, and refused as written with decimals.
                return !vb::isNumeric(quantity) || hasFraction(quantity) ||
                       vb::valComma(vb::trim(quantity)) != 0;
            }};
}

// VELDA: the pieces of a text line at its lone LFs; a line with no LF (a file of CR LF lines) is a
// piece itself. The piece before the first LF, and the file's first line, are passed over when
// they are a heading: their code does not begin with a digit. Each piece is cut into fields at
// every two blanks.
Splitter veldaPieces()
{
    return {QStringLiteral("LF pieces, fields at two blanks"),
            [](const Record &row, ReadingState &, std::vector<Record> &out) {
                QStringList pieces = row.text.split(u'\n');
                const QString first = pieces.front().trimmed();
                const bool heading = !first.isEmpty() && !first.front().isDigit();
                if ((pieces.size() > 1 || row.line == 1) && heading)
                    pieces.removeFirst();
                for (const QString &piece : pieces)
                    if (!piece.trimmed().isEmpty())
                        out.push_back({row.line, piece, piece.split(QStringLiteral("  "))});
            },
            {}};
}

// VELDA: field 1 unchanged; a record with no fifth field is reported.
CodeRule veldaCode()
{
    return {QStringLiteral("field 1 unchanged, five fields"),
            [](Reading &r, const QString &field, const Record &record, const Tracciato &) {
                r.barcode = field;
                r.shown = field;
                if (record.fields.size() < 5) {
                    r.codeValid = false;
                    r.shown = record.text;
                    r.shownIsRecord = true;
                }
            }};
}

// MEMORX3: heading ("Codice"), blank and code-less lines are no readings.
Selection memorxReadings()
{
    return {QStringLiteral("code a number, not 0"), [](const Record &r, const Tracciato &) {
                if (r.text.startsWith(QStringLiteral("Codice")) || r.text.trimmed().isEmpty())
                    return false;
                const QString code = r.fields.value(0);
                return vb::isNumeric(code) && vb::val(code) != 0;
            }};
}

CodeRule memorxCode()
{
    return {QStringLiteral("number, 13 digits"),
            [](Reading &r, const QString &field, const Record &, const Tracciato &) {
                r.barcode = vb::format(vb::val(field), QStringLiteral("0000000000000")).left(13);
                r.shown = r.barcode;
            }};
}

// XXXXX: the code is the 13 characters from the first run of eight digits, the quantity the 6
// after it, the text before the code is kept for the report. A line with no such run has no code.
Splitter xxxxxFields()
{
    return {
        QStringLiteral("first run of eight digits"),
        [](const Record &row, ReadingState &, std::vector<Record> &out) {
            const QString &line = row.text;
            int run = 0;
            qsizetype eighth = -1;
            for (qsizetype i = 0; i < line.size() && eighth < 0; ++i) {
                run = line.at(i).isDigit() && line.at(i).unicode() < 128 ? run + 1 : 0;
                if (run == 8)
                    eighth = i;
            }
            if (eighth < 0) {
                out.push_back({row.line, line, {line, QString(), QString()}});
                return;
            }
            const qsizetype first = eighth - 7;
            Record record{row.line, line, {line.left(first), line.mid(first, 13), line.mid(first + 13, 6)}};
            // The text after the quantity is not read; a second code there (a run of eight digits,
            // an EAN-8 as well as the start of a longer one) is two lines joined.
            run = 0;
            for (qsizetype i = first + 19; i < line.size(); ++i) {
                run = line.at(i).isDigit() && line.at(i).unicode() < 128 ? run + 1 : 0;
                if (run == 8) {
                    record.damage = Damage::Joined;
                    break;
                }
            }
            out.push_back(std::move(record));
        },
        {}};
}

CodeRule xxxxxCode()
{
    return {QStringLiteral("run of digits as cut"),
            [](Reading &r, const QString &field, const Record &record, const Tracciato &) {
                r.barcode = field;
                r.shown = field;
                if (field.isEmpty()) {
                    r.codeValid = false;
                    r.shown = record.text;
                    r.shownIsRecord = true;
                }
            }};
}

// XXXXX's report: the text before the code after the quantity, then EAN-13 bars.
const ReportForm &xxxxxReport()
{
    static const ReportForm form{
        QStringLiteral("text before the code"), [](const NotFound &n, bool) {
            const qsizetype at = n.code.isEmpty() || n.codeIsRecord ? -1 : n.raw.indexOf(n.code);
            const QString before = at < 0 ? n.raw : n.raw.left(at);
            ReportLine line{
                {nonTrovato + QStringLiteral("  ") + quantityText(n.quantity) + before, courier, 12}};
            // A line without a code is all printed before.
            if (at >= 0)
                addCode(line, n, n.drawable() ? forty_char::reportBars(n.code, false) : QString());
            return std::vector<ReportLine>{line};
        }};
    return form;
}

// MEMORX3's report: bars of 20 points for a code not found (only with a quantity), 24 for a
// missing article.
const ReportForm &memorxReport()
{
    static const ReportForm form{
        QStringLiteral("MEMORX3"), [](const NotFound &n, bool) -> std::vector<ReportLine> {
            const bool code = n.kind == NotFound::Kind::Barcode;
            if (code && n.quantity == 0)
                return {};
            ReportLine line{{nonTrovato + QStringLiteral("  ") + quantityText(n.quantity), courier, 12}};
            addCode(line, n, n.drawable() ? forty_char::reportBars(n.code, true) : QString(),
                    code ? 20.0 : 24.0);
            return {line};
        }};
    return form;
}

Tracciato layout(const QString &name, Splitter splitter, Field code, Field quantity, CodeRule rule,
                 const ReportForm &report, ProgressRule progress = readingProgress)
{
    return {.name = name,
            .splitter = std::move(splitter),
            .selection = {},
            .barcode = code,
            .quantity = quantity,
            .articleCode = {},
            .code = {std::move(rule)},
            .quantityRule = quantities::leadingNumber(),
            .zeroQuantity = ZeroQuantity::Write,
            .ladder = {lookup::articleOfBarcode()},
            .report = reportKey(report),
            .progress = progress};
}

WindowProfile window(const QString &codeName, const QString &caption, const QString &title,
                     const QString &layoutName, ReportGate gate = ReportGate::Always)
{
    return fixed_position::window(codeName, caption, title, layoutName, gate);
}

} // namespace

void registerProfiles(Profiles &p)
{
    const ReportForm &thirteen = forty_char::thirteen();
    const ReportForm &eightOr13 = forty_char::eightOrThirteen();

    // A line of 14 characters or fewer: quantity 0, and a line.
    Tracciato falcon = layout(QStringLiteral("FALCON"), split::fixedWidth(25), {1, 13}, shortField(15, 8),
                              forty_char::shortCodeRules(), thirteen);
    falcon.shorterLine = ShorterLine::Blanks; // filled with blanks to 25
    falcon.ladder = forty_char::shortCodeLadder();
    p.add(std::move(falcon));

    Tracciato velda =
        layout(QStringLiteral("VELDA"), veldaPieces(), {.column = 1}, {.column = 5}, veldaCode(), eightOr13,
               {1000, ProgressRule::Base::Lines, 1999, ProgressRule::Restart::AtStep});
    velda.lineEnd = LineEnd::LoneLfInLine;
    velda.quantityRule = zeroAsOne();
    p.add(std::move(velda));

    // A line that ends before its quantity is passed over without a trace, as a quantity of 0.
    Tracciato brezzio = layout(QStringLiteral("BREZZIO"), split::wholeLine(), {24, 13}, shortField(44, 6),
                               codes::numberOrNotFound(), thirteen);
    brezzio.passOver = {quantityNotZero()};
    brezzio.quantityRule = quantities::numberOnly();
    p.add(std::move(brezzio));

    Tracciato memorx = layout(QStringLiteral("MEMORX3"), split::separated(u';', 25), {.column = 1},
                              {.column = 2}, memorxCode(), memorxReport(),
                              {1200, ProgressRule::Base::Lines, 1150, ProgressRule::Restart::AtStep});
    memorx.records = {select::notHeading(QStringLiteral("Codice"))};
    memorx.selection = {memorxReadings()};
    // A quantity that is no number (or a line with no ";") is reported, never taken from before.
    memorx.quantityRule = quantities::numberOnly();
    p.add(std::move(memorx));

    // The code is what the line holds of its 13 characters; the quantity the 6 after it, 0 when the
    // line ends before them.
    Tracciato xxxxxLayout =
        layout(QStringLiteral("XXXXX"), xxxxxFields(), {.column = 2, .ending = Ending::Short},
               {.width = 6, .column = 3, .ending = Ending::Short}, xxxxxCode(), xxxxxReport(),
               {1200, ProgressRule::Base::Lines, 1200, ProgressRule::Restart::ShowZero});
    xxxxxLayout.quantityDigits = 6; // its six characters
    p.add(std::move(xxxxxLayout));

    Tracciato pdt6100 = layout(QStringLiteral("PDT6100"), split::repeatingGroups(105, 22), {1, 13}, {14, 7},
                               forty_char::unchanged(), thirteen,
                               {1, ProgressRule::Base::Fixed, 1200, ProgressRule::Restart::AtZero});
    pdt6100.passOver = {quantityNotZero()};
    pdt6100.recordPerLine = false;
    pdt6100.quantityRule = quantities::numberOnly();
    p.add(std::move(pdt6100));

    // The quantity may be written shorter: a code, five blanks and 12 read 12.
    Tracciato pdt630 = layout(QStringLiteral("PDT630"), split::fixedWidth(25), {1, 13}, shortField(14, 8),
                              codes::numberOrNotFound(), eightOr13);
    pdt630.selection = {select::notBlank()};
    pdt630.shorterLine = ShorterLine::Blanks; // padded with blanks to 25
    p.add(std::move(pdt630));

    Tracciato luma = layout(QStringLiteral("LUMA"), split::wholeLine(), {29, 13}, {42, 4},
                            codes::numberOrAsRead(), thirteen);
    luma.records = {select::leading(QStringLiteral("2"))};
    // The code is what the line holds of its 13 characters (none when it is shorter); the quantity
    // reads blanks as nothing: a blank one is 1.
    luma.shorterLine = ShorterLine::Blanks;
    luma.quantityRule = zeroAsOne();
    p.add(luma);
    // "Aggiunge a Ordine": the same records; the target looks them up and a quantity 0 stays 0.
    luma.name = QStringLiteral("LUMA aggiunge");
    luma.quantityRule = quantities::leadingNumber();
    luma.ladder = {};
    luma.report = reportKey(forms::recordNonTrovato());
    p.add(std::move(luma));

    WindowProfile falconWindow =
        window(QStringLiteral("trxfalcon"), QStringLiteral("Trasferimento Dati da PSC"),
               QStringLiteral("Programma di acquisizione Dati da terminalino PSC"), QStringLiteral("FALCON"),
               ReportGate::WhenSetting);
    falconWindow.readingFile = QStringLiteral("\\hvterminal\\ordini.txt");
    p.add(std::move(falconWindow));
    WindowProfile velda_ = window(QStringLiteral("varsenica"), QStringLiteral("Trasferimento Dati "),
                                  QStringLiteral("Programma di acquisizione Dati da terminalino HONEYWELL"),
                                  QStringLiteral("VELDA"));
    velda_.messages.fileMissing = fileMancanteNominato;
    p.add(std::move(velda_));
    WindowProfile brezzioWindow =
        window(QStringLiteral("trxbrezzio"), QStringLiteral("Trasferimento Dati da Brezzio-Rode"),
               QStringLiteral("Programma di acquisizione Dati da terminalino Brezzio-Rode"),
               QStringLiteral("BREZZIO"));
    brezzioWindow.readingFile = QStringLiteral("\\MC3000\\dati\\*.txt");
    brezzioWindow.messages.noMatch = QStringLiteral(" Attenzione !! File terminalino non esiste ");
    brezzioWindow.missingAtLoad = MissingAtLoad::StayOpen;
    p.add(std::move(brezzioWindow));
    WindowProfile memorxWindow =
        window(QStringLiteral("trxmemorx3"), QStringLiteral("Trasferimento Dati da MEMORX3"),
               QStringLiteral("Programma di acquisizione Dati da terminalino MEMORX3"),
               QStringLiteral("MEMORX3"), ReportGate::WhenSetting);
    memorxWindow.maker = QStringLiteral("HAVRIMON ");
    memorxWindow.target = targets::datedToday(targets::newOrder());
    p.add(std::move(memorxWindow));
    WindowProfile xxxxx =
        window(QStringLiteral("trxpdtxxx"), QStringLiteral("Trasferimento Dati "),
               QStringLiteral("Programma di acquisizione Dati da terminalino"), QStringLiteral("XXXXX"));
    xxxxx.maker = QStringLiteral("HAVRIMON");
    xxxxx.target = targets::datedToday(targets::newOrderSplitByType({2, 3}));
    xxxxx.ordersMessage = true;
    p.add(std::move(xxxxx));
    p.add(window(QStringLiteral("trxpdt6100"), QStringLiteral("Trasferimento Dati da PDT3100"),
                 QStringLiteral("Programma di acquisizione Dati da terminalino SYMBOL  PDT6100"),
                 QStringLiteral("PDT6100")));
    WindowProfile pdt630Window =
        window(QStringLiteral("trxpdt630"), QStringLiteral("Trasferimento Dati da PDT630"),
               QStringLiteral("Programma di acquisizione Dati da terminalino GENERAL CODE  PDT630"),
               QStringLiteral("PDT630"), ReportGate::WhenSetting);
    pdt630Window.centred = true;
    p.add(std::move(pdt630Window));
    WindowProfile luma_ = window(QStringLiteral("trxsluma"), QStringLiteral("Trasferimento Dati da Symbol"),
                                 QStringLiteral("Programma di acquisizione Dati da terminalino SYMBOL"),
                                 QStringLiteral("LUMA"));
    luma_.readingFile = QStringLiteral("\\ftp_Kd\\ricevuti\\ord*.*");
    luma_.missingAtLoad = MissingAtLoad::StayOpen;
    luma_.changes = {{.name = "desclw", .place = std::nullopt, .caption = nullptr, .addFlags = ui::Hidden}};
    luma_.append = WindowProfile::Append{QStringLiteral("LUMA aggiunge"), targets::aggiungeAOrdine()};
    p.add(std::move(luma_));

    p.add(TerminalProfile{.number = 10,
                          .code = "MEMORX3",
                          .window = "trxmemorx3",
                          .path = "\\prova\\letture.csv",
                          .message = M::A,
                          .locate = &riceviMemorx});
    p.add(TerminalProfile{13, "LUMA", "trxsluma", "\\Ftp_Kd\\ricevuti\\ORD*.*", M::A});
    p.add(TerminalProfile{30, "PDT630", "trxpdt630", "\\archivio.txt", M::B});
    p.add(TerminalProfile{48, "FALCON", "trxfalcon", "\\HVTerminal\\ordini.txt", M::B});
    p.add(TerminalProfile{54, "VELDA", "varsenica", "\\tarvek\\ordine*.*", M::D});
    p.add(TerminalProfile{55, "XXXXX", "trxpdtxxx", "\\tarvek\\ordine.txt", M::D});
    p.add(TerminalProfile{56, "PDT6100", "trxpdt6100", "\\tarvek\\filedati.001", M::D});
    p.add(TerminalProfile{57, "BREZZIO", "trxbrezzio", "\\mc3000\\dati\\*.txt", M::D});
}

} // namespace terminals::record_layouts
