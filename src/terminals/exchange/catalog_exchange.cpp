/*
 * Ties the window names Ord06a and Ord06 to factories that build a new window at each call. The
 * factories keep the session by reference, so it must outlive them.
 */
#include "terminals/exchange/catalog_exchange.h"

#include "platform/ui/windowregistry.h"
#include "terminals/exchange/anagcsv.h"
#include "terminals/exchange/ord06.h"

namespace terminals {

void registerExchangeWindows(WindowRegistry &registry, Session &session)
{
    registry.registerFactory(QStringLiteral("Ord06a"),
                             [&session]() -> QWidget * { return new Ord06aWindow(session); });
    registry.registerFactory(QStringLiteral("Ord06"),
                             [&session]() -> QWidget * { return new Ord06Window(session); });
}

} // namespace terminals
