#include "terminals/label_printing/profiles.h"

#include "platform/vb/vb.h"
#include "readings/readings.h"
#include "readings/rules.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/notfoundreport.h"
#include "terminals/fixed_position/controls.h"

#include <limits>

// The label-printing group: OPTICON, QUIM, TORVEL, TORVE2, ALFACOD and VESSANDI. The readings not
// found print as labels whose bars come from the first 12 digits with the check digit worked anew
// (kept: the labels then scan).
namespace terminals::label_printing {

using namespace readings;

namespace {

using M = MessageKind;

const ReportForm &labels()
{
    static const ReportForm form = forms::labels(QStringLiteral("labels"), {BarsRule::From::FirstTwelve});
    return form;
}

// OPTICON and QUIM: 1000 over the lines, back to 0 past 1200. TORVEL: never back.
constexpr ProgressRule opticon{1000, ProgressRule::Base::Lines, 1200, ProgressRule::Restart::AtZero};
constexpr ProgressRule torvel{1000, ProgressRule::Base::Lines, std::numeric_limits<int>::max(),
                              ProgressRule::Restart::AtZero};

Tracciato labelLayout(const QString &name, Field code, Field quantity, ProgressRule progress)
{
    return {.name = name,
            .splitter = split::fixedWidth(40),
            // A shorter line is filled with blanks to 40.
            .shorterLine = ShorterLine::Blanks,
            .barcode = code,
            .quantity = quantity,
            .code = {codes::numberOrNotFound()},
            .quantityRule = quantities::leadingNumber(),
            .zeroQuantity = ZeroQuantity::Write,
            .ladder = {lookup::articleOfBarcode()},
            .report = reportKey(labels()),
            .progress = progress};
}

// VESSANDI: a heading (its code and its quantity both words) is passed over. A line with a code
// and no number for its quantity is a reading, listed with the quantity refused; a line with no
// second field at all is kept, so that it is reported.
Selection vessandiLines()
{
    return {QStringLiteral("code or quantity a number"), [](const Record &r, const Tracciato &) {
                return r.fields.size() < 2 || vb::isNumeric(r.fields.at(1)) || vb::isNumeric(r.fields.at(0));
            }};
}

WindowProfile window(const QString &codeName, const QString &caption, const QString &title,
                     const QString &layout)
{
    WindowProfile w = fixed_position::window(codeName, caption, title, layout);
    w.maker = QStringLiteral("HAVRIMON");
    return w;
}

const QString symbol = QStringLiteral("Programma di acquisizione Dati da terminalino SYMBOL  PDT3100");
const QString alfacod = QStringLiteral("Programma di acquisizione Dati da terminalino Programma ALFACOD");
const QString pdt3100 = QStringLiteral("Trasferimento Dati da PDT3100");

} // namespace

void registerProfiles(Profiles &p)
{
    // A line that ends before its quantity, or writes it shorter ("12" and no blanks after it),
    // reads the characters there: a blank quantity is a line of quantity 0.
    // Each reads a sign: OPTICON and QUIM "a sign and a point (the decimal separator) are
    // accepted"; for TORVEL, TORVE2 and ALFACOD a quantity "of zero or below zero is a number: the
    // line goes on like any other". QUIM's line takes the number "whole or with decimals"; OPTICON's
    // the text of a box of four characters, so that only a whole quantity "passes unchanged": its
    // fraction, as TORVEL's, is listed.
    for (Tracciato layout : {labelLayout(QStringLiteral("OPTICON"), {6, 13}, shortField(19, 4), opticon),
                             labelLayout(QStringLiteral("QUIM"), {1, 13}, shortField(30, 10), opticon),
                             labelLayout(QStringLiteral("TORVEL"), {18, 13}, shortField(31, 6), torvel),
                             labelLayout(QStringLiteral("ALFACOD"), {20, 13}, shortField(33, 5), torvel)}) {
        layout.signedQuantity = true;
        if (layout.name == QLatin1String("QUIM")) {
            layout.quantityRule = quantities::decimalPoint();
            layout.decimal = QStringLiteral(".");
        }
        p.add(std::move(layout));
    }
    Tracciato vessandi = labelLayout(QStringLiteral("VESSANDI"), {.column = 1}, {.column = 2}, torvel);
    vessandi.splitter = split::separated(u',', 40);
    vessandi.records = {vessandiLines()};
    vessandi.code = {codes::firstThirteenOrNotFound()};
    // The quantity read with a point, whatever the regional separator; no number: reported.
    vessandi.quantityRule = quantities::numberOnly();
    // Its quantity is a signed number; a fraction would keep only its whole part under the
    // decimal comma: listed.
    vessandi.signedQuantity = true;
    p.add(std::move(vessandi));

    WindowProfile opticonWindow = window(
        QStringLiteral("trxopticon"), QStringLiteral("Trasferimento Dati da Opticon"),
        QStringLiteral("Programma di acquisizione Dati da terminalino OPTICON"), QStringLiteral("OPTICON"));
    opticonWindow.readingFile = QStringLiteral("\\neto32\\download\\inv*.*");
    opticonWindow.maker = QStringLiteral("HAVRIMON").leftJustified(35);
    // "Crea nuovo Ordine" ends at the window's right edge (its place would run 15 twips past it).
    opticonWindow.changes = {{.name = "ProgressBar1", .place = std::array{120, 4680, 6855, 375}},
                             {.name = "Command1", .place = std::array{5265, 5280, 1815, 855}}};
    p.add(std::move(opticonWindow));
    WindowProfile quim =
        window(QStringLiteral("trxquim"), QStringLiteral("Trasferimento Dati DATALOGIC QUIM"),
               QStringLiteral("Programma di acquisizione Dati da terminalino DATALOGIC QUIM"),
               QStringLiteral("QUIM"));
    quim.heading.italic = false;
    p.add(std::move(quim));
    p.add(window(QStringLiteral("trxtorvel"), pdt3100, symbol, QStringLiteral("TORVEL")));
    p.add(window(QStringLiteral("trxtorvel2"), pdt3100, symbol, QStringLiteral("TORVEL")));
    WindowProfile alfacodWindow =
        window(QStringLiteral("trxalfacod"), pdt3100, alfacod, QStringLiteral("ALFACOD"));
    alfacodWindow.readingFile = QStringLiteral("\\f7400\\ordini.txt");
    p.add(std::move(alfacodWindow));
    p.add(window(QStringLiteral("trxvessandi"), pdt3100, alfacod, QStringLiteral("VESSANDI")));

    p.add(TerminalProfile{7, "VESSANDI", "trxvessandi",
                          "\\Documents and Settings\\CASSA\\Desktop\\DATI TERMINALINO\\prodotti.txt", M::A});
    p.add(TerminalProfile{20, "ALFACOD", "trxalfacod", "\\F7400\\ordini.txt", M::B});
    p.add(TerminalProfile{24, "TORVEL", "trxtorvel", "\\symbol\\inventario.txt", M::B});
    p.add(TerminalProfile{25, "TORVE2", "trxtorvel2", "\\symbol\\ordine.txt", M::B});
    p.add(TerminalProfile{26, "QUIM", "trxquim", "\\tarvek\\movim.dat", M::A});
    p.add(TerminalProfile{50, "OPTICON", "trxopticon", "\\neto32\\download\\inv*.*", M::B});
}

} // namespace terminals::label_printing
