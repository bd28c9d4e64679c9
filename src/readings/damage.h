#pragma once

#include "readings/tracciato.h"

#include <QString>

namespace readings {

// Why the reading layer took a record for no reading, as the clerk reads it: every door that lists
// a damaged record says it in these words.
QString damageReason(Damage damage);

} // namespace readings
