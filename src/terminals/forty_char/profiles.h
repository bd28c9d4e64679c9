#pragma once

#include "readings/tracciato.h"

#include <vector>

namespace terminals {

using namespace readings;
class Profiles;
struct ReportForm;
} // namespace terminals

// The 40-character record group: SYPO, DOLPHIN, SASSOVEND, HONEY3, HONEY, BHONEY and HYPER, and
// the rules the record-layout group shares with it.
namespace terminals::forty_char {

void registerProfiles(Profiles &profiles);

// The short-code rules as one code rule: cut at the first blank and zero-filled, then a
// significant part under 8 characters (or an in-store EAN-8) names an article code.
CodeRule shortCodeRules();
// Their lookups: an article code's first barcode, else the barcode itself.
const std::vector<LookupStep> &shortCodeLadder();
// Readings whose code and quantity fields are cut from the record without change.
CodeRule unchanged();
// Progress of the reading window: 1000 over the lines, back to one step past the bar's end.
constexpr ProgressRule readingProgress{1000, ProgressRule::Base::Lines, 1200, ProgressRule::Restart::AtStep};

// Report forms: a working code beginning "00000" as EAN-8 bars of its characters 6 to 12, any
// other as EAN-13 bars of its first 12 (zeros filled in on the right); a missing article always
// EAN-13. barSize: the bars' size for a code not found.
const ReportForm &eightOrThirteen();
// Always EAN-13 bars of the first 12 characters.
const ReportForm &thirteen();
// The bars of a code by that rule.
QString reportBars(const QString &code, bool eightWhenZeros);

} // namespace terminals::forty_char
