#pragma once

class Session;
class WindowRegistry;

// Registers the shop record and its delivery sites: "cli01", "sed02", "sed01".
void registerShopWindows(WindowRegistry &windows, Session &session);
