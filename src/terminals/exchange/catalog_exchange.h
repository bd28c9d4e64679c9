#pragma once

class Session;
class WindowRegistry;

namespace terminals {
// The terminal exchange windows (MemorX3 article file).
void registerExchangeWindows(WindowRegistry &registry, Session &session);
} // namespace terminals
