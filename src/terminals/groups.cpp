#include "terminals/groups.h"

#include "terminals/decimal_quantity/profiles.h"
#include "terminals/engine/importprofile.h"
#include "terminals/fixed_position/profiles.h"
#include "terminals/label_printing/profiles.h"

namespace terminals {

// One line per family, in the order of the subsystems. A family adds its line (and its include)
// and registers everything else in its own folder.
void registerGroups(Profiles &profiles)
{
    registerEngineProfiles(profiles);
    fixed_position::registerProfiles(profiles);
    label_printing::registerProfiles(profiles);
    decimal_quantity::registerProfiles(profiles);
}

} // namespace terminals
