#include "promotions/catalog_promotions.h"

#include "core/session.h"
#include "core/windownames.h"
#include "promotions/art16t.h"
#include "promotions/art19.h"

#include <memory>

void registerPromotionWindows(WindowRegistry &windows, Session &session)
{
    // The page counter of the promotion sheet lives as long as the program: it is never reset.
    auto pagine = std::make_shared<qint32>(0);
    windows.registerFactory(win::art16t, [&session, pagine] { return new art16t(session, pagine); });
    windows.registerFactory(
        win::art19, [&session, pagine] { return new art19(session, promozioni::Promozione{}, pagine); });
}
