#pragma once

class Session;
class WindowRegistry;

// The price-list and inventory print windows in the window registry.
namespace printing {
void registerWindows(WindowRegistry &windows, Session &session);
}
