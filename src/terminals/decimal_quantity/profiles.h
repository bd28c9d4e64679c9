#pragma once

namespace terminals {
class Profiles;
}

namespace terminals::decimal_quantity {
// Registers the layouts, window profiles and terminal profiles of the decimal-quantity group
// (Datalogic 734 and 764, Wizard, the joined-line bridge file, Skorpio on a shared folder).
void registerProfiles(Profiles &profiles);
} // namespace terminals::decimal_quantity
