#pragma once

namespace terminals {
class Profiles;
}

namespace terminals::telxon {
// Registers `tracciato_telxon` and the Telxon order window `Trxtelex`.
void registerProfiles(Profiles &profiles);
} // namespace terminals::telxon
