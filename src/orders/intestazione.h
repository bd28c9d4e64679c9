#pragma once

#include "orders/ordertotals.h"

class Session;

namespace orders {

// The header values a window writes into the order it works on: the shop's customer, the site and
// price list the session holds, today's date.
Intestazione intestazione(const Session &session);

} // namespace orders
