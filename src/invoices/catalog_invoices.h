#pragma once

class Session;
class WindowRegistry;

// The price-change and supplier-invoice windows in the window registry.
namespace invoices {
void registerWindows(WindowRegistry &windows, Session &session);
}
