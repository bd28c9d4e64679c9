/*
 * Ties the price-list window's name to a factory; the captured session must outlive it.
 */
#include "catalogue/catalog_art06b.h"

#include "catalogue/art06b.h"
#include "core/session.h"
#include "core/windownames.h"

void registerPriceListWindows(WindowRegistry &windows, Session &session)
{
    windows.registerFactory(win::art06b, [&session] { return new art06b(session); });
}
