#pragma once

#include "readings/tracciato.h"

#include <QChar>
#include <QString>
#include <vector>

// The rules the engine offers to every family's layouts. Each factory gives a named strategy
// value; a family with a rule of its own writes it beside its profiles in the same form.
namespace readings {

namespace split {
// The whole line is one record, never cut nor filled.
Splitter wholeLine();
// The line cut or filled with blanks to the width (40, 25, 57 ...).
Splitter fixedWidth(int width);
// Fields at a separator (",", "|", ";"); the record's text is the line, first cut or filled to the
// width when one is given.
Splitter separated(QChar separator, int width = 0);
// Pieces at "+": the text before the first "+" is no reading, blank pieces are passed over; each
// piece is cut or filled to the width.
Splitter plusPieces(int width);
// Repeating groups: from column start (from 1) on, every width characters is one record (a group
// of blanks only is passed over); a line that is not blank and ends before column start gives a
// group the source left all blank.
Splitter repeatingGroups(int start, int width);
} // namespace split

namespace select {
// Records whose text begins with the characters.
Selection leading(const QString &characters);
// Records whose field (trimmed) equals the value; with keep false, those that do not.
Selection fieldValue(Field field, const QString &value, bool keep = true);
// Records that are not blank.
Selection notBlank();
// Records whose text does not begin with the heading text (letter case ignored).
Selection notHeading(const QString &heading);
// Records holding the separator within their first n columns.
Selection separatorWithin(QChar separator, int columns);
// Records whose quantity field is a number (blanks around it allowed).
Selection numericQuantity();
} // namespace select

namespace codes {
// Digits before the first blank moved right, zeros in front (no blank, or a blank first: as read).
CodeRule cutAtBlank();
// A number (blanks around it allowed) as 13 digits; anything else gives no barcode and is looked up
// by the other steps (an article code of its own).
CodeRule numberOrNone();
// A number as 13 digits; anything else is reported as not found, with no lookup.
CodeRule numberOrNotFound();
// The same, a longer number cut to its first 13 digits.
CodeRule firstThirteenOrNotFound();
// A number as 13 digits; anything else is looked up as read (untrimmed).
CodeRule numberOrAsRead();
// The field as it stands, blanks and all.
CodeRule asRead();
// After a barcode rule: the short-code rules give an article code of the barcode.
CodeRule shortCodes();
// After a barcode rule: the article code is the layout's own articleCode field.
CodeRule ownArticleField();
} // namespace codes

namespace quantities {
// The numeric value of the field (leading number, blanks skipped, point as decimal separator);
// 0 when it begins with no number. A number with a fraction, "12.5" or "12,5" (where the number
// read with a point would end at the comma), gives nothing: the reading is reported, never cut.
QuantityRule leadingNumber();
// As leadingNumber, but a field that is no number gives nothing (the reading is reported).
QuantityRule numberOnly();
// The number the field begins with, read with a decimal point, its sign and its fraction kept ("-2"
// is -2, "2.5" is 2.5): where the terminal's description reads both. A fraction after a comma,
// which the point reading would cut ("2,5" would be 2), gives nothing: reported, never cut.
QuantityRule decimalPoint();
} // namespace quantities

namespace lookup {
// Article code known: the first `codean` row of that `codare` gives the line barcode.
LookupStep barcodeOfCode();
// No article code yet: `codean` searched on "keyean" for the barcode.
LookupStep articleOfBarcodeIfNone();
// `codean` searched on "keyean" for the barcode; a hit replaces the article code.
LookupStep articleOfBarcode();
// The codes the ladder's steps seek inside the barcodes for the readings that reach it: a run
// names them to the barcode look-ups before its first reading.
std::vector<QString> codesSought(const std::vector<LookupStep> &ladder, const std::vector<Reading> &readings);
} // namespace lookup

} // namespace readings
