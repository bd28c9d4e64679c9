#include "orders/lists/ord01editor.h"

#include "core/session.h"
#include "core/windownames.h"
#include "orders/editor/ord02.h"
#include "orders/editor/ordermodel.h"

namespace orders::editore {

void aggiorna(Session &session)
{
    // Nobody shows the order: the totals are still stored in the header.
    if (!session.windows().isOpen(win::ord02))
        orders::caltot(session);
    session.orderHandOver().announceLines(session.anno_ordine, session.numero_ordine);
}

void ripristina(Session &session)
{
    if (auto *editor = session.windows().find<ord02>(win::ord02))
        editor->ripristinaListino();
}

} // namespace orders::editore
