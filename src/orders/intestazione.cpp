/*
 * Gathers the session's current customer, price list, site code and date, and copies them into an
 * order header, whose other fields stay untouched.
 */
#include "orders/intestazione.h"

#include "core/session.h"

namespace orders {

Intestazione intestazione(Session &s)
{
    return {s.codice_cliente, s.nome_cliente.text(), s.codice_listino.text(), s.codice_sede, s.today()};
}

void intesta(Header &h, const Intestazione &i)
{
    h.dataor = i.oggi;
    h.cliente = i.cliente;
    h.dsccliente = i.dsccliente;
    h.codlis = i.codlis;
    h.codsede = i.codsede;
}

} // namespace orders
