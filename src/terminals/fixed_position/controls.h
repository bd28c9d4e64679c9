#pragma once

#include "platform/ui/controls.h"
#include "terminals/engine/importprofile.h"

namespace terminals::fixed_position {
// The controls of the fixed-position and label-printing import windows, in tab order (the heading
// comes from the engine).
const ui::Table &controlli();

// A window of one layout on these controls, the families' common form of it.
WindowProfile window(const QString &codeName, const QString &caption, const QString &title,
                     const QString &layout, ReportGate gate = ReportGate::Ask,
                     const QString &readingFile = {});
} // namespace terminals::fixed_position
