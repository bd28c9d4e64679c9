#include "core/windowcatalog.h"

#include "core/back01.h"
#include "core/main_window.h"
#include "core/session.h"

namespace core {

void registerWindows(Session &session)
{
    WindowRegistry &windows = session.windows();
    windows.registerFactory(QStringLiteral("Main"), [&session] { return new Main(session); });
    windows.registerFactory(QStringLiteral("back01"), [&session] { return new back01(session); });
}

} // namespace core
