/*
 * Registers a factory for each of four archive windows by name. Each factory holds the session by
 * reference and builds a new window when called, so the session must outlive the registry's use of
 * them.
 */
#include "orders/archive/catalog_archive.h"

#include "core/session.h"
#include "orders/archive/arc03.h"
#include "orders/archive/arc04.h"
#include "orders/archive/ord04.h"
#include "orders/archive/ord16.h"

void registerArchiveWindows(WindowRegistry &windows, Session &session)
{
    windows.registerFactory(QStringLiteral("ord04"), [&session] { return new ord04(session); });
    windows.registerFactory(QStringLiteral("arc03"), [&session] { return new arc03(session); });
    windows.registerFactory(QStringLiteral("arc04"), [&session] { return new arc04(session); });
    windows.registerFactory(QStringLiteral("ord16"), [&session] { return new ord16(session); });
}
