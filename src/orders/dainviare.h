#pragma once

#include "core/orderkey.h"

#include <QList>
#include <QString>

class Database;

// The orders a sending takes, in one place for the order list behind the sending window, the
// totals it shows, the file or document it builds, the mails and the marking: the orders marked
// "X" in the order list and still to send ("I"), of any year; of each, the lines not sent yet.
// An order none of whose lines is still to send has nothing to carry and is never taken.
namespace orders {

// The FROM and WHERE of those lines: headers as `t`, lines as `m`, the headers leading the join,
// and `join` (further joins on them) before the WHERE. The caller names the columns before it and
// may add an ORDER BY after it.
QString righeDaInviare(const QString &join = {});

// The orders themselves, by year and number.
QList<OrderKey> ordiniDaInviare(Database &db);

} // namespace orders
