/*
 * Ties five window names to factories that build the list windows over one shared session, with
 * Ord01 and Ord01b served by the same class in two variants.
 */
#include "orders/lists/catalog_lists.h"

#include "core/session.h"
#include "orders/lists/art07.h"
#include "orders/lists/ord01.h"
#include "orders/lists/ord03.h"

void registerListWindows(WindowRegistry &windows, Session &session)
{
    using orders::veloce::Variante;
    // The lambda keeps a reference, so the session must outlive the registered factories.
    windows.registerFactory(QStringLiteral("Ord03"), [&session] { return new Ord03(session); });
    windows.registerFactory(QStringLiteral("Ord01"),
                            [&session] { return new Ord01(session, Variante::Ord01); });
    windows.registerFactory(QStringLiteral("Ord01b"),
                            [&session] { return new Ord01(session, Variante::Ord01b); });
    windows.registerFactory(QStringLiteral("art07"), [&session] { return new art07(session); });
    windows.registerFactory(QStringLiteral("art07b"), [&session] { return new art07b(session); });
}
