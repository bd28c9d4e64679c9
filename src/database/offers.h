#pragma once

#include <QDate>

class Database;

namespace offers {
// Clears the offer data of every article whose offer ended before today (numoff <> 0 and
// data2I before the start of today), leaving its offer dates empty (NULL). One statement. Returns the number
// of articles cleared.
int controllo_art(Database &db, const QDate &today);

// Whether any article holds an offer now.
bool ciSonoOfferte(Database &db);

// A download's list import clears every offer in its commit; the offers step after it puts them
// back. The mark is written in the list's commit and cleared once the offers step has run, so a
// stop between the two is known at the next start.
void segnaOfferteTolte(Database &db);
void offerteRiprese(Database &db);
// True when a list import cleared the offers and no offers step followed; the mark is cleared.
bool offerteRimasteTolte(Database &db);
} // namespace offers
