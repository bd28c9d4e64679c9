#pragma once

class Session;

namespace app {

// Runs the program on the session's root until its last window closes; the exit code. A root
// another program works on is refused before any window is built, and the program ends.
int esegui(Session &session);

} // namespace app
