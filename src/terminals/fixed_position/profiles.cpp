#include "terminals/fixed_position/profiles.h"

#include "platform/vb/vb.h"
#include "readings/rules.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/notfoundreport.h"
#include "terminals/engine/sources.h"
#include "terminals/fixed_position/controls.h"

// The fixed-position group: DENSO, DRALI, PDTIFILE and the Globus Term order table.
namespace terminals::fixed_position {

using namespace readings;

namespace {

using M = MessageKind;

// The bar spreads 1000 over the lines and starts again at 0 past 1100.
constexpr ProgressRule denso{1000, ProgressRule::Base::Lines, 1100, ProgressRule::Restart::AtZero};
constexpr ProgressRule pdti{1200, ProgressRule::Base::Lines, 1190, ProgressRule::Restart::AtStep};

Tracciato barcodeLayout(const QString &name, Splitter splitter, Field code, Field quantity, CodeRule rule,
                        ProgressRule progress)
{
    return {.name = name,
            .splitter = std::move(splitter),
            .barcode = code,
            .quantity = quantity,
            .code = {std::move(rule)},
            .quantityRule = quantities::leadingNumber(),
            .ladder = {lookup::articleOfBarcode()},
            .report = reportKey(ReportForm::PlainWithCodes),
            .progress = progress};
}

// `codice aricolo`: up to 9 characters an article code, longer a barcode sought as it stands.
CodeRule globusCode()
{
    return {QStringLiteral("Globus code"),
            [](Reading &r, const QString &field, const Record &, const Tracciato &) {
                r.shown = field;
                if (field.size() > 9) {
                    r.barcode = field;
                    return;
                }
                // A short code that is no whole number is reported, never sought.
                const qint32 code = codeField(field);
                r.articleCode = code;
                r.codeValid = code != 0;
            }};
}

// A window of the group: its heading is upright.
WindowProfile groupWindow(const QString &codeName, const QString &caption, const QString &title,
                          const QString &layout)
{
    WindowProfile w = window(codeName, caption, title, layout);
    w.heading.italic = false;
    return w;
}

} // namespace

void registerProfiles(Profiles &p)
{
    // A shorter line is filled with blanks to 40: "12 followed by three blanks" reads 12, and so
    // does a code written shorter.
    Tracciato densoLayout = barcodeLayout(QStringLiteral("DENSO"), split::fixedWidth(40), {1, 13}, {17, 5},
                                          codes::numberOrNotFound(), denso);
    densoLayout.shorterLine = ShorterLine::Blanks;
    p.add(std::move(densoLayout));
    // A line too short to reach its quantity reads quantity 0 (passed over); PDTI's a quantity
    // written shorter, at 40-41, too.
    p.add(barcodeLayout(QStringLiteral("DRALI"), split::wholeLine(), {33, 13}, shortField(46, 4),
                        codes::numberOrAsRead(), denso));
    p.add(barcodeLayout(QStringLiteral("PDTIFILE"), split::wholeLine(), {26, 13}, shortField(40, 5),
                        codes::numberOrNotFound(), pdti));
    p.add({.name = QStringLiteral("GLOBUS"),
           .splitter = split::wholeLine(),
           .barcode = {.column = 1},
           .quantity = {.column = 2},
           .code = {globusCode()},
           .quantityRule = quantities::leadingNumber(),
           .ladder = {lookup::barcodeOfCode(), lookup::articleOfBarcodeIfNone()},
           .report = reportKey(ReportForm::PlainWithCodes),
           .progress = pdti});

    WindowProfile denso = groupWindow(
        QStringLiteral("trxdenso"), QStringLiteral("Trasferimento Dati da PDT3100"),
        QStringLiteral("Programma di acquisizione Dati da terminalino Denso"), QStringLiteral("DENSO"));
    denso.changes = {{.name = "Command1", .background = QColor(0xC0, 0xC0, 0xFF)}}; // light blue
    p.add(std::move(denso));
    p.add(groupWindow(QStringLiteral("trxdrali"), QStringLiteral("Trasferimento Dati da DRALI"),
                      QStringLiteral("Programma di acquisizione Dati da terminalino DRALI"),
                      QStringLiteral("DRALI")));

    WindowProfile pdtiWindow = groupWindow(
        QStringLiteral("trxPDTI"), QStringLiteral("Trasferimento Dati da PDTI"),
        QStringLiteral("Programma di acquisizione Dati da file PDTI.DATIXXXX"), QStringLiteral("PDTIFILE"));
    pdtiWindow.readingFile = QStringLiteral("\\tarvek\\pdti.dat*");
    // Every import writes the header: the number boxes and both check boxes never show.
    for (const char *name : {"desclw", "Check1", "numulw", "Check2", "numerow"})
        pdtiWindow.changes.push_back({.name = name, .addFlags = ui::Hidden});
    pdtiWindow.messages.fileMissing = QStringLiteral("Attenzione file non esiste");
    pdtiWindow.missingAtLoad = MissingAtLoad::StayOpen;
    p.add(std::move(pdtiWindow));

    WindowProfile globus =
        groupWindow(QStringLiteral("trxglobus"), QStringLiteral("Trasferimento Dati da PDT3100"),
                    QStringLiteral("Programma di acquisizione Dati da GLOBUS"), QStringLiteral("GLOBUS"));
    globus.changes.push_back({.name = "desclw", .addFlags = ui::Hidden});
    globus.extraControls = {{"Frame1", ui::Kind::Group, 120, 3000, 4095, 1455, "Tipo Terminalino"}};
    globus.gate = ReportGate::Never;
    globus.deletion = DeletionRule::Keep;
    globus.source = sources::accessTable(QStringLiteral("tb_ordine"),
                                         {QStringLiteral("codice aricolo"), QStringLiteral("colli")});
    p.add(std::move(globus));

    p.add(TerminalProfile{1, "DENSO", "trxdenso", "\\mexalbp\\dati\\pers\\klevo\\klevo.001\\dati.dat", M::A});
    p.add(TerminalProfile{5, "PDTIFILE", "trxPDTI", "\\tarvek\\PDTI.DAT*", M::A});
    p.add(TerminalProfile{19, "DRALI", "trxdrali", "\\solvane\\movim.dat", M::B});
    p.add(TerminalProfile{28, "GLOBUS", "trxglobus", "\\Programmi\\Globus Term\\Globus Term.mdb", M::B});
}

} // namespace terminals::fixed_position
