#pragma once

class Session;
class WindowRegistry;

namespace terminals::telxon {
// The Telxon inventory window (the order window is an engine window of the Telxon profile).
void registerWindows(WindowRegistry &registry, Session &session);
} // namespace terminals::telxon
