#include "terminals/meteor/profiles.h"

#include "core/session.h"
#include "readings/rules.h"
#include "terminals/engine/aggiunge.h"
#include "terminals/engine/importprofile.h"
#include "terminals/fixed_record/window.h"
#include "terminals/meteor/rules.h"

#include <limits>

// The Meteor 57-character readings (`tracciato_meteor`): a new order of every reading, an article
// not found included, or the readings added to the year's last order by their article codes.
namespace terminals::meteor {

using namespace readings;

namespace {

constexpr int negozio463 = 463;

// The bar restarts at 0 once past 1100 (the import); the append's never restarts.
constexpr ProgressRule barraImport{1000, ProgressRule::Base::Lines, 1100, ProgressRule::Restart::AtZero};
constexpr ProgressRule barraAggiunge{1000, ProgressRule::Base::Lines, std::numeric_limits<int>::max(),
                                     ProgressRule::Restart::AtZero};

struct Colonne
{
    Field articolo, quantita, barcode;
};
const Colonne standard{{1, 6}, {7, 5}, {12, 13}};
const Colonne colonne463{{52, 6}, {47, 5}, {1, 13}};

Tracciato tracciato(const QString &name, const Colonne &c)
{
    return {.name = name,
            .splitter = split::fixedWidth(57),
            .selection = {},
            // A shorter line is padded on the right with blanks to 57; a number is read with its
            // blanks ignored (two zeros, a 1, a 2 and a blank give 12).
            .signedQuantity = true,
            .shorterLine = ShorterLine::Blanks,
            .blanksInNumbers = true,
            .decimal = QStringLiteral("."),
            .barcode = c.barcode,
            .quantity = c.quantita,
            .articleCode = c.articolo,
            .code = {chiaveECodice()},
            .quantityRule = quantities::decimalPoint(),
            .zeroQuantity = ZeroQuantity::Write,
            .ladder = {barcodeDelCodiceSeManca(), articoloDellaChiave()},
            .report = {},
            .progress = barraImport};
}

// "Aggiunge a Ordine" reads the article code and the quantity only.
Tracciato lettoreAggiunge(const QString &name, const Colonne &c)
{
    Tracciato t = tracciato(name, c);
    t.code = {codiceStretto()}; // the barcode field stays unread
    t.quantityRule = quantitaAggiunta();
    // Read back with a point from the regional text, a fraction keeps only its whole part: no
    // decimal of this reading's, a fraction is listed.
    t.decimal.clear();
    t.ladder = {};
    t.progress = barraAggiunge;
    return t;
}

QString fileMeteor(const Session &session)
{
    // The file the dispatcher chose; opened some other way, the Meteor file of the drive.
    return session.file_acquisizione.isEmpty()
               ? session.unita_disco.text() + QStringLiteral("\\meteor\\dati1.dat")
               : session.file_acquisizione;
}

int opzioneDelNegozio(const Session &session)
{
    return session.codice_cedi == negozio463 ? 1 : 0;
}

} // namespace

void registerProfiles(Profiles &p)
{
    p.add(tracciato(QStringLiteral("METEOR"), standard));
    p.add(tracciato(QStringLiteral("METEOR 463"), colonne463));
    p.add(lettoreAggiunge(QStringLiteral("METEOR aggiunge"), standard));
    p.add(lettoreAggiunge(QStringLiteral("METEOR 463 aggiunge"), colonne463));

    // "trxmete2", ECO486's window for the shops without the EACQ file: the fixed-record window in
    // this window's places ("Ultimo ordine" as wide as "Primo Libero", so that its caption shows
    // whole); every shop's file goes, and nothing prints.
    WindowProfile w = fixed_record::fixedRecordWindow(
        QLatin1String(fixed_record::eco486Altra), fixed_record::trasferimentoMeteor,
        QStringLiteral("Programma di acquisizione Dati da terminalino METEOR a PC"),
        QStringLiteral("METEOR"));
    const std::vector<ControlChange> places{
        {"Label1", std::array{4440, 2640, 735, 240}},       {"annow", std::array{4440, 2880, 735, 285}},
        {"Label10", std::array{5760, 2640, 1095, 240}},     {"datorw", std::array{5760, 2880, 1215, 285}},
        {"Check1", std::array{4200, 3360, 1455, 255}},      {"numulw", std::array{5760, 3360, 1215, 285}},
        {"Check2", std::array{4200, 3720, 1455, 255}},      {"numerow", std::array{5760, 3720, 1215, 285}},
        {"ProgressBar1", std::array{240, 4200, 6495, 375}}, {"Command2", std::array{4920, 4680, 1815, 855}},
        {"Command1", std::array{4920, 4920, 1815, 855}},
    };
    w.changes.insert(w.changes.end(), places.begin(), places.end());
    w.options = {{.control = nullptr,
                  .caption = {},
                  .layout = QStringLiteral("METEOR"),
                  .appendLayout = QStringLiteral("METEOR aggiunge")},
                 {.control = nullptr,
                  .caption = {},
                  .layout = QStringLiteral("METEOR 463"),
                  .appendLayout = QStringLiteral("METEOR 463 aggiunge")}};
    w.optionOf = &opzioneDelNegozio;
    w.readingFile = QStringLiteral("\\meteor\\dati1.dat");
    w.readingPath = [](const Session &s) -> std::optional<QString> { return fileMeteor(s); };
    w.missingAtLoad = MissingAtLoad::StayOpen;
    w.gate = ReportGate::Never;
    w.keepsReadingFile = nullptr;
    w.target = nuovoOrdine();
    w.append = WindowProfile::Append{{}, targets::aggiungeAOrdine(&perCodice)};
    p.add(std::move(w));
}

} // namespace terminals::meteor
