#pragma once

class Session;
class WindowRegistry;

// Registers the price-list browser "art06b".
void registerPriceListWindows(WindowRegistry &windows, Session &session);
