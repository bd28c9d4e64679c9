#pragma once

#include <QString>
#include <vector>

// The layouts of the terminal reading files (`tracciato_lettura`): one row per layout, read by one
// import engine. A new terminal is a new row here (and a window profile in importprofile.cpp).
namespace terminals {

// A field of a fixed record: first position (from 1) and width; width 0 means "no such field".
struct Field
{
    int start = 0;
    int width = 0;
    bool present() const { return width > 0; }
};

// How a line becomes records.
enum class RecordShape
{
    Fixed,     // the whole line is one record
    PlusPieces // pieces separated by "+"; the text before the first "+" is no reading
};

// How the code field becomes the 13-character barcode that is looked up.
enum class BarcodeRule
{
    CutAtBlank,      // digits before the first blank moved right, zeros in front
    NumberOrNone,    // a number becomes 13 digits; anything else gives no barcode
    NumberOrNotFound // a number becomes 13 digits; anything else is reported as not found
};

// Whether (and how) an article code is taken besides the barcode.
enum class ArticleCodeRule
{
    None,
    ShortCodes, // short, in-store (2 + six digits + check) and ten-digit codes of the barcode
    OwnField    // a numeric field of its own in the record
};

// What a reading of quantity 0 does.
enum class ZeroQuantity
{
    Skip,
    Write
};

// One step of the catalogue lookup ladder.
enum class LookupStep
{
    BarcodeOfCode, // article code known: the first `codean` row of that `codare` gives the line barcode
    ArticleOfBarcodeIfNone, // no article code yet: `codean` searched on "keyean" for the barcode
    ArticleOfBarcode        // `codean` searched on "keyean" for the barcode; a hit replaces the article code
};

// The form of the report of the articles not found.
enum class ReportForm
{
    Plain,   // text lines in the printer's font
    Barcodes // courier lines with the code drawn as an EAN-13 barcode where the Part asks for it
};

// How the progress bar moves: it advances by scale / count after each reading that moves it and
// starts again at one step once past 1190.
struct ProgressRule
{
    enum class Base
    {
        Lines,
        Readings
    };
    int scale = 1200;
    Base base = Base::Lines;
};

struct Tracciato
{
    QString name;
    RecordShape shape = RecordShape::Fixed;
    int recordLength = 40;
    QChar recordType; // null: every line is a reading; otherwise the first character must be this
    Field barcode;
    Field quantity;
    Field articleCode;
    BarcodeRule barcodeRule = BarcodeRule::CutAtBlank;
    ArticleCodeRule articleCodeRule = ArticleCodeRule::None;
    ZeroQuantity zeroQuantity = ZeroQuantity::Skip;
    std::vector<LookupStep> ladder;
    ReportForm report = ReportForm::Plain;
    ProgressRule progress;
};

// Every layout of the engine's own terminals.
const std::vector<Tracciato> &tracciato_lettura();
// The row of that name, or nullptr.
const Tracciato *tracciato(const QString &name);

} // namespace terminals
