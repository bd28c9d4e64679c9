#pragma once

#include "platform/ui/controls.h"
#include "terminals/engine/importprofile.h"

namespace terminals {

// The import window's controls: the family's table (or the engine's own, with the frame "Tipo
// Terminalino") with the profile's changes, in the profile's tab order.
ui::Table importWindowTable(const WindowProfile &profile);

// A control the family's table may lack, shown or hidden where it is there.
template <class W> void setShown(W *w, bool shown)
{
    if (w)
        w->setVisible(shown);
}

} // namespace terminals
