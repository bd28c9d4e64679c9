#pragma once

#include "orders/orderstore.h"
#include "orders/ordertotals.h"

class Session;

namespace orders {

// The header values a window writes into the order it works on: the shop's customer, the site
// and price list the session holds, today's date. The site goes by its code: the store names it.
Intestazione intestazione(Session &session);

// Puts those values into a new order's header (its date is the day's).
void intesta(Header &header, const Intestazione &valori);

} // namespace orders
