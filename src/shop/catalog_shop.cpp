/*
 * Gives the registry a factory for each shop window; the session is captured by reference, so it
 * must outlive every use of them.
 */
#include "shop/catalog_shop.h"

#include "core/session.h"
#include "core/windownames.h"
#include "shop/cli01.h"
#include "shop/sed01.h"
#include "shop/sed02.h"

void registerShopWindows(WindowRegistry &windows, Session &session)
{
    windows.registerFactory(win::cli01, [&session] { return new cli01(session); });
    windows.registerFactory(win::sed02, [&session] { return new sed02(session); });
    windows.registerFactory(win::sed01, [&session] { return new sed01(session); });
}
