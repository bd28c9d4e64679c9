/*
 * Gives the window registry one factory per import window profile, all building the same window
 * class, plus one for the converter.
 */
#include "terminals/engine/catalog.h"

#include "platform/ui/windowregistry.h"
#include "terminals/engine/converterwindow.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/importwindow.h"

namespace terminals {

void registerWindows(WindowRegistry &registry, Session &session)
{
    for (const WindowProfile &profile : importWindowProfiles()) {
        // The factory holds references, so the session and the profile list must outlive its use
        // by the registry.
        registry.registerFactory(profile.codeName, [&session, &profile]() -> QWidget * {
            return TerminalImportWindow::create(session, profile);
        });
    }
    registry.registerFactory(QStringLiteral("crtpdt3100"),
                             [&session]() -> QWidget * { return new ConverterWindow(session); });
}

} // namespace terminals
