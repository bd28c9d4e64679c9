#pragma once

class Session;

namespace app {
// Tells the session's window registry how to make every window that the program has. The
// program and the tests both call it; subsystems register their own windows and never the core.
// A window that is not in the catalogue is "not available yet" (see WindowRegistry).
void registerWindows(Session &session);
} // namespace app
