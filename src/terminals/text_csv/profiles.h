#pragma once

#include "terminals/engine/readingimport.h"

namespace terminals {
class Profiles;
}

namespace terminals::text_csv {
// Registers the layouts, window profiles and terminal profiles of the family.
void registerProfiles(Profiles &profiles);
// importo_csv's order: a new order whose readings of one article make one line (the first
// reading's barcode, pack and price; the total rounded to the cent).
TargetRule mergedByArticle();
} // namespace terminals::text_csv
