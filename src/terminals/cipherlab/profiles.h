#pragma once

namespace terminals {
class Profiles;
}

namespace terminals::cipherlab {
// Registers the layouts, window profiles and terminal profiles of the family.
void registerProfiles(Profiles &profiles);
} // namespace terminals::cipherlab
