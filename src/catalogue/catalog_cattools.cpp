/*
 * Binds the window names of the catalogue tools to factories that build the windows on the
 * session. The lambdas hold the session by reference, so it must outlive their last use. Two names
 * lead to the same class, art03: the second passes Variante::Extra to its constructor.
 */
#include "catalogue/catalog_cattools.h"

#include "catalogue/aggean.h"
#include "catalogue/ali01.h"
#include "catalogue/ali02.h"
#include "catalogue/ali03.h"
#include "catalogue/art03.h"
#include "core/session.h"
#include "core/windownames.h"

void registerCatalogueTools(WindowRegistry &windows, Session &session)
{
    windows.registerFactory(win::art03, [&session] { return new art03(session); });
    windows.registerFactory(QLatin1String(catalogo::finestre::art03a),
                            [&session] { return new art03(session, art03::Variante::Extra); });
    windows.registerFactory(win::aggean, [&session] { return new aggean(session); });
    windows.registerFactory(win::ali03, [&session] { return new ali03(session); });
    windows.registerFactory(QLatin1String(catalogo::finestre::ali02),
                            [&session] { return new ali02(session); });
    windows.registerFactory(QLatin1String(catalogo::finestre::ali01),
                            [&session] { return new ali01(session); });
}
