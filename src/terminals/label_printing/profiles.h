#pragma once

namespace terminals {
class Profiles;
}

namespace terminals::label_printing {
// Registers the layouts, window profiles and terminal profiles of the family.
void registerProfiles(Profiles &profiles);
} // namespace terminals::label_printing
