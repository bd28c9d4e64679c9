#pragma once

#include "promotions/promozione.h"

#include <optional>
#include <QDate>
#include <QString>

class Database;

// creo_off: the chosen lines of a promotion (locmo.sel above 0) as a new order in state "I".
namespace promozioni {

struct ClienteOrdine
{
    QString nome; // nome_cliente, 35 characters
    qint32 codice = 1;
    QString listino; // codice_listino, 2 characters
};

struct OrdineCreato
{
    qint32 anno = 0;
    qint32 numero = 0;
    int righe = 0;
};

// The order kind of a promotion kind: "L" "VOLANTINO CASH", "V" "VUDU ZEZOZUDEV", else none.
QString tipoOrdine(const QString &tipo);

// Writes the order of today's year and date in one transaction: the header (with the promotion's
// kind, number and sell-out dates) and one line per chosen line whose article is in the catalogue,
// priced at the cost rounded to the cent, the total the cost as offered times the pieces (a "CT"
// or "PZ" line takes the rounded price's, as the editor totals it). The chosen quantities of the
// promotion are cleared in the same transaction. Nothing is written (and nothing returned) when
// no chosen line has its article in the catalogue. Throws DbError on failure.
std::optional<OrdineCreato> creo_off(Database &db, const Promozione &p, const ClienteOrdine &cliente,
                                     const QDate &oggi);

} // namespace promozioni
