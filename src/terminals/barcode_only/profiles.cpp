/*
 * Builds the registration data for a group of terminals whose reading files resolve an article
 * through its barcode and nothing else. Three kinds of record are added to the registry, tied
 * together by plain strings: a terminal profile names its window, and the window names its layout,
 * which says how a line is split, checked and turned into a quantity. One helper supplies the
 * defaults the layouts share, and registration then alters the few that differ before handing each
 * over. FRIMO's quantity conversion serves both the written quantity and the not-found report,
 * which round it differently.
 */
#include "terminals/barcode_only/profiles.h"

#include "platform/vb/vb.h"
#include "readings/readings.h"
#include "readings/rules.h"
#include "terminals/cipherlab/rules.h"
#include "terminals/engine/importprofile.h"
#include "terminals/fixed_position/controls.h"
#include "terminals/text_csv/sheetsource.h"

#include <cmath>
#include <limits>

// The barcode-only group: an article is found through its exact barcode alone. TPPOS, PERVA,
// DSISB, DSISA, DSISC, the workbooks of EXCEL and FERLA and the pipe records of FRIMO.
namespace terminals::barcode_only {

using namespace readings;

namespace {

using M = MessageKind;
using namespace family;

// The largest int stands for a restart point that a line count does not reach in practice.
constexpr int never = std::numeric_limits<int>::max();
constexpr ProgressRule onward{1000, ProgressRule::Base::Lines, never, ProgressRule::Restart::AtZero};
// Past 1000 the bar starts again.
constexpr ProgressRule again{1000, ProgressRule::Base::Lines, 1000, ProgressRule::Restart::AtStep};

// The ladder has a single step, so a code that is no barcode is not tried as anything else. The
// result is returned by value for callers to adjust: checks pushed onto code afterwards follow the
// number check placed here. A null report leaves the report key empty.
Tracciato barcodeLayout(const QString &name, Splitter splitter, Field code, Field quantity,
                        QuantityRule quantityRule, const ReportForm *report, ProgressRule progress)
{
    return {.name = name,
            .splitter = std::move(splitter),
            // Every line of the group's records of 40 is filled with blanks to 40 when shorter; the
            // separated ones read their columns.
            .shorterLine = ShorterLine::Blanks,
            .barcode = code,
            .quantity = quantity,
            .code = {codes::numberOrNotFound()},
            .quantityRule = std::move(quantityRule),
            .zeroQuantity = ZeroQuantity::Write,
            .ladder = {lookup::articleOfBarcode()},
            .report = report ? reportKey(*report) : QString(),
            .progress = progress};
}

// TPPOS: the number that the first 10 characters of the field begin with.
QuantityRule firstTen()
{
    // The cut comes before the number is read, so later characters can't change it: "000000001234"
    // is cut to "0000000012" and gives 12.
    return {QStringLiteral("first 10 characters"),
            [](const QString &field, ReadingState &) { return wholeQuantity(field.left(10)); }};
}

// FRIMO: field 7 in thousandths; below one unit it counts in hundredths. The line takes the
// whole part (1500 gives 1).
double frimoUnits(const QString &field)
{
    // Val reads the leading number and gives 0 for an empty field, which then stays 0 through both
    // divisions.
    const double q = vb::val(field);
    double a = q / 1000;
    // The test is on the whole part, so the scale changes at 1000: 1000 gives 1, while 999 gives
    // 9.99 and 500 gives 5.
    if (std::trunc(a) == 0)
        a = q / 100;
    return a;
}

// A field with decimals yields no quantity at all, which is different from yielding 0.
QuantityRule thousandths()
{
    return {QStringLiteral("thousandths"), [](const QString &field, ReadingState &) -> std::optional<double> {
                // The whole part of the units is the rule; decimals in the field are not.
                if (hasFraction(field))
                    return std::nullopt;
                // Truncation comes after the choice of scale: 250 becomes 2.5 and then 2, while 50
                // becomes 0.5 and then 0, which the layout's ZeroQuantity::Write covers.
                return std::trunc(frimoUnits(field));
            }};
}

const ReportForm &codeAndQuantity()
{
    // Built at the first call and kept for the whole run, so the returned reference stays valid.
    static const ReportForm form =
        printed::twoForms(QStringLiteral("code, quantity as read"), false, printed::SecondForm::QuantityRead);
    return form;
}

// TPPOS: the quantity as the number it reads as ("0005" prints 5, "2.5" prints 2,5).
const ReportForm &codeAndQuantityNumber()
{
    static const ReportForm form =
        printed::twoForms(QStringLiteral("code, quantity as a number"), false, printed::SecondForm::Quantity);
    return form;
}

const ReportForm &frimoForm()
{
    static const ReportForm form{
        QStringLiteral("FRIMO"), [](const NotFound &n, bool) -> std::vector<ReportLine> {
            // A code missing as a barcode is printed alone; the other kinds also carry the
            // quantity, formatted from the field's original text rather than from the truncated
            // number.
            if (n.kind == NotFound::Kind::Barcode)
                return {{{nonTrovato + n.code, QString(), 12}}};
            return {{{nonTrovato + n.code + u' ' + frimoReportQuantity(n.quantityText), QString(), 12}}};
        }};
    return form;
}

// Fixes the report gate to Always for the whole group; the layout argument must be the exact name
// of a Tracciato registered below.
WindowProfile window(const QString &codeName, const QString &caption, const QString &title,
                     const QString &layout, const QString &readingFile)
{
    return fixed_position::window(codeName, caption, title, layout, ReportGate::Always, readingFile);
}

const QString rode = QStringLiteral("Trasferimento Dati da DATALOGIC RODE");
const QString rodeTitle = QStringLiteral("Programma di acquisizione Dati da terminalino DATALOGIC RODE");

} // namespace

// Unlike the written quantity, the fraction is kept: 1500 prints "1,5" where the layout takes 1. A
// field of 50, or an empty one, has no whole unit and prints "1".
QString frimoReportQuantity(const QString &field)
{
    const double a = frimoUnits(field);
    if (std::trunc(a) == 0)
        return QStringLiteral("1");
    // Fixed notation with six decimals guarantees a point, so stripping zeros stops there and
    // can't eat those of a whole number: "10.000000" becomes "10." and then "10".
    QString text = QString::number(a, 'f', 6);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text.replace(u'.', u',');
}

QString excelSheetName(const QString &fileName)
{
    // The first 24 characters of the name; a shorter name whole. A ".csv" sheet is named after
    // the file without its extension.
    const QString name = fileName.left(24);
    return name;
}

// Each profile is completed before it is moved into the registry, since the local variable must
// not be relied on afterwards. Renaming a layout or a window means changing the string that refers
// to it too.
void registerProfiles(Profiles &p)
{
    const Splitter record40 = split::fixedWidth(40);

    Tracciato tppos = barcodeLayout(QStringLiteral("TPPOS"), split::separated(u'|'), {.column = 1},
                                    {.column = 2}, firstTen(), &codeAndQuantityNumber(), onward);
    // The quantity is in column 2, so a line must have at least two fields.
    tppos.code.push_back(fieldsAtLeast(2));
    p.add(std::move(tppos));
    // A line that ends inside its quantity reads the characters there, before it quantity 0.
    Tracciato perva = barcodeLayout(QStringLiteral("MSY"), record40, shortField(6, 13), shortField(3, 3),
                                    quantities::leadingNumber(), &codeAndQuantity(), onward);
    // Only lines starting with "2" are taken as records.
    perva.records = {select::leading(QStringLiteral("2"))};
    perva.shorterLine = ShorterLine::Blanks;
    // Its quantity is read with blanks passed over wherever they stand ("0 5" is 5).
    perva.blanksInNumbers = true;
    p.add(std::move(perva));
    // Restarts at 1000 like the rule named again, but from zero instead of from the step.
    p.add(barcodeLayout(QStringLiteral("RODE DSISB"), record40, {20, 13}, shortField(34, 6),
                        quantities::leadingNumber(), &codeAndQuantity(),
                        {1000, ProgressRule::Base::Lines, 1000, ProgressRule::Restart::AtZero}));
    // Both fields start one position further on than in RODE DSISB and DSISC.
    p.add(barcodeLayout(QStringLiteral("DSISA"), record40, {21, 13}, shortField(35, 6),
                        quantities::leadingNumber(), &codeAndQuantity(), again));
    p.add(barcodeLayout(QStringLiteral("DSISC"), record40, {20, 13}, shortField(34, 6),
                        quantities::leadingNumber(), &codeAndQuantity(), again));
    Tracciato excel = barcodeLayout(QStringLiteral("EXCEL"), split::separated(u';'), {.column = 1},
                                    {.column = 2}, quantities::leadingNumber(), &codeAndQuantity(),
                                    {10, ProgressRule::Base::Fixed, 1200, ProgressRule::Restart::AtStep});
    excel.code.push_back(fieldsAtLeast(2));
    p.add(std::move(excel));
    // The columns are the reverse of EXCEL's: quantity first, code second.
    p.add(barcodeLayout(QStringLiteral("EXCEL2"), split::wholeLine(), {.column = 2}, {.column = 1},
                        quantities::leadingNumber(), &codeAndQuantity(),
                        {3, ProgressRule::Base::Fixed, never, ProgressRule::Restart::AtZero}));
    Tracciato frimo = barcodeLayout(QStringLiteral("FRIMO"), split::separated(u'|'), {.column = 5},
                                    {.column = 7}, thousandths(), &frimoForm(), onward);
    frimo.records = {select::fieldValue({.column = 2}, QStringLiteral("TES"), false)};
    // Seven fields are required because the quantity is the seventh; the barcode in the fifth is
    // then present as well.
    frimo.code.push_back(fieldsAtLeast(7));
    p.add(std::move(frimo));

    p.add(window(QStringLiteral("trxtppos"), QStringLiteral("Trasferimento Dati per TPPOS"),
                 QStringLiteral("Programma di acquisizione Dati da terminalino TPPOS"),
                 QStringLiteral("TPPOS"), QStringLiteral("\\tppos\\flussi\\term\\generico.dat")));
    p.add(window(QStringLiteral("trxperva"), QStringLiteral("Trasferimento Dati da DATALOGIC PERVAS"),
                 QStringLiteral("Programma di acquisizione Dati da terminalino DATALOGIC PERVAS(MSY)"),
                 QStringLiteral("MSY"), QStringLiteral("\\msy\\rilevaz.txt")));
    p.add(window(QStringLiteral("trxdsisb"), rode, rodeTitle, QStringLiteral("RODE DSISB"),
                 QStringLiteral("\\tarvek\\dati\\daticedi.txt")));
    p.add(window(QStringLiteral("trxdsisa"), rode, rodeTitle, QStringLiteral("DSISA"),
                 QStringLiteral("\\programmi\\datalogic\\sisaterm\\dati\\invent.txt")));
    WindowProfile dsisac =
        window(QStringLiteral("trxdsisac"), rode, rodeTitle, QStringLiteral("DSISC"),
               QStringLiteral("\\programmi\\datalogic\\sisaterm\\dati\\ordini\\04\\daticedi*.*"));
    // Set for this window alone; the others in the group keep what the shared window helper gives.
    dsisac.missingAtLoad = MissingAtLoad::StayOpen;
    p.add(std::move(dsisac));

    const QString excelCaption = QStringLiteral("Trasferimento Dati - Formato record Excel");
    const QString excelTitle = QStringLiteral("Programma di acquisizione Dati File Excel (codice/quantita)");
    const QString completed =
        QStringLiteral("Operazione completata. Cliccare su OK per visualizzare l'ordine");
    WindowProfile excelWindow = window(QStringLiteral("trxexcel"), excelCaption, excelTitle,
                                       QStringLiteral("EXCEL"), QStringLiteral("\\areaftp\\dati_*.*"));
    // The sheet is named through excelSheetName, passed as a function; the second Excel window
    // passes none.
    excelWindow.source = sheets::rows(&excelSheetName, {1});
    excelWindow.messages.completed = completed;
    excelWindow.changes = {{.name = "ProgressBar1", .place = std::array{120, 4680, 6615, 375}}};
    p.add(std::move(excelWindow));
    WindowProfile excel2 = window(QStringLiteral("trxexcel2"), excelCaption, excelTitle,
                                  QStringLiteral("EXCEL2"), QStringLiteral("\\tarvek\\ordine_del*.*"));
    excel2.source = sheets::rows({}, {1, 3});
    excel2.messages.completed = completed;
    excel2.changes = {{.name = "ProgressBar1", .place = std::array{120, 4680, 6855, 375}}};
    excel2.progressMaximum = 1400;
    p.add(std::move(excel2));

    // The braces are passed on as they stand, and terminal 38 below carries the same text.
    p.add(window(QStringLiteral("trxfrimora"), QStringLiteral("Trasferimento Dati per Frimora"),
                 QStringLiteral("Programma di acquisizione Dati da terminalino Frimora"),
                 QStringLiteral("FRIMO"), QStringLiteral("{file_terminale}")));

    p.add(TerminalProfile{18, "TPPOS", "trxtppos", "\\tppos\\flussi\\term\\generico.dat", M::B});
    // This pattern is wider than the window's own "daticedi*.*"; the two strings are held
    // separately, so changing one leaves the other as it was.
    p.add(TerminalProfile{32, "DSISC", "trxdsisac",
                          "\\programmi\\datalogic\\sisaterm\\dati\\ordini\\04\\dati*.*", M::C});
    p.add(
        TerminalProfile{33, "DSISA", "trxdsisa", "\\programmi\\datalogic\\sisaterm\\dati\\invent.txt", M::C});
    p.add(TerminalProfile{34, "DSISB", "trxdsisb", "\\tarvek\\dati\\daticedi.txt", M::C});
    p.add(TerminalProfile{35, "EXCEL", "trxexcel", "\\areaftp\\dati_*.*", M::C});
    p.add(TerminalProfile{36, "PERVA", "trxperva", "\\msy\\rilevaz.txt", M::C});
    // FERLA has no layout of its own name: it opens trxexcel2, which reads with EXCEL2.
    p.add(TerminalProfile{37, "FERLA", "trxexcel2", "\\tarvek\\ordine_del*.*", M::C});
    p.add(TerminalProfile{38, "FRIMO", "trxfrimora", "{file_terminale}", M::C});
}

} // namespace terminals::barcode_only
