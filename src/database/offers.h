#pragma once

#include <QDate>

class Database;

namespace offers {
// Clears the offer data of every article whose offer ended before today (numoff <> 0 and
// data2I before the start of today), leaving its offer dates empty (NULL). One statement. Returns the number
// of articles cleared.
int controllo_art(Database &db, const QDate &today);
} // namespace offers
