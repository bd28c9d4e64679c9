#pragma once

#include "readings/tracciato.h"

#include <QString>

namespace readings {

// Why the reading layer took a record for no reading, as the clerk reads it: every door that lists
// a damaged record says it in these words.
QString damageReason(Damage damage);

// Why a record its layout takes is no reading, before any rule of the layout reads it: the
// record check every layout passes through. A record may end before or inside a field where its
// layout says its terminal does (Ending::Short), and is read there as the layout reads blanks,
// trimmed or padded alike; it is listed when it ends early anywhere else, when a code written
// shorter is nothing but zeros, when a quantity at fixed places holds in its whole field what its
// terminal does not write there (a zero-filled number that does not fill it with digits, a byte no
// terminal's description gives a meaning, something that is no number), when a number holds a
// character that is no digit among its digits, when a separated quantity has more digits than its
// terminal writes, and when the characters past its fields hold a second reading.
Damage damageOf(const Tracciato &layout, const Record &record);

// The last character of a record at fixed places that the layout's fields read (unread ones
// aside).
int lastCharacter(const Tracciato &layout);

} // namespace readings
