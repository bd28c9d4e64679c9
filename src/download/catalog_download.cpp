/*
 * Ties four window names to factories that build the window when the registry asks for it.
 */
#include "download/catalog_download.h"

#include "core/windownames.h"
#include "download/agg_software.h"
#include "download/trxlis.h"
#include "download/trxmanuale.h"
#include "download/trxvar.h"
#include "platform/ui/windowregistry.h"

void registerDownloadWindows(WindowRegistry &registry, Session &session)
{
    // The factories hold the session by reference, so it must outlive the registry's use of them.
    registry.registerFactory(win::TrxLis, [&session] { return new TrxLis(session); });
    registry.registerFactory(win::Trxvar, [&session] { return new Trxvar(session); });
    registry.registerFactory(win::agg_software, [&session] { return new agg_software(session); });
    registry.registerFactory(win::trxManuale, [&session] { return new trxManuale(session); });
}
