/*
 * Registers a factory for each print window; the factories keep the session by reference, so it
 * must outlive their last call.
 */
#include "printing/catalog_printing.h"

#include "core/session.h"
#include "printing/prt01a.h"
#include "printing/prt02.h"

namespace printing {

void registerWindows(WindowRegistry &windows, Session &session)
{
    windows.registerFactory(QStringLiteral("prt02"), [&session] { return new prt02(session); });
    windows.registerFactory(QStringLiteral("prt01a"), [&session] { return new prt01a(session); });
}

} // namespace printing
