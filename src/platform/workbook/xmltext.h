#pragma once

#include <QString>

class QXmlStreamReader;

// The text of a workbook's string items as its XML carries it: what XML cannot carry is written as
// "_xHHHH_", the spreadsheet way. For the reading and the writing of a workbook.
namespace workbook {

// The text of a string item as XML: what XML 1.0 cannot carry (control characters, a carriage
// return that reading would turn into a line feed, lone surrogates, U+FFFE/U+FFFF) goes as
// "_xHHHH_", and an underscore that would start such a code as "_x005F_".
QString escaped(const QString &text);
// The text of a string item (<si> or <is>): its <t> texts, rich-text runs included, phonetic
// runs left out. The reader stands on the item's start.
QString itemText(QXmlStreamReader &xml);

} // namespace workbook
