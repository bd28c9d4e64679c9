#include "app/windowcatalog.h"

#include "core/back01.h"
#include "core/main_window.h"
#include "core/session.h"
#include "core/windownames.h"
#include "download/catalog_download.h"
#include "orders/archive/catalog_archive.h"
#include "orders/catalog.h"
#include "orders/lists/catalog_lists.h"
#include "sending/windows/catalog_sending.h"
#include "terminals/engine/catalog.h"
#include "terminals/exchange/catalog_exchange.h"

namespace app {

void registerWindows(Session &session)
{
    WindowRegistry &windows = session.windows();
    windows.registerFactory(win::Main, [&session] { return new Main(session); });
    windows.registerFactory(win::back01, [&session] { return new back01(session); });
    registerOrd02(windows, session);
    registerListWindows(windows, session);
    registerArchiveWindows(windows, session);
    terminals::registerWindows(windows, session);
    terminals::registerExchangeWindows(windows, session);
    sending::registerWindows(windows, session);
    registerDownloadWindows(windows, session);
}

} // namespace app
