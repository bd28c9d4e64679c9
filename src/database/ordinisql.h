#pragma once

#include <QString>

// How the order tables hold whether an order and its lines are still to send, spelled once in SQL
// for the order store and for the schema upgrade. An order is still to send in state "I" (read
// trimmed, a null state empty); a flagged line went to the distributor, an unflagged one (0 or
// null) waits. Each takes the alias of its table (none: the table's own columns).
namespace ordinisql {

QString stato(const QString &testa = {});
QString ordineDaInviare(const QString &testa = {});
QString rigaDaInviare(const QString &riga = {});
QString rigaInviata(const QString &riga = {});

} // namespace ordinisql
