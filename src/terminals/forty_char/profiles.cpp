#include "terminals/forty_char/profiles.h"

#include "platform/print/ean.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"
#include "readings/readings.h"
#include "readings/rules.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/notfoundreport.h"
#include "terminals/fixed_position/controls.h"

namespace terminals::forty_char {

using namespace readings;

namespace {

using M = MessageKind;

const QString courier = QStringLiteral("courier new");

ReportForm barsForm(const QString &name, bool eightWhenZeros)
{
    return {name, [eightWhenZeros](const NotFound &n, bool) -> std::vector<ReportLine> {
                const bool eight = eightWhenZeros && n.kind == NotFound::Kind::Barcode;
                ReportLine line{
                    {nonTrovato + QStringLiteral("  ") + vb::format(n.quantity, QStringLiteral("000000")),
                     courier, 12}};
                addCode(line, n, n.drawable() ? reportBars(n.code, eight) : QString());
                return {line};
            }};
}

// The quantity field is not read: every reading counts 1.
QuantityRule one()
{
    return {QStringLiteral("always 1"),
            [](const QString &, ReadingState &) -> std::optional<double> { return 1; }};
}

Tracciato fortyLayout(const QString &name, Field code, Field quantity, std::vector<CodeRule> rules,
                      std::vector<LookupStep> ladder, const ReportForm &report)
{
    return {.name = name,
            .splitter = split::fixedWidth(40),
            .selection = {},
            // Every line of the group is cut after 40 characters or filled with blanks to 40.
            .shorterLine = ShorterLine::Blanks,
            .barcode = code,
            .quantity = quantity,
            .articleCode = {},
            .code = std::move(rules),
            .quantityRule = quantities::leadingNumber(),
            .zeroQuantity = ZeroQuantity::Write,
            .ladder = std::move(ladder),
            .report = reportKey(report),
            .progress = readingProgress};
}

WindowProfile window(const QString &codeName, const QString &caption, const QString &title,
                     const QString &layout)
{
    return fixed_position::window(codeName, caption, title, layout, ReportGate::Always);
}

// The windows of the SYPO form: its tab order, beginning at "Crea nuovo Ordine".
WindowProfile syposForm(const QString &codeName, const QString &title, const QString &layout)
{
    WindowProfile w = window(codeName, QStringLiteral("Trasferimento Dati da PDT3100"), title, layout);
    w.tabOrder = {"Command1", "annow", "numerow", "Annulla", "datorw", "desclw", "Check2", "numulw"};
    return w;
}

// SASSOVEND: bars for a code not found only when the shop asks for them, always for a missing
// article.
const ReportForm &sassovendReport()
{
    static const ReportForm form = forms::labels(QStringLiteral("SASSOVEND"), {BarsRule::From::FirstTwelve});
    return form;
}

const QString pdt3100 = QStringLiteral("Trasferimento Dati da PDT3100");
const QString honeywell = QStringLiteral("Trasferimento Dati Honeywell");
const QString honeyTitle = QStringLiteral("Programma di acquisizione Dati da terminalino HONEYWELL");

} // namespace

QString reportBars(const QString &code, bool eightWhenZeros)
{
    if (eightWhenZeros && code.startsWith(QStringLiteral("00000"))) {
        QString seven = vb::mid(code, 6, 7).leftJustified(7, u'0');
        return ean8(seven);
    }
    QString twelve = code.left(12).leftJustified(12, u'0');
    return ean13(twelve);
}

const ReportForm &eightOrThirteen()
{
    static const ReportForm form = barsForm(QStringLiteral("EAN-8 or EAN-13"), true);
    return form;
}

const ReportForm &thirteen()
{
    static const ReportForm form = barsForm(QStringLiteral("EAN-13"), false);
    return form;
}

CodeRule shortCodeRules()
{
    static const CodeRule cut = codes::cutAtBlank();
    return {QStringLiteral("short-code rules"),
            [](Reading &r, const QString &field, const Record &record, const Tracciato &layout) {
                cut.apply(r, field, record, layout);
                // The significant part: from the first digit 1-9 on. Under 8 characters it is an
                // article code; 8 beginning with "2" an in-store EAN-8 (check digit dropped); any
                // other is a barcode.
                const QString &ean = r.barcode;
                qsizetype first = 0;
                while (first < ean.size() && !(ean.at(first) >= u'1' && ean.at(first) <= u'9'))
                    ++first;
                const QString significant = ean.mid(first);
                if (significant.size() < 8)
                    r.articleCode = vb::cLng(vb::val(significant));
                else if (significant.size() == 8 && significant.startsWith(u'2'))
                    r.articleCode = vb::cLng(vb::val(significant.mid(1, 6)));
                else
                    r.articleCode = 0;
            }};
}

const std::vector<LookupStep> &shortCodeLadder()
{
    static const std::vector<LookupStep> ladder{lookup::barcodeOfCode(), lookup::articleOfBarcodeIfNone()};
    return ladder;
}

CodeRule unchanged()
{
    return {QStringLiteral("as cut"),
            [](Reading &r, const QString &field, const Record &, const Tracciato &) {
                r.barcode = field;
                r.shown = field;
            }};
}

void registerProfiles(Profiles &p)
{
    const std::vector<LookupStep> byBarcode{lookup::articleOfBarcode()};
    // A line that ends before its quantity (or inside it, without the zeros) reads a blank one:
    // quantity 0, and a line.
    p.add(fortyLayout(QStringLiteral("SYPO"), {20, 13}, shortField(34, 5), {codes::numberOrAsRead()},
                      byBarcode, thirteen()));
    // "2" and a code, a short article code too; characters 15 to 40 are not read.
    Tracciato dolphin = fortyLayout(QStringLiteral("DOLPHIN"), shortField(2, 13), {15, 26, 0, Ending::Unread},
                                    {shortCodeRules()}, shortCodeLadder(), thirteen());
    dolphin.records = {select::leading(QStringLiteral("2"))};
    dolphin.quantityRule = one(); // characters 15 to 40 are not read
    p.add(std::move(dolphin));
    // Letters or a blank line in the code are reported, not converted.
    p.add(fortyLayout(QStringLiteral("SASSOVEND"), {1, 13}, shortField(14, 5), {codes::numberOrNotFound()},
                      byBarcode, sassovendReport()));
    // A line of a code alone, shorter than 13 too: the code as written, a blank quantity (0).
    p.add(fortyLayout(QStringLiteral("HONEY3"), shortField(1, 13), shortField(18, 5),
                      {codes::numberOrNotFound()}, byBarcode, eightOrThirteen()));
    p.add(fortyLayout(QStringLiteral("HONEY"), shortField(1, 13), shortField(23, 5), {shortCodeRules()},
                      shortCodeLadder(), eightOrThirteen()));
    p.add(fortyLayout(QStringLiteral("HYPER"), {18, 13}, {31, 6}, {shortCodeRules()}, shortCodeLadder(),
                      thirteen()));

    WindowProfile syp =
        syposForm(QStringLiteral("trxsyp"),
                  QStringLiteral("Programma di acquisizione Dati da terminalino SYMBOL  PDT3100  con "
                                 "Hyperterminal"),
                  QStringLiteral("SYPO"));
    syp.readingFile = QStringLiteral("\\tarvek\\psy*.*");
    // The heading higher and wider for its long title; the bar as wide as the window.
    syp.changes = {{.name = "Label3", .place = std::array{120, 120, 5415, 900}},
                   {.name = "ProgressBar1", .place = std::array{120, 4680, 6855, 375}}};
    p.add(std::move(syp));
    WindowProfile dolphinWindow = syposForm(
        QStringLiteral("trxdolphin"), QStringLiteral("Programma di acquisizione Dati da terminalino DOLPHIN"),
        QStringLiteral("DOLPHIN"));
    dolphinWindow.readingFile = QStringLiteral("{cartella}coe*.*");
    p.add(std::move(dolphinWindow));
    // "Tipo Zado" and "Tipo Rode" read the same records.
    WindowProfile sassovend =
        syposForm(QStringLiteral("trxsassovend"),
                  QStringLiteral("Programma di acquisizione Dati da terminalino Sassovend"),
                  QStringLiteral("SASSOVEND"));
    sassovend.options = {{"zado", QStringLiteral("Tipo Zado"), QStringLiteral("SASSOVEND")},
                         {"rode", QStringLiteral("Tipo Rode"), QStringLiteral("SASSOVEND")}};
    sassovend.extraControls = {
        {"Frame1", ui::Kind::Group, 360, 3000, 3135, 1455, "Tipo Terminalino"},
        {"zado", ui::Kind::Radio, 240, 600, 1215, 255, "", "Frame1"},
        {"rode", ui::Kind::Radio, 1560, 600, 1215, 255, "", "Frame1"},
    };
    p.add(std::move(sassovend));
    // The Honeywell windows name the file they looked for.
    for (const auto &[codeName, layoutName] :
         {std::pair{"trxhoney3", "HONEY3"}, {"trxhoney", "HONEY"}, {"trxhoney2", "HONEY3"}}) {
        WindowProfile honey =
            window(QLatin1String(codeName), honeywell, honeyTitle, QLatin1String(layoutName));
        honey.messages.fileMissing = fileMancanteNominato;
        p.add(std::move(honey));
    }
    p.add(window(
        QStringLiteral("trxpdt3100HY"), pdt3100,
        QStringLiteral("Programma di acquisizione Dati da terminalino SYMBOL  PDT3100  con Hyperterminal"),
        QStringLiteral("HYPER")));

    p.add(TerminalProfile{14, "SYPO", "trxsyp", "\\tarvek\\*.*", M::A});
    p.add(TerminalProfile{29, "HYPER", "trxpdt3100HY", "\\PDT3100\\dati.txt", M::B});
    p.add(TerminalProfile{49, "DOLPHIN", "trxdolphin", "{cartella}coe*.*", M::B});
    p.add(TerminalProfile{51, "HONEY", "trxhoney",
                          "\\Documents and settings\\administrator\\documenti\\ID58841A907C my "
                          "documents\\downloadscanning\\ordi.dat",
                          M::D, true});
    p.add(TerminalProfile{52, "BHONEY", "trxhoney2", "\\hvordini\\ordini.txt", M::D});
    p.add(TerminalProfile{53, "HONEY3", "trxhoney3", "\\cloud\\ordini.txt", M::D});
    p.add(TerminalProfile{58, "SASSOVEND", "trxsassovend", "\\tuvo\\scambio\\dati.txt", M::D});
}

} // namespace terminals::forty_char
