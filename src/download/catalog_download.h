#pragma once

class Session;
class WindowRegistry;

// The price-list update, the order-server check, the program update and the manual download, as
// the window catalogue registers them.
void registerDownloadWindows(WindowRegistry &registry, Session &session);
