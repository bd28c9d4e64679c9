#pragma once

class Session;

// What the line writers (quick entry, the article list) ask of the order editor ord02.
namespace orders::editore {

// After lines of the current order were written or deleted: the hand-over announces it (the open
// editor re-reads its lines from prima_riga, runs caltot and lays its grid out again); when the
// editor is not open the totals are still recomputed and stored.
void aggiorna(Session &session);

// When a list window closes: the editor's "Listino" button (Command1) gets its caption and normal
// colour back and the editor is enabled again.
void ripristina(Session &session);

} // namespace orders::editore
