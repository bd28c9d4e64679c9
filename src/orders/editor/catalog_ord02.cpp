/*
 * Gives the window registry its factories for ord02 and prt01.
 */
#include "orders/catalog.h"

#include "core/session.h"
#include "orders/editor/ord02.h"
#include "orders/editor/prt01.h"

void registerOrd02(WindowRegistry &registry, Session &session)
{
    // The session is captured by reference, so it must outlive this factory.
    registry.registerFactory(QStringLiteral("ord02"), [&session] { return new ord02(session); });
    registry.registerFactory(QStringLiteral("prt01"), [] { return new prt01; });
}
