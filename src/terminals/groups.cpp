#include "terminals/groups.h"

#include "terminals/barcode_only/profiles.h"
#include "terminals/cipherlab/profiles.h"
#include "terminals/decimal_quantity/profiles.h"
#include "terminals/engine/importprofile.h"
#include "terminals/fixed_position/profiles.h"
#include "terminals/fixed_record/profiles.h"
#include "terminals/forty_char/profiles.h"
#include "terminals/label_printing/profiles.h"
#include "terminals/meteor/profiles.h"
#include "terminals/record_layouts/profiles.h"
#include "terminals/telxon/profiles.h"
#include "terminals/text_csv/profiles.h"

namespace terminals {

// One line per family, in the order of the subsystems. A family adds its line (and its include)
// and registers everything else in its own folder.
void registerGroups(Profiles &profiles)
{
    registerEngineProfiles(profiles);
    fixed_position::registerProfiles(profiles);
    label_printing::registerProfiles(profiles);
    forty_char::registerProfiles(profiles);
    record_layouts::registerProfiles(profiles);
    text_csv::registerProfiles(profiles);
    cipherlab::registerProfiles(profiles);
    barcode_only::registerProfiles(profiles);
    decimal_quantity::registerProfiles(profiles);
    fixed_record::registerProfiles(profiles);
    meteor::registerProfiles(profiles);
    telxon::registerProfiles(profiles);
}

// The registry lives above every family, so that the engine, which every family builds on,
// includes none of them.
const Profiles &profiles()
{
    static const Profiles all = [] {
        Profiles p;
        registerGroups(p);
        p.completeReadingFiles();
        return p;
    }();
    return all;
}

} // namespace terminals
