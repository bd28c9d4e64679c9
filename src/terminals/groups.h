#pragma once

namespace terminals {
class Profiles;
// Registers the profiles of every terminal family.
void registerGroups(Profiles &profiles);
} // namespace terminals
