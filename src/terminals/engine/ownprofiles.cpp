#include "readings/rules.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/notfoundreport.h"

// The engine's own terminals: the PDT3100 window with its three layouts, the MOTOC window and the
// Top Sistemi window.
namespace terminals {

using namespace readings;

namespace {

const std::vector<LookupStep> &shortCodeLadder()
{
    static const std::vector<LookupStep> ladder{lookup::barcodeOfCode(), lookup::articleOfBarcodeIfNone()};
    return ladder;
}

Tracciato zadoLayout(const QString &name, int barcodeAt, int quantityAt)
{
    return {.name = name,
            .splitter = split::fixedWidth(40),
            // A shorter line is filled with blanks: a short code, a blank quantity.
            .shorterLine = ShorterLine::Blanks,
            .barcode = {barcodeAt, 13},
            // A line that ends before its quantity has a blank one, passed over.
            .quantity = shortField(quantityAt, 6),
            .code = {codes::cutAtBlank(), codes::shortCodes()},
            .quantityRule = quantities::leadingNumber(),
            .ladder = shortCodeLadder(),
            // A reading whose article is missing is found again by its code.
            .report = reportKey(ReportForm::PlainWithCodes),
            .progress = {1200, ProgressRule::Base::Lines}};
}

} // namespace

void registerEngineProfiles(Profiles &p)
{
    // The PDT3100 record ends with "000" at 37-39: a quantity one digit short or long moves it.
    Tracciato zado = zadoLayout(QStringLiteral("Tipo Zado"), 18, 31);
    zado.trailerAt = 37;
    zado.trailer = QStringLiteral("000");
    p.add(std::move(zado));
    p.add(zadoLayout(QStringLiteral("Tipo Rode"), 20, 33));
    // `tracciato_coop`
    p.add({.name = QStringLiteral("Dori Rovu"),
           .splitter = split::plusPieces(40),
           .recordPerLine = false,
           .shorterLine = ShorterLine::Blanks,
           // A piece of a lead character and a few digits: a short code, quantity 0.
           .barcode = shortField(2, 13),
           .quantity = shortField(15, 6),
           .code = {codes::numberOrNotFound()},
           .quantityRule = quantities::leadingNumber(),
           .zeroQuantity = ZeroQuantity::Write,
           .ladder = {lookup::articleOfBarcode()},
           .report = reportKey(ReportForm::Barcodes),
           .progress = {1200, ProgressRule::Base::Readings}});
    // `tracciato_motoc`: the article code lies inside the barcode field
    p.add({.name = QStringLiteral("MOTOC"),
           .splitter = split::fixedWidth(40),
           .shorterLine = ShorterLine::Blanks,
           .barcode = {18, 13},
           .quantity = {31, 6},
           .articleCode = {21, 9},
           .code = {codes::numberOrNone(), codes::ownArticleField()},
           .quantityRule = quantities::leadingNumber(),
           .ladder = {lookup::articleOfBarcode(), lookup::barcodeOfCode()},
           .progress = {1000, ProgressRule::Base::Lines}});
    // `tracciato_topsistemi`: record type "2" marks a reading
    p.add({.name = QStringLiteral("Top Sistemi"),
           .splitter = split::fixedWidth(40),
           .records = {select::leading(QStringLiteral("2"))},
           .shorterLine = ShorterLine::Blanks,
           .barcode = {4, 13},
           .quantity = shortField(24, 5), // a line of 23 characters or fewer: blank, passed over
           .code = {codes::numberOrNotFound()},
           .quantityRule = quantities::leadingNumber(),
           .ladder = {lookup::articleOfBarcode()},
           .progress = {1200, ProgressRule::Base::Lines}});

    p.add(WindowProfile{.codeName = QStringLiteral("trxpdt3100"),
                        .caption = QStringLiteral("Trasferimento Dati da PDT3100"),
                        .title =
                            QStringLiteral("Programma di acquisizione Dati da terminalino SYMBOL  PDT3100"),
                        .readingFile = QStringLiteral("\\PDT3100\\dati.txt"),
                        .options = {{"zado", QStringLiteral("Tipo Zado"), QStringLiteral("Tipo Zado")},
                                    {"rode", QStringLiteral("Tipo Rode"), QStringLiteral("Tipo Rode")},
                                    {"coopf", QStringLiteral("Dori Rovu"), QStringLiteral("Dori Rovu")}},
                        .exportButton = true});
    p.add(
        WindowProfile{.codeName = QStringLiteral("trxmotoc"),
                      .caption = QStringLiteral("Trasferimento Dati da Motorola Zado"),
                      .title = QStringLiteral("Programma di acquisizione Dati da terminalino MOTOROLA ZADO"),
                      .readingFile = QStringLiteral("\\tarvek\\dati{anno}*.*"),
                      .options = {{"zado", QStringLiteral("Tipo Zado"), QStringLiteral("MOTOC")},
                                  {"rode", QStringLiteral("Tipo.."), QStringLiteral("MOTOC")},
                                  {"coopf", QStringLiteral("Tipo...."), QStringLiteral("Dori Rovu")}},
                      .messages = {.noMatch = QStringLiteral("File non presente nella cartella tarvek")}});
    p.add(WindowProfile{
        .codeName = QStringLiteral("topsistemi"),
        .caption = QStringLiteral("Trasferimento Dati "),
        .title = QStringLiteral("Programma di acquisizione Dati Top  Sistemi"),
        .readingFile = QStringLiteral("\\opennet\\inputordini\\ordini.txt"),
        .options = {{"zado", QStringLiteral("Top Sistemi"), QStringLiteral("Top Sistemi")},
                    {"rode", QStringLiteral("Tipo Rode"), QStringLiteral("Top Sistemi"), false},
                    {"coopf", QStringLiteral("Dori Rovu"), QStringLiteral("Top Sistemi"), false}}});

    using M = MessageKind;
    p.add(TerminalProfile{3, "TOPSIS", "topsistemi", "\\opennet\\inputordini\\ordini.txt", M::A});
    p.add(TerminalProfile{16, "MOTOC", "trxmotoc", "\\tarvek\\dati*", M::B});
    p.add(TerminalProfile{21, "PDT3100", "trxpdt3100", "\\PDT3100\\dati.txt", M::B});
    p.add(TerminalProfile{27, "PDTCS", "trxpdt3100", "\\PDT3100\\dati.txt", M::B});
}

} // namespace terminals
