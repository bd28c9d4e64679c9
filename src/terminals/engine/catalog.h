#pragma once

class Session;
class WindowRegistry;

namespace terminals {
// Registers the import window of every window profile of every family, and the converter
// "crtpdt3100".
void registerWindows(WindowRegistry &registry, Session &session);
} // namespace terminals
