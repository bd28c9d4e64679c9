#pragma once

class Session;

namespace terminals {
struct ReadingLookup;
}

namespace terminals::record_layouts {

// MEMORX3's own step before the dispatcher looks for its reading file: moves the readings the
// terminal program received ("\prova\ricevi.csv") onto it. False (and said) when they are there
// but cannot be moved: importing the old file would pass them over unseen.
bool riceviMemorx(Session &session, ReadingLookup &lookup);

} // namespace terminals::record_layouts
