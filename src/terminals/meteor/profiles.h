#pragma once

namespace terminals {
class Profiles;
}

namespace terminals::meteor {
// Registers the Meteor 57-character layouts (the standard one and shop 463's), the readers of its
// "Aggiunge a Ordine" and the window trxmete2.
void registerProfiles(Profiles &profiles);
} // namespace terminals::meteor
