#pragma once

namespace terminals {
class Profiles;
}

// The other record layouts: FALCON, VELDA, BREZZIO, MEMORX3, XXXXX (with the order split),
// PDT6100, PDT630 and LUMA (with "Aggiunge a Ordine").
namespace terminals::record_layouts {
void registerProfiles(Profiles &profiles);
} // namespace terminals::record_layouts
