#include "orders/lists/ord01editor.h"

#include "core/session.h"
#include "orders/ordertotals.h"

namespace orders::editore {

void aggiorna(Session &session, const OrderKey &ordine)
{
    // Stored whoever shows the order: a list shows the header's totals. The store tells the windows.
    orders::totalizza(session.dati, ordine.anno, ordine.numero, orders::TotalMode::Full);
}

void ripristina(Session &session)
{
    emit session.links().listinoChiuso();
}

} // namespace orders::editore
