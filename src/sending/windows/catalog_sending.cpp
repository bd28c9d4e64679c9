/*
 * Registers a factory for each order-transfer window, so a window is built only when its factory
 * runs.
 */
#include "sending/windows/catalog_sending.h"

#include "core/session.h"
#include "core/windownames.h"
#include "sending/windows/finestrainvio.h"

namespace sending {

void registerWindows(WindowRegistry &windows, Session &session)
{
    // The factories capture the session by reference, so it must outlive them.
    windows.registerFactory(QString::fromLatin1(win::trxordM), [&session] { return new trxordM(session); });
    windows.registerFactory(QString::fromLatin1(win::trxordMC), [&session] { return new trxordMC(session); });
    windows.registerFactory(QString::fromLatin1(win::trxordMB), [&session] { return new trxordMB(session); });
}

} // namespace sending
