#pragma once

#include "orders/orderstore.h"

#include <optional>
#include <QString>

class Database;

// The deletion of a range of orders of one year: its boxes, its count and its texts (the order
// store deletes).
namespace orders {

// The three boxes of the deletion, checked before anything is touched: the range, or the message
// that refuses it.
struct VerificaIntervallo
{
    std::optional<IntervalloOrdini> intervallo;
    QString messaggio;
};
VerificaIntervallo verificaIntervallo(const QString &anno, const QString &dal, const QString &al);

// Question and report texts of the deletion.
QString domandaCancellazione(const IntervalloOrdini &intervallo, const ConteggioOrdini &conteggio);
QString esitoCancellazione(const ConteggioOrdini &conteggio);
// What "Sistema Ordini" left: the orders still to send, whose lines still count as on order.
QString esitoSistemaOrdini(const SistemaOrdini &esito);

} // namespace orders
