#pragma once

#include "core/orderkey.h"

#include <QList>

class Database;

namespace orders {

// The orders a sending takes, by year and number: the tests' view of the one definition
// (righeDaInviare), which the program reads line by line.
QList<OrderKey> ordiniDaInviare(Database &db);

} // namespace orders
