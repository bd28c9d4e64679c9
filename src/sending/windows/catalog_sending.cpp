#include "sending/windows/catalog_sending.h"

#include "core/session.h"
#include "sending/windows/finestrainvio.h"

namespace sending {

void registerWindows(WindowRegistry &windows, Session &session)
{
    windows.registerFactory(QStringLiteral("trxordM"), [&session] { return new trxordM(session); });
    windows.registerFactory(QStringLiteral("trxordMC"), [&session] { return new trxordMC(session); });
    windows.registerFactory(QStringLiteral("trxordMB"), [&session] { return new trxordMB(session); });
}

} // namespace sending
