#pragma once

class Session;
class WindowRegistry;

// The order editor and its print notice, as the window catalogue registers them.
void registerOrd02(WindowRegistry &registry, Session &session);
