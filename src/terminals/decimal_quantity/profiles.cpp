#include "terminals/decimal_quantity/profiles.h"

#include "core/session.h"
#include "platform/vb/vb.h"
#include "readings/rules.h"
#include "terminals/decimal_quantity/rules.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/notfoundreport.h"
#include "terminals/exchange/terminalsettings.h"
#include "terminals/fixed_position/controls.h"

#include <limits>

// The decimal-quantity group: a reading carries a quantity with decimals. Every code not found
// prints the same plain line with its code, without a question first.
namespace terminals::decimal_quantity {

using namespace readings;

namespace {

using M = MessageKind;

// The arrow and, right after it, the code; no quantity, in the printer's own font.
const ReportForm &codeAfterTheArrow()
{
    static const ReportForm form{QStringLiteral("code after the arrow"),
                                 [](const NotFound &n, bool) -> std::vector<ReportLine> {
                                     return {{{nonTrovato + n.code, QString(), 0}}};
                                 }};
    return form;
}

// The total is never started again (the bar holds at its end); NOVIL starts again at the step.
constexpr ProgressRule neverAgain{1000, ProgressRule::Base::Lines, std::numeric_limits<int>::max(),
                                  ProgressRule::Restart::AtStep};
constexpr ProgressRule novilBar{1000, ProgressRule::Base::Lines, 1200, ProgressRule::Restart::AtStep};

Tracciato layout(const QString &name, Splitter splitter, Field code, Field quantity)
{
    return {.name = name,
            .splitter = std::move(splitter),
            .selection = {},
            .barcode = code,
            .quantity = quantity,
            .articleCode = {},
            .code = {codes::numberOrNotFound()},
            .quantityRule = wholePartZeroIsOne(),
            .zeroQuantity = ZeroQuantity::Write,
            .ladder = {lookup::articleOfBarcode()},
            .report = reportKey(codeAfterTheArrow()),
            .progress = neverAgain};
}

WindowProfile window(const QString &codeName, const QString &caption, const QString &title,
                     const QString &layoutName, const QString &maker)
{
    WindowProfile w = fixed_position::window(codeName, caption, title, layoutName, ReportGate::Always);
    w.maker = maker;
    return w;
}

const QString dl764Caption = QStringLiteral("Trasferimento Dati Datalogic 764");
const QString havrimon = QStringLiteral("HAVRIMON").leftJustified(35);

QString mobyPath(const Session &session)
{
    // An unknown reference names no folder: a path that names no file.
    const QString folder = cartellaMoby(session.riferimento);
    return folder.isEmpty() ? QString() : session.unita_disco.text() + folder;
}

// None when the settings file cannot be read (the clerk is told why).
std::optional<QString> nivelaPath(const Session &session)
{
    const QString folder = impostazioni::cartellaNivela(session);
    return folder.isEmpty() ? std::nullopt : std::optional(folder + QStringLiteral("*.txt"));
}

} // namespace

void registerProfiles(Profiles &p)
{
    Tracciato dt734b = layout(QStringLiteral("DT734B"), split::separated(u'|'), {.column = 3}, {.column = 4});
    dt734b.selection = {select::notBlank()};
    // A line without its four fields is reported, never read as a reading of code 0.
    dt734b.code.push_back(fieldsAtLeast(4));
    // A quantity below 0 is the terminal's (its whole part 0 counting 1 as any other's).
    dt734b.signedQuantity = true;
    p.add(std::move(dt734b));

    // The group's quantity rule: "-2 stays -2".
    Tracciato wizard = layout(QStringLiteral("WIZARD"), split::separated(u'|'), {.column = 1}, {.column = 2});
    wizard.selection = {select::separatorWithin(u'|', 50), select::numericQuantity()};
    wizard.signedQuantity = true;
    p.add(std::move(wizard));

    Tracciato dl764 = layout(QStringLiteral("DL764"), dl764Fields(), {.column = 1}, {.column = 2});
    dl764.code = {dl764Code()};
    dl764.quantityRule = dl764Quantity();
    dl764.ladder = {lookup::barcodeOfCode(), lookup::articleOfBarcodeIfNone()};
    // The whole text converted by the regional format: its sign too.
    dl764.signedQuantity = true;
    p.add(std::move(dl764));

    Tracciato novil = layout(QStringLiteral("NOVIL"), novilReadings(), {2, 13}, {15, 6});
    novil.quantityRule = novilQuantity();
    novil.decimal = QStringLiteral(",");
    // Read first as the group reads it ("-2 stays -2"), then converted whole by the regional
    // format: its sign kept.
    novil.signedQuantity = true;
    novil.recordPerLine = false;
    novil.progress = novilBar;
    p.add(std::move(novil));

    // Six blanks, or none, give 1.
    // A shorter line is filled with blanks on the right to 40.
    Tracciato nivelaLayout =
        layout(QStringLiteral("NIVELA"), split::fixedWidth(40), {20, 13}, shortField(34, 6));
    nivelaLayout.shorterLine = ShorterLine::Blanks;
    nivelaLayout.decimal = QStringLiteral(".");
    // The group's quantity rule: "-2 stays -2".
    nivelaLayout.signedQuantity = true;
    p.add(std::move(nivelaLayout));

    WindowProfile dt734b_ =
        window(QStringLiteral("trxdl734b"), dl764Caption,
               QStringLiteral(
                   "Programma di acquisizione Dati da terminalino Datalogic 734(File C:\\TERM\\DATI.TXT)"),
               QStringLiteral("DT734B"), QString());
    dt734b_.heading = {QStringLiteral("Arial"), false};
    p.add(std::move(dt734b_));
    p.add(window(QStringLiteral("trxwizard"), dl764Caption,
                 QStringLiteral("Programma di acquisizione Dati da terminalino Datalogic 764"),
                 QStringLiteral("WIZARD"), havrimon));
    p.add(window(QStringLiteral("trxdl764"), dl764Caption,
                 QStringLiteral("Programma di acquisizione Dati da terminalino Datalogic 764"),
                 QStringLiteral("DL764"), havrimon));
    p.add(window(QStringLiteral("trxnovil"), QStringLiteral("Trasferimento Dati PDT3100-Gruppo PLENO"),
                 QStringLiteral("Programma di acquisizione Dati da Terminalino PDT3100-PLENO "),
                 QStringLiteral("NOVIL"), QString()));

    WindowProfile nivela =
        window(QStringLiteral("nivela"), QStringLiteral("Datalogic Skorpio"),
               QStringLiteral("Programma di acquisizione Dati da terminalino Datalogic Skorpio"),
               QStringLiteral("NIVELA"), havrimon);
    nivela.readingFile = QStringLiteral("*.txt");
    nivela.readingPath = &nivelaPath;
    // No file on the share: the message naming the pattern, then the window with "Uscita" only.
    nivela.missingAtLoad = MissingAtLoad::StayOpen;
    nivela.messages.noMatch = fileMancante + QStringLiteral("{file}");
    // The file found shows below the order boxes, the bar and the buttons a row lower.
    nivela.clientHeight = 7050;
    nivela.extraControls = {{"Label2", ui::Kind::Label, 120, 4680, 6855, 495}};
    nivela.fileLabel = "Label2";
    nivela.changes = {{.name = "ProgressBar1", .place = std::array{120, 5520, 6855, 375}},
                      {.name = "Command2", .place = std::array{120, 6120, 1815, 855}},
                      {.name = "Command5", .place = std::array{2640, 6120, 1815, 855}},
                      {.name = "Command1", .place = std::array{5160, 6120, 1815, 855}}};
    p.add(std::move(nivela));

    // Moby Open, Moby and the METEOR TS eacq file: ";" fields, the quantity by the Italian format.
    Tracciato moby = layout(QStringLiteral("MOBY"), split::separated(u';'), {.column = 5}, {.column = 7});
    moby.records = {mobyNotOtherType()};
    moby.selection = {select::notBlank(), mobyReading()};
    moby.code.push_back(fieldsAtLeast(7));
    moby.quantityRule = dl764Quantity();
    moby.signedQuantity = true;
    moby.progress = novilBar;
    p.add(std::move(moby));
    Tracciato eacq = layout(QStringLiteral("EACQ"), split::separated(u';'), {.column = 1}, {.column = 2});
    eacq.selection = {select::notBlank()};
    eacq.code.push_back(fieldsAtLeast(2));
    eacq.quantityRule = dl764Quantity();
    eacq.signedQuantity = true;
    eacq.progress = novilBar;
    p.add(std::move(eacq));

    const QString moby2Title = QStringLiteral("Programma di acquisizione Dati da Programma Moby");
    p.add(window(QStringLiteral("trxmoby2"), QStringLiteral("Trasferimento Dati MOBY OPEN"), moby2Title,
                 QStringLiteral("MOBY"), havrimon));
    WindowProfile mobyWindow =
        window(QStringLiteral("trxmoby"), dl764Caption, moby2Title, QStringLiteral("MOBY"), havrimon);
    mobyWindow.readingFile = QStringLiteral("\\moby\\doc*.txt");
    mobyWindow.readingPath = [](const Session &s) -> std::optional<QString> { return mobyPath(s); };
    p.add(std::move(mobyWindow));
    p.add(window(QStringLiteral("trxcrai"), dl764Caption,
                 QStringLiteral("Programma di acquisizione Dati da Programma METEOR TS "),
                 QStringLiteral("EACQ"), QString()));

    // The dispatcher looks where the windows of MOBY and NIVELA read.
    p.add(TerminalProfile{.number = 22,
                          .code = "MOBY",
                          .window = "trxmoby",
                          .path = "",
                          .message = M::B,
                          .wholeSetting = true,
                          .locate = [](Session &s, ReadingLookup &l) {
                              l.path = mobyPath(s);
                              return true;
                          }});
    p.add(TerminalProfile{23, "MOBY2", "trxmoby2", "\\opennet\\rilevaz\\mo01001.ord", M::B});
    p.add(TerminalProfile{39, "ZADO", "trxcrai", "\\tarvek\\eacq*.*", M::C});
    p.add(TerminalProfile{.number = 47,
                          .code = "NIVELA",
                          .window = "nivela",
                          .path = "",
                          .message = M::C,
                          .locate = [](Session &s, ReadingLookup &l) {
                              const std::optional<QString> path = nivelaPath(s);
                              l.path = path.value_or(QString());
                              return path.has_value();
                          }});
    p.add(TerminalProfile{17, "NOVIL", "trxnovil", "\\mc-bridge\\ord*.txt", M::B});
    p.add(TerminalProfile{43, "DL764", "trxdl764", "\\draveins\\dati.dat", M::A});
    p.add(TerminalProfile{45, "DT734B", "trxdl734b", "\\term\\dati.txt", M::A});
    p.add(TerminalProfile{46, "WIZARD", "trxwizard", "\\WIZARD\\TEXON.DAT", M::A});
}

} // namespace terminals::decimal_quantity
