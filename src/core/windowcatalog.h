#pragma once

#include <QString>

class Session;

namespace core {
// Tells the session's window registry how to make every window that the program has.
// A window that is not in the catalogue is "not available yet": its menu entry is disabled.
void registerWindows(Session &session);

// True when the window can be opened; otherwise says that it is not available yet
// ("La finestra … non è ancora disponibile.", Information) and gives false.
bool finestraDisponibile(Session &session, const QString &codeName);
} // namespace core
