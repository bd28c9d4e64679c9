#pragma once

#include "orders/orderstore.h"
#include "orders/ordertotals.h"

class Session;

namespace orders {

// The name an order's header carries for the site `codsede` of the session's customer: the sites'
// table's, the shop's site name when the table has no such site.
QString nomeSede(Session &session, qint16 codsede);

// The header values a window writes into the order it works on: the shop's customer, the site and
// price list the session holds (the site's name from its code), today's date.
Intestazione intestazione(Session &session);

// Puts those values into a new order's header (its date is the day's).
void intesta(Header &header, const Intestazione &valori);

} // namespace orders
