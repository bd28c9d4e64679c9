/*
 * Gives the window registry a factory for "Trxinvent" that holds the session by reference, so the
 * session must outlive its use.
 */
#include "terminals/telxon/catalog_telxon.h"

#include "platform/ui/windowregistry.h"
#include "terminals/telxon/trxinvent.h"

namespace terminals::telxon {

void registerWindows(WindowRegistry &registry, Session &session)
{
    registry.registerFactory(QStringLiteral("Trxinvent"),
                             [&session]() -> QWidget * { return Trxinvent::create(session); });
}

} // namespace terminals::telxon
