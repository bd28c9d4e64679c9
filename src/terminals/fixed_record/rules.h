#pragma once

#include "readings/tracciato.h"

// The code rules and lookup steps of the fixed-record transfers.
namespace terminals::fixed_record {

using namespace readings;

// The EACQ code field: a field beginning with "1" whose first 10 characters are a whole number
// names an internal article code; every field also gives its barcode, the characters before the
// first blank zero-padded on the left to 13 (no blank, or a blank first: the 13 as they stand).
CodeRule codiceEacq();

// The TuoDi code field: a number (blanks around it allowed) as 13 digits; anything else gives an
// empty barcode. No internal codes.
CodeRule barcodeTuodi();

namespace steps {
// An internal article code: the first `codean` row of that `codare` gives the barcode; when there
// is none the reading goes on as a barcode, with no article.
LookupStep internalCode();
// The barcode (the one of the internal code, else the reading's) sought in `codean` by "keyean":
// found, its `codare` is the article. The line carries that barcode either way.
LookupStep barcodeSeek();
} // namespace steps

} // namespace terminals::fixed_record
