#include "orders/intestazione.h"

#include "core/session.h"

namespace orders {

QString nomeSede(Session &s, qint16 codsede)
{
    const auto sede =
        s.dati.first(QStringLiteral("SELECT dscsede FROM sedi WHERE codcliente = ? AND codsede = ?"),
                     {s.codice_cliente, codsede});
    // A site the table no longer holds goes as the shop's, as the order file then carries it.
    return sede ? FixedText<35>(sede->value(0).toString()).text() : s.sede_negozio.text();
}

Intestazione intestazione(Session &s)
{
    return {s.codice_cliente, s.nome_cliente.text(),      s.codice_listino.text(),
            s.codice_sede,    nomeSede(s, s.codice_sede), s.today()};
}

void intesta(Header &h, const Intestazione &i)
{
    h.dataor = i.oggi;
    h.cliente = i.cliente;
    h.dsccliente = i.dsccliente;
    h.codlis = i.codlis;
    h.codsede = i.codsede;
    h.dscsede = i.dscsede;
}

} // namespace orders
