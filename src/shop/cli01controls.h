#pragma once

#include "platform/ui/controls.h"

namespace shop {

// The controls of cli01 "Gestione Clienti", in tab order (its tab bar is the window's own).
const ui::Table &controlliCli01();

// The boxes of the two partners of the back-office file.
inline constexpr const char *mittenti[] = {"mitt1w", "mitt2w"};
inline constexpr const char *partiteIva[] = {"piva1w", "piva2w"};

} // namespace shop
