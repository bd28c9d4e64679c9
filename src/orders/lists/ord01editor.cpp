#include "orders/lists/ord01editor.h"

#include "core/session.h"
#include "orders/ordertotals.h"

namespace orders::editore {

void aggiorna(Session &session, const OrderKey &ordine)
{
    // Stored whoever shows the order: a list shows the header's totals.
    orders::totalizza(session.dati, ordine.anno, ordine.numero, orders::TotalMode::Full);
    session.orderHandOver().announceLines(ordine.anno, ordine.numero);
}

void ripristina(Session &session)
{
    emit session.links().listinoChiuso();
}

} // namespace orders::editore
