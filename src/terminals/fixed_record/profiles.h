#pragma once

namespace terminals {
class Profiles;
}

namespace terminals::fixed_record {
// Registers the layouts, window profiles and terminal profiles of the family.
void registerProfiles(Profiles &profiles);
} // namespace terminals::fixed_record
