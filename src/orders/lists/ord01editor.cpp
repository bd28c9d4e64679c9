#include "orders/lists/ord01editor.h"

#include "core/session.h"
#include "core/windownames.h"
#include "orders/editor/ord02.h"
#include "orders/editor/ordermodel.h"

namespace orders::editore {

void aggiorna(Session &session)
{
    auto *editor = session.windows().find<ord02>(win::ord02);
    if (!editor) {
        // Nobody shows the order: the totals are still stored in the header.
        orders::caltot(session);
        return;
    }
    editor->aggiornaRighe();
}

void ripristina(Session &session)
{
    if (auto *editor = session.windows().find<ord02>(win::ord02))
        editor->ripristinaListino();
}

} // namespace orders::editore
