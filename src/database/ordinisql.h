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

// The name a header gives its site (testa.dscsede): the sites table's for its customer and site
// code, else the shop's own site's (customer 1, site 0); none when neither is there. A statement
// of the name alone, its customer and site code the SQL expressions given.
QString nomeSede(const QString &cliente, const QString &codsede);
// The same row of the sites table, these of its columns.
QString sedeNominata(const QString &colonne, const QString &cliente, const QString &codsede);

// A promotion's order keeps its kind in its header (testa.ordine_tipo), named by the kind of its
// promotion's offer (locte.tipo).
struct TipoPromozione
{
    const char *offerta;
    const char *ordine;
};
inline constexpr TipoPromozione tipiPromozione[] = {{"L", "VOLANTINO CASH"}, {"V", "VUDU ZEZOZUDEV"}};

} // namespace ordinisql
