#pragma once

#include "core/currentorder.h"

class Session;

// What the line writers (quick entry, the article list, the price list) tell the windows that
// show an order.
namespace orders::editore {

// After lines of the order were written: a full totalling run refreshes them and stores the
// header's totals (the store announces it: the open editor and lists follow).
void aggiorna(Session &session, const OrderKey &ordine);

// When a list window that the editor opened closes: the editor's "Listino" button (Command1)
// gets its caption and normal colour back and the editor is enabled again.
void ripristina(Session &session);

} // namespace orders::editore
