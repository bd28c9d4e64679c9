#pragma once

#include <QString>

// The units an article or an order line is counted in.
namespace unita {

// The unit after `unita` in the ring the grids step through with a click on the unit's cell
// (CT, PZ, BS, FR, PD, then CT again); a unit outside the ring, in another case or none, stays.
QString seguente(const QString &unita);

} // namespace unita
