#pragma once

class Session;
class WindowRegistry;

// Registers the promotion windows: "art16t" (offers) and "art19" (promotion lines; the offers
// window opens it with the promotion in hand, the registry with none).
void registerPromotionWindows(WindowRegistry &windows, Session &session);
