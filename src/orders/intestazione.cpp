#include "orders/intestazione.h"

#include "core/session.h"

namespace orders {

Intestazione intestazione(const Session &s)
{
    return {s.codice_cliente, s.nome_cliente.text(), s.codice_listino.text(),
            s.codice_sede,    s.nome_sede.text(),    s.today()};
}

} // namespace orders
