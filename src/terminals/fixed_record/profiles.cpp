#include "terminals/fixed_record/profiles.h"

#include "core/session.h"
#include "readings/rules.h"
#include "terminals/cipherlab/rules.h"
#include "terminals/engine/importprofile.h"
#include "terminals/fixed_record/rules.h"
#include "terminals/fixed_record/window.h"

#include <limits>

// The fixed-record transfers: MasterPos and Meteor EACQ records (`tracciato_eacq`) and the TuoDi
// records (`tracciato_tuodi`), each into a new order or added to the last order of the year.
namespace terminals::fixed_record {

const char eco486Eacq[] = "trxmetex";
const char eco486Altra[] = "trxmete2";

using namespace readings;

namespace {

using M = MessageKind;

// 1000 spread over the lines, to the nearest whole step; an empty file gives step 0.
constexpr ProgressRule thousand{1000, ProgressRule::Base::Lines, std::numeric_limits<int>::max(),
                                ProgressRule::Restart::AtStep};

const QString meteorTitle = QStringLiteral("Programma di acquisizione Dati da terminalino METEOR a PC");

// A 40-character record of a line; every record gives a reading. Its quantity's value: "a leading
// sign and one decimal point are accepted", the point "whatever the system's settings": the line
// keeps both.
Tracciato record40(const QString &name, Field quantity, CodeRule code, QuantityRule quantityRule,
                   std::vector<LookupStep> ladder)
{
    return {.name = name,
            .splitter = split::fixedWidth(40),
            .signedQuantity = true,
            // The missing columns of a short line read as blanks.
            .shorterLine = ShorterLine::Blanks,
            .decimal = QStringLiteral("."),
            .barcode = {1, 13},
            .quantity = quantity,
            .code = {std::move(code)},
            .quantityRule = std::move(quantityRule),
            .zeroQuantity = ZeroQuantity::Write,
            .ladder = std::move(ladder),
            .report = reportKey(articoloNonTrovato()),
            .progress = thousand};
}

std::vector<LookupStep> eacqLadder()
{
    return {steps::internalCode(), steps::barcodeSeek()};
}

// ECO486: the shop's reference picks trxmetex or the 57-character window, and with the shop code
// the reading file both windows read.
bool eco486(Session &s, ReadingLookup &lookup)
{
    if (QString(s.riferimento_breve).left(4) == QLatin1String("EACQ")) {
        s.file_acquisizione =
            s.unita_disco + (s.conservaLetture() ? QStringLiteral("\\acuclient\\ovu\\dati.dat")
                                                 : QStringLiteral("\\meteor\\eacq.dat"));
        lookup.window = QLatin1String(eco486Eacq);
    } else {
        s.file_acquisizione = s.unita_disco + QStringLiteral("\\meteor\\dati1.dat");
        lookup.window = QLatin1String(eco486Altra);
    }
    lookup.path = s.file_acquisizione;
    return true;
}

} // namespace

void registerProfiles(Profiles &p)
{
    const QuantityRule value = quantities::decimalPoint();
    // The imports of Meteor and TuoDi write a quantity of 0 as 1; their appends add it as read.
    const QuantityRule zeroIsOne = family::zeroIsOne(value);

    // A record shorter than its quantity's place has a blank quantity: 0 (1 in a Meteor or TuoDi
    // import).
    p.add(record40(QStringLiteral("EACQ MasterPos"), shortField(34, 5), codiceEacq(), value, eacqLadder()));
    p.add(record40(QStringLiteral("EACQ Meteor"), shortField(36, 5), codiceEacq(), zeroIsOne, eacqLadder()));
    p.add(record40(QStringLiteral("EACQ Meteor aggiunge"), shortField(36, 5), codiceEacq(), value,
                   eacqLadder()));
    p.add(record40(QStringLiteral("TuoDi"), shortField(14, 5), barcodeTuodi(), zeroIsOne,
                   {steps::barcodeSeek()}));
    p.add(record40(QStringLiteral("TuoDi aggiunge"), shortField(14, 5), barcodeTuodi(), value,
                   {steps::barcodeSeek()}));

    WindowProfile masterpos =
        fixedRecordWindow(QStringLiteral("trxmasterpos"), trasferimentoMeteor,
                          QStringLiteral("Programma di acquisizione Dati da Master\\terminalino file EACQ"),
                          QStringLiteral("EACQ MasterPos"));
    masterpos.readingFile = QStringLiteral("\\masterpos\\terminalino\\eacq.dat");
    p.add(std::move(masterpos));

    WindowProfile metex =
        fixedRecordWindow(QLatin1String(eco486Eacq), trasferimentoMeteor, meteorTitle,
                          QStringLiteral("EACQ Meteor"), QStringLiteral("EACQ Meteor aggiunge"));
    // The file the dispatcher chose by the shop's customer code; before any choice, the usual one.
    metex.readingFile = QStringLiteral("\\meteor\\eacq.dat");
    metex.readingPath = [](const Session &s) -> std::optional<QString> {
        return s.file_acquisizione.isEmpty() ? s.unita_disco.text() + QStringLiteral("\\meteor\\eacq.dat")
                                             : s.file_acquisizione;
    };
    p.add(std::move(metex));

    WindowProfile tuodi =
        fixedRecordWindow(QStringLiteral("trxtuodi"), QStringLiteral("Trasferimento Dati da METEOR - TUODI"),
                          meteorTitle, QStringLiteral("TuoDi"), QStringLiteral("TuoDi aggiunge"));
    tuodi.readingFile = QStringLiteral("\\cis\\dati.dat");
    // The maker's city is not known here: its four places stay blank.
    tuodi.maker = QStringLiteral("HAVRIMON - ").leftJustified(16);
    tuodi.missingAtLoad = MissingAtLoad::StayOpen;
    p.add(std::move(tuodi));

    p.add(TerminalProfile{8, "MASTERPOS", "trxmasterpos", "\\MASTERPOS\\TERMINALINO\\EACQ.DAT", M::A});
    p.add(TerminalProfile{11, "TUODI", "trxtuodi", "\\CIS\\DATI.DAT", M::A});
    p.add(TerminalProfile{.number = 15,
                          .code = "ECO486",
                          .window = eco486Eacq,
                          .path = "",
                          .message = M::B,
                          .locate = &eco486,
                          .otherWindow = eco486Altra});
}

} // namespace terminals::fixed_record
