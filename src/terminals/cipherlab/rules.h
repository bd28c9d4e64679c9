#pragma once

#include "readings/tracciato.h"
#include "terminals/engine/notfoundreport.h"

#include <QString>

// The rules that the CipherLab and Windows CE windows, the text and CSV windows and the
// barcode-only windows share: the lookup ladders that ask codean for a part of a code, the
// record guards and the forms of the not-found lines.
namespace terminals::family {

using namespace readings;

// A quantity of 0 (or a field without a number) counts as 1.
QuantityRule zeroIsOne(QuantityRule rule);

// Guards a record made of fields: fewer than n fields (no separator where one belongs) make the
// reading a code not found, shown as the line read.
CodeRule fieldsAtLeast(int n);

// The code cut or filled to width characters of zeros in front: a number of up to width digits
// with blanks around it; anything else is reported.
CodeRule digits(int width);

namespace steps {
// The first barcode of codean that holds the code (its first `length` characters; 0: all of it)
// anywhere becomes the line barcode; the article is not touched.
LookupStep barcodeContaining(int length = 0);
// Nothing found yet: the article whose code is the number of the first 12 characters of the
// 13-digit code; its first barcode becomes the line barcode.
LookupStep articleOfFirstTwelve();
// Nothing found yet: the article code is the number of the code's characters 4 to 12; its first
// barcode, when it has one, becomes the line barcode. Characters that are no whole number give
// no article.
LookupStep articleOfCharacters4To12();
// No article yet: the article of the line barcode found (or of the code when none was found);
// the line barcode stays.
LookupStep articleOfLineBarcode();
// No article yet: the article of the code itself, which then becomes the line barcode.
LookupStep articleOfCodeItself();
// The first barcode of codean whose first 12 characters are the code; its article follows it.
LookupStep barcodeOfTwelveDigits();
} // namespace steps

namespace printed {
// "Articolo non Trovato !!!!!!!  ->>" and the code, for either kind.
const ReportForm &codeOnly();
// The code not in codean: its code, a blank and what the other program says of it (then, with
// quantity, a blank and the quantity as read); an article missing: its code only.
ReportForm described(const QString &name, bool quantity);
// What follows the code of an article missing, after a blank.
enum class SecondForm
{
    CodeOnly,     // nothing (and no blank)
    QuantityRead, // the quantity field as it stands ("012")
    Quantity,     // the quantity as a number ("12", "2,5")
};
// The code not in codean: code (then a blank when trailingBlank); an article missing: the code and
// what the second form adds.
ReportForm twoForms(const QString &name, bool trailingBlank, SecondForm second);
} // namespace printed

} // namespace terminals::family
