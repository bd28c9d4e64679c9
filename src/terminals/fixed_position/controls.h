#pragma once

#include "platform/ui/controls.h"

namespace terminals::fixed_position {
// The controls of the fixed-position and label-printing import windows, in tab order (the heading
// comes from the engine).
const ui::Table &controlli();
} // namespace terminals::fixed_position
