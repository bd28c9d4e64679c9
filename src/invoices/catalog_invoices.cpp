/*
 * Registers a factory under each of three window names; a window is built when its factory runs,
 * on the session captured by reference, which must therefore outlive the factories.
 */
#include "invoices/catalog_invoices.h"

#include "core/session.h"
#include "invoices/art08.h"
#include "invoices/art17.h"
#include "invoices/lis09.h"

namespace invoices {

void registerWindows(WindowRegistry &windows, Session &session)
{
    windows.registerFactory(QStringLiteral("art08"), [&session] { return new art08(session); });
    windows.registerFactory(QStringLiteral("lis09"), [&session] { return new lis09(session); });
    windows.registerFactory(QStringLiteral("art17"), [&session] { return new art17(session); });
}

} // namespace invoices
