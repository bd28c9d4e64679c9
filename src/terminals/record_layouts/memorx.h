#pragma once

class Session;

namespace terminals {
struct ReadingLookup;
}

namespace terminals::record_layouts {

// MEMORX3's own step before the dispatcher looks for its reading file: moves the readings the
// terminal program received ("\prova\ricevi.csv") onto it; when readings not yet imported are
// there, the user chooses first whether to add to them. False when the user stops, or (said) when
// they cannot be moved: importing the old file would pass them over unseen.
bool riceviMemorx(Session &session, ReadingLookup &lookup);

} // namespace terminals::record_layouts
