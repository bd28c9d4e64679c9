/*
 * Holds the table of record layouts for the terminal reading files and finds one of its rows by
 * name. The table is built once, on the first call, and then shared, so the references and
 * pointers handed out point into the same static vector and nobody frees them.
 */
#include "terminals/engine/tracciato.h"

namespace terminals {

const std::vector<Tracciato> &tracciato_lettura()
{
    using enum LookupStep;
    // Rows are filled by position, so their values must keep the order of the members of
    // Tracciato. The three fields after the record type (barcode, quantity, article code) share
    // one type: swapping two still compiles and reads the wrong columns. With {18, 13} the barcode
    // takes columns 18 to 30 and {31, 6} starts right after it; an empty {} has width 0 and counts
    // as absent.
    static const std::vector<Tracciato> rows = {
        {QStringLiteral("Tipo Zado"),
         RecordShape::Fixed,
         40,
         QChar(),
         {18, 13},
         {31, 6},
         {},
         BarcodeRule::CutAtBlank,
         ArticleCodeRule::ShortCodes,
         ZeroQuantity::Skip,
         {BarcodeOfCode, ArticleOfBarcodeIfNone},
         ReportForm::Plain,
         {1200, ProgressRule::Base::Lines}},
        {QStringLiteral("Tipo Rode"),
         RecordShape::Fixed,
         40,
         QChar(),
         {20, 13},
         {33, 6},
         {},
         BarcodeRule::CutAtBlank,
         ArticleCodeRule::ShortCodes,
         ZeroQuantity::Skip,
         {BarcodeOfCode, ArticleOfBarcodeIfNone},
         ReportForm::Plain,
         {1200, ProgressRule::Base::Lines}},
        // `tracciato_coop`
        {QStringLiteral("Dori Rovu"),
         RecordShape::PlusPieces,
         40,
         QChar(),
         {2, 13},
         {15, 6},
         {},
         BarcodeRule::NumberOrNotFound,
         ArticleCodeRule::None,
         ZeroQuantity::Write,
         {ArticleOfBarcode},
         ReportForm::Barcodes,
         {1200, ProgressRule::Base::Readings}},
        // `tracciato_motoc`: the article code lies inside the barcode field
        {QStringLiteral("MOTOC"),
         RecordShape::Fixed,
         40,
         QChar(),
         {18, 13},
         {31, 6},
         {21, 9},
         BarcodeRule::NumberOrNone,
         ArticleCodeRule::OwnField,
         ZeroQuantity::Skip,
         {ArticleOfBarcode, BarcodeOfCode},
         ReportForm::Plain,
         {1000, ProgressRule::Base::Lines}},
        // `tracciato_topsistemi`: record type "2" marks a reading
        {QStringLiteral("Top Sistemi"),
         RecordShape::Fixed,
         40,
         QChar(u'2'),
         {4, 13},
         {24, 5},
         {},
         BarcodeRule::NumberOrNotFound,
         ArticleCodeRule::None,
         ZeroQuantity::Skip,
         {ArticleOfBarcode},
         ReportForm::Plain,
         {1200, ProgressRule::Base::Lines}},
    };
    return rows;
}

const Tracciato *tracciato(const QString &name)
{
    // The match is exact and case-sensitive, and the first row wins, so a second row with the same
    // name could not be reached from here.
    for (const Tracciato &row : tracciato_lettura()) {
        if (row.name == name)
            return &row;
    }
    return nullptr;
}

} // namespace terminals
