/*
 * Gives the Qt application one name, shared by its callers.
 */
#include "app/identity.h"

#include <QCoreApplication>

namespace app {

void setIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral("Gestione Ordini"));
}

} // namespace app
