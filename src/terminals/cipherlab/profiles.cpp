#include "terminals/cipherlab/profiles.h"

#include "core/session.h"
#include "platform/vb/vb.h"
#include "readings/readings.h"
#include "readings/rules.h"
#include "terminals/cipherlab/rules.h"
#include "terminals/engine/aggiunge.h"
#include "terminals/engine/importprofile.h"
#include "terminals/fixed_position/controls.h"

#include <limits>

// The CipherLab and Windows CE group: C8001, C8000 (and its 8002 variant), C8200, DLWCE, the BHT
// order files of COSVALDE and the till-program order files of DOLC. No question before the
// not-found lines: they always print.
namespace terminals::cipherlab {

using namespace readings;

namespace {

using M = MessageKind;
using namespace family;

// 1000 over the lines, never back.
constexpr ProgressRule family20{1000, ProgressRule::Base::Lines, std::numeric_limits<int>::max(),
                                ProgressRule::Restart::AtZero};

const QString cipherlab8000 = QStringLiteral("Programma di acquisizione Dati da terminalino CIPHERLAB 8000");
const QString datalogicWce = QStringLiteral("Trasferimento Dati da DATALOGIC WCE");

// C8000: the code as read, with five zeros in front of an 8-character one; no code: reported.
CodeRule eightCharacters()
{
    return {QStringLiteral("8 characters"),
            [](Reading &r, const QString &field, const Record &, const Tracciato &) {
                r.barcode = field.size() == 8 ? QStringLiteral("00000") + field : field;
                r.shown = r.barcode;
                r.codeValid = !field.trimmed().isEmpty();
            }};
}

// DLWCE: 7 characters when column 8 is blank, else 12, as read.
CodeRule wceCode()
{
    return {QStringLiteral("7 or 12 characters"),
            [](Reading &r, const QString &, const Record &rec, const Tracciato &) {
                r.barcode = rec.text.left(rec.text.at(7) == u' ' ? 7 : 12);
                r.shown = r.barcode;
                r.codeValid = !r.barcode.trimmed().isEmpty();
            }};
}

// C8002: the unit of a found article follows the leading zeros of field 2.
CodeRule unitOfZeros()
{
    return {QStringLiteral("unit of leading zeros"),
            [](Reading &r, const QString &, const Record &rec, const Tracciato &) {
                const QString quantity = rec.fields.size() > 1 ? rec.fields.at(1) : QString();
                if (quantity.startsWith(QStringLiteral("00")))
                    r.unit = QStringLiteral("PZ");
                else if (quantity.startsWith(u'0'))
                    r.unit = QStringLiteral("BS");
            }};
}

// DOLC: when the second blank-separated piece of the line is a number, the line is made of
// those pieces (the code and quantity the first two); otherwise it is the 40-character record.
Splitter twoFormRecords()
{
    return {QStringLiteral("blank-separated or fixed 40"),
            [](const Record &row, ReadingState &, std::vector<Record> &out) {
                Record record = filledRecord(row.line, row.text, 40);
                const QStringList pieces = record.text.split(u' ');
                if (pieces.size() >= 2 && vb::isNumeric(pieces.at(1)))
                    record.fields = pieces;
                out.push_back(std::move(record));
            }};
}

// DOLC: the code and quantity are the first two pieces of a blank-separated line, otherwise
// characters 1-13 and 14-16.
CodeRule twoForms()
{
    return {QStringLiteral("blank-separated or fixed"),
            [](Reading &r, const QString &, const Record &rec, const Tracciato &) {
                QString code;
                if (rec.fields.size() >= 2) {
                    code = rec.fields.at(0);
                    r.quantityText = rec.fields.at(1);
                } else {
                    code = rec.text.left(13);
                    r.quantityText = rec.text.mid(13, 3);
                }
                const std::optional<double> q = wholeQuantity(r.quantityText);
                r.quantityValid = q.has_value();
                r.quantity = !q ? 0 : *q == 0 ? 1 : *q;
                if (const auto padded = zeroPadded(code)) {
                    r.barcode = *padded;
                } else {
                    r.barcode = code;
                    r.codeValid = !code.trimmed().isEmpty();
                }
                r.shown = r.barcode;
            }};
}

Tracciato layout(const QString &name, Splitter splitter, Field code, Field quantity,
                 std::vector<CodeRule> rules, QuantityRule quantityRule, std::vector<LookupStep> ladder,
                 const ReportForm *report)
{
    return {.name = name,
            .splitter = std::move(splitter),
            // Every line is cut or filled with blanks to 40 before its columns are taken.
            .shorterLine = ShorterLine::Blanks,
            .barcode = code,
            .quantity = quantity,
            .code = std::move(rules),
            .quantityRule = std::move(quantityRule),
            .zeroQuantity = ZeroQuantity::Write,
            .ladder = std::move(ladder),
            .report = report ? reportKey(*report) : QString(),
            .progress = family20};
}

const ReportForm &describedWithQuantity()
{
    static const ReportForm form = printed::described(QStringLiteral("described, quantity"), true);
    return form;
}
const ReportForm &described()
{
    static const ReportForm form = printed::described(QStringLiteral("described"), false);
    return form;
}
const ReportForm &codeAndBlank()
{
    static const ReportForm form =
        printed::twoForms(QStringLiteral("code and blank"), true, printed::SecondForm::CodeOnly);
    return form;
}

WindowProfile window(const QString &codeName, const QString &caption, const QString &title,
                     const QString &layout, const QString &readingFile)
{
    return fixed_position::window(codeName, caption, title, layout, ReportGate::Always, readingFile);
}

const QString fendo = QStringLiteral("C:\\programmi\\fendo\\dati.mdb");

} // namespace

void registerProfiles(Profiles &p)
{
    const Splitter record40 = split::fixedWidth(40);
    const Splitter commas40 = split::separated(u',', 40);

    Tracciato c8001 =
        layout(QStringLiteral("C8001"), record40, {2, 13}, shortField(17, 4), {codes::numberOrNotFound()},
               quantities::leadingNumber(),
               {steps::barcodeContaining(12), steps::articleOfFirstTwelve(), steps::articleOfLineBarcode()},
               &printed::codeOnly());
    c8001.records = {select::leading(QStringLiteral("R"))};
    p.add(std::move(c8001));

    Tracciato c8000 =
        layout(QStringLiteral("C8000"), commas40, {.column = 1}, {.column = 2},
               {fieldsAtLeast(2), eightCharacters()}, zeroIsOne(quantities::leadingNumber()),
               {steps::barcodeContaining(), steps::articleOfCharacters4To12(), steps::articleOfCodeItself()},
               &described());
    c8000.code = {eightCharacters(), fieldsAtLeast(2)};
    c8000.selection = {select::notBlank()};
    p.add(c8000);
    // "Aggiunge a Ordine" adds a quantity of 0 as 0. It reads the number "with a leading place for
    // the sign", and "5.5 after the comma gives 5.5": the line keeps both.
    c8000.name = QStringLiteral("C8000 aggiunge");
    c8000.quantityRule = quantities::decimalPoint();
    c8000.signedQuantity = true;
    p.add(std::move(c8000));

    Tracciato c8200 = layout(QStringLiteral("C8200"), commas40, {.column = 1}, {.column = 3},
                             {codes::numberOrNotFound(), fieldsAtLeast(3)}, quantities::leadingNumber(),
                             {lookup::articleOfBarcode()}, &describedWithQuantity());
    c8200.selection = {select::notBlank()};
    p.add(std::move(c8200));

    p.add(layout(QStringLiteral("C8002"), commas40, {.column = 1}, {.column = 2},
                 {codes::numberOrNotFound(), fieldsAtLeast(2), unitOfZeros()}, quantities::leadingNumber(),
                 {lookup::articleOfBarcode()}, &described()));

    p.add(layout(QStringLiteral("DLWCE"), record40, {1, 12}, shortField(21, 6), {wceCode()},
                 quantities::leadingNumber(), {steps::barcodeContaining(), steps::articleOfLineBarcode()},
                 &printed::codeOnly()));

    p.add(layout(QStringLiteral("BHT"), record40, {6, 13}, shortField(19, 5), {codes::numberOrAsRead()},
                 zeroIsOne(quantities::leadingNumber()), {lookup::articleOfBarcode()}, &codeAndBlank()));

    // Two forms: the first two blank-separated fields, or characters 1-13 and 14-16. The fixed form
    // of a barcode alone reads a blank quantity: 1; its quantity is read with blanks passed over
    // wherever they stand ("01 " is 1).
    Tracciato dolcLayout =
        layout(QStringLiteral("DOLC"), twoFormRecords(), {1, 13, 1}, {14, 3, 2, Ending::Short}, {twoForms()},
               zeroIsOne(quantities::leadingNumber()), {lookup::articleOfBarcode()}, &codeAndBlank());
    dolcLayout.blanksInNumbers = true;
    p.add(std::move(dolcLayout));

    WindowProfile c8001Window =
        window(QStringLiteral("trxc8001"), QStringLiteral("Trasferimento Dati da Cipherlab 8001 ZOZU"),
               cipherlab8000, QStringLiteral("C8001"), QStringLiteral("\\cipherlab\\8001\\prova.txt"));
    c8001Window.missingAtLoad = MissingAtLoad::StayOpen;
    p.add(std::move(c8001Window));

    WindowProfile c8000Window = window(QStringLiteral("trxc8000"), datalogicWce, cipherlab8000,
                                       QStringLiteral("C8000"), QStringLiteral("\\cipherlab\\dati.txt"));
    c8000Window.append = WindowProfile::Append{QStringLiteral("C8000 aggiunge"), targets::aggiungeAOrdine()};
    c8000Window.externalCatalogue = fendo;
    p.add(std::move(c8000Window));

    WindowProfile c8200Window =
        window(QStringLiteral("trxc8200"), QStringLiteral("Terminalino Cipherlab 8200"),
               QStringLiteral("Programma di acquisizione Dati da terminalino CIPHERLAB 8200"),
               QStringLiteral("C8200"), QStringLiteral("\\cipherlab\\{anno}*.txt"));
    c8200Window.append = WindowProfile::Append{{}, targets::aggiungeAOrdine()};
    c8200Window.externalCatalogue = fendo;
    // The PDF printer for this report only: the system printer stays as the user set it.
    c8200Window.reportToPdf = true;
    p.add(std::move(c8200Window));

    WindowProfile c8002Window =
        window(QStringLiteral("trxc8002"), datalogicWce,
               QStringLiteral("Programma di acquisizione Dati da terminalino CIPHERLAB 8001 Daruvel"),
               QStringLiteral("C8002"), QStringLiteral("\\trm\\dati.txt"));
    c8002Window.append = WindowProfile::Append{{}, targets::aggiungeAOrdine()};
    c8002Window.externalCatalogue = fendo;
    p.add(std::move(c8002Window));

    p.add(window(QStringLiteral("trxwce"), datalogicWce,
                 QStringLiteral("Programma di acquisizione Dati da terminalino DATALOGIC WCE"),
                 QStringLiteral("DLWCE"), QStringLiteral("\\term\\movim.txt")));

    WindowProfile cosval = window(QStringLiteral("trxcosval"), datalogicWce, cipherlab8000,
                                  QStringLiteral("BHT"), QStringLiteral("\\bht\\orders\\*.dat"));
    cosval.append = WindowProfile::Append{{}, targets::aggiungeAOrdine()};
    cosval.missingAtLoad = MissingAtLoad::StayOpen;
    p.add(std::move(cosval));

    WindowProfile dolc = window(QStringLiteral("trxdolcavia"), datalogicWce,
                                QStringLiteral("Programma di acquisizione Dati da terminalino "),
                                QStringLiteral("DOLC"), QStringLiteral("\\rufopdv\\ff\\ordine\\ORDINE*.*"));
    dolc.append = WindowProfile::Append{{}, targets::aggiungeAOrdine()};
    dolc.missingAtLoad = MissingAtLoad::StayOpen;
    p.add(std::move(dolc));

    p.add(TerminalProfile{9, "COSVALDE", "trxcosval", "\\BHT\\ORDERS\\*.DAT", M::A});
    p.add(TerminalProfile{12, "DOLC", "trxdolcavia", "\\rufopdv\\ff\\ordine\\ORDINE*.txt", M::A});
    p.add(TerminalProfile{31, "DLWCE", "trxwce", "\\term\\movim.txt", M::B});
    p.add(TerminalProfile{40, "C8000", "trxc8000", "\\cipherlab\\dati.txt", M::C});
    // The C8200 window builds its pattern from the current year.
    p.add(TerminalProfile{41, "C8200", "trxc8200", "\\cipherlab\\{anno}*.txt", M::B});
    p.add(TerminalProfile{42, "C8001", "trxc8001", "\\cipherlab\\8001\\prova.txt", M::B});
}

} // namespace terminals::cipherlab
