#include "terminals/telxon/profiles.h"

#include "readings/rules.h"
#include "terminals/engine/importprofile.h"
#include "terminals/telxon/ordine.h"
#include "terminals/telxon/record.h"

#include <limits>

namespace terminals::telxon {

using namespace readings;

namespace {

// The code exactly as read: not trimmed, not padded; a blank code is still a reading.
CodeRule comeLetto()
{
    return {QStringLiteral("exactly as read"),
            [](Reading &r, const QString &field, const Record &, const Tracciato &) {
                r.barcode = field;
                r.shown = field;
            }};
}

using ui::Kind;

const ui::Table &controlliTelxon()
{
    static const ui::Table table = {
        {"Command1", Kind::Button, 4920, 3840, 1815, 855, "Crea Ordine"},
        {"annow", Kind::Edit, 840, 2280, 735, 285, "", nullptr, ui::AlignRight, 4},
        {"numerow", Kind::Edit, 3000, 2280, 1215, 285, "", nullptr, ui::AlignRight | ui::ReadOnly, 5},
        {"Command2", Kind::Button, 4560, 2280, 1215, 285, "Primo libero"},
        {"datorw", Kind::Edit, 1320, 2760, 1215, 285, "", nullptr, ui::AlignRight, 10},
        {"desclw", Kind::Edit, 3000, 2760, 3615, 285},
        {"Annulla", Kind::Button, 5640, 240, 1215, 975, "Annulla"},
        {"Label1", Kind::Label, 120, 2280, 675, 255, "Anno"},
        {"Label2", Kind::Label, 2040, 2280, 900, 255, "Numero"},
        {"Label10", Kind::Label, 120, 2760, 1155, 255, "Data Ordine"},
        {"ProgressBar1", Kind::Progress, 240, 3360, 6495, 375},
    };
    return table;
}

} // namespace

void registerProfiles(Profiles &p)
{
    // Every reading is a line, so the engine looks nothing up: the order target does.
    // The quantity's value: "a leading sign and one decimal point are accepted", and the line
    // takes "the text of its numeric value": it keeps both.
    p.add({.name = tracciatoTelxon,
           .splitter = split::fixedWidth(17),
           .signedQuantity = true,
           // The missing columns of a short line read as blanks.
           .shorterLine = ShorterLine::Blanks,
           .decimal = QStringLiteral("."),
           .barcode = {1, 13},
           .quantity = shortField(14, 4), // a line of the code alone: quantity 0, a line
           .code = {comeLetto()},
           .quantityRule = quantities::decimalPoint(),
           .zeroQuantity = ZeroQuantity::Write,
           .progress = {1000, ProgressRule::Base::Lines, std::numeric_limits<int>::max()}});

    WindowProfile w =
        oneLayoutWindow(QStringLiteral("Trxtelex"), QStringLiteral("Trasferimento Dati da Telxon "),
                        QStringLiteral("Programma di acquisizione Dati da terminalino Telxon a PC"),
                        tracciatoTelxon, &controlliTelxon);
    // The shape of the name; the shop's code completes it at load.
    w.readingFile = QStringLiteral("{cartella}00???.DAT");
    w.readingPath = [](const Session &s) -> std::optional<QString> { return fileOrdineTelxon(s); };
    w.clientHeight = 4785;
    w.changes.push_back({"Label3", std::array{120, 360, 5175, 855}});
    w.primoLiberoButton = "Command2";
    w.notFoundFile = fileNonTrovati;
    // The Telxon file stays where it is; nothing is printed.
    w.deletion = DeletionRule::Keep;
    w.gate = ReportGate::Never;
    w.target = ordineTelxon();
    p.add(std::move(w));
}

} // namespace terminals::telxon
