#pragma once

class Session;
class WindowRegistry;

// The windows of the order archive and editor that the window catalogue registers.
void registerOrd02(WindowRegistry &registry, Session &session);
