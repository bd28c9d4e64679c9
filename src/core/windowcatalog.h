#pragma once

class Session;

namespace core {
// Tells the session's window registry how to make every window that the program has.
// A window that is not in the catalogue is "not available yet": its menu entry is disabled.
void registerWindows(Session &session);
} // namespace core
