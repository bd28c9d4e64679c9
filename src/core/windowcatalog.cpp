/*
 * Fills the session's window registry with factories keyed by code name, two of them here and the
 * others through each area's own function. The availability question is put to that same registry,
 * so registration has to come first.
 */
#include "core/windowcatalog.h"

#include "core/back01.h"
#include "core/main_window.h"
#include "core/session.h"
#include "orders/archive/catalog_archive.h"
#include "orders/catalog.h"
#include "orders/lists/catalog_lists.h"
#include "sending/windows/catalog_sending.h"
#include "terminals/engine/catalog.h"

namespace core {

void registerWindows(Session &session)
{
    WindowRegistry &windows = session.windows();
    // The lambda holds the session by reference, so the session must still exist whenever the
    // registry calls it to make a window.
    windows.registerFactory(QStringLiteral("Main"), [&session] { return new Main(session); });
    windows.registerFactory(QStringLiteral("back01"), [&session] { return new back01(session); });
    registerOrd02(windows, session);
    registerListWindows(windows, session);
    registerArchiveWindows(windows, session);
    terminals::registerWindows(windows, session);
    sending::registerWindows(windows, session);
}

bool finestraDisponibile(Session &session, const QString &codeName)
{
    if (session.windows().isAvailable(codeName))
        return true;
    session.messages().inform(QStringLiteral("La finestra %1 non è ancora disponibile.").arg(codeName),
                              msg::Icon::Information);
    return false;
}

} // namespace core
