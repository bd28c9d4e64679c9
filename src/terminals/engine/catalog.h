#pragma once

class Session;
class WindowRegistry;

namespace terminals {
// Registers the windows of the terminal import engine: "trxpdt3100", "trxmotoc", "topsistemi"
// and the converter "crtpdt3100".
void registerWindows(WindowRegistry &registry, Session &session);
} // namespace terminals
