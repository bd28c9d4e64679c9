/*
 * Registers one Lis06 factory for each code fogli::finestre lists, and one for for01.
 */
#include "spreadsheets/catalog_spreadsheets.h"

#include "core/session.h"
#include "platform/ui/windowregistry.h"
#include "spreadsheets/for01.h"
#include "spreadsheets/lis06.h"

void registerSpreadsheetWindows(WindowRegistry &registry, Session &session)
{
    for (const QString &codice : fogli::finestre()) {
        const fogli::Finestra *f = fogli::finestra(codice);
        // The window is built when the factory runs, so session and the entry behind f must still
        // exist then.
        registry.registerFactory(codice, [&session, f] { return new fogli::Lis06(session, *f); });
    }
    registry.registerFactory(QStringLiteral("for01"), [&session] { return new for01(session); });
}
