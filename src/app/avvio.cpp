#include "app/avvio.h"

#include "app/windowcatalog.h"
#include "core/session.h"
#include "core/startup.h"
#include "core/windownames.h"

#include <QApplication>

namespace app {

int esegui(Session &session)
{
    // The message said to close the other program and start again: this one has nothing to show.
    if (!startup::prendiRadice(session))
        return 1;
    registerWindows(session);
    session.windows().show(win::Main);
    return QApplication::exec();
}

} // namespace app
