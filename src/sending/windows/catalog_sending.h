#pragma once

class Session;
class WindowRegistry;

// The order-transfer windows in the window registry.
namespace sending {
void registerWindows(WindowRegistry &windows, Session &session);
}
