#pragma once

namespace terminals {
class Profiles;
}

namespace terminals::fixed_position {
// Registers the layouts, window profiles and terminal profiles of the family.
void registerProfiles(Profiles &profiles);
} // namespace terminals::fixed_position
