#pragma once

#include "core/orderkey.h"

#include <optional>
#include <QString>
#include <QVariantList>

class Database;
class Session;
class QObject;

// The order list: which orders it shows, the sending mark, re-activation, a new order and the
// choice of the sending window. Plain logic over the main database and the session.
namespace orders::lista {

// The state filter of the frame "Selezione ".
enum class Filtro
{
    DaTrasmettere, // fl3ts 'I'
    Trasmessi,     // fl3ts 'T'
    Annullati,     // fl3ts 'A'
    Tutti,
};

// Grid columns of the list query (the view's vertical header stands for the fixed column).
enum Colonna
{
    ColSel = 0,
    ColDataOrdine,
    ColNumero,
    ColCliente,
    ColSede,
    ColStato,
    ColAnno,
    ColCodlis,
    ColImpon,
    ColIva,
    ColTotale,
};

// The list query of a year and filter, highest number first, after the orders of earlier years
// still to send (under every filter).
struct Query
{
    QString sql;
    QVariantList params;
};
Query elenco(qint32 anno, Filtro filtro);

// The orders a sending takes ("Trasmetti Ordine"), of every year.
Query marcati();
// These orders, whatever their state now (the list behind a sending).
Query ordini(const QList<OrderKey> &chiavi);

// One order's row as the list shows it, its columns as the list query gives them; nothing when the
// order is gone. Read at every line written into an order: prepared once.
std::optional<QVariantList> riga(Database &db, qint32 anno, qint32 numero);

// "Ultimo Numero": the year's highest order number, any state; 0 when the year has none.
qint32 ultimoNumero(Database &db, qint32 anno);

// "Nuovo": writes the header of a new order of the day's year for the shop and hands it over.
// The proposal is "Ultimo Numero" + 1 of its year as the list read it; when another window took
// that number in the meantime, or the year turned since, the next free one of the day's year is
// used. Returns the number written.
qint32 nuovoOrdine(Session &session, const OrderKey &proposta, QObject *by = nullptr);

// The sending window that the shop's output choice names: "P" trxordMC, "S" trxordMB, else trxordM.
QString finestraInvio(const QString &formatoOrdine);

// "Trasmetti Ordine": codsede of the first order a sending takes, nothing when it takes none.
std::optional<qint16> sedeMarcati(Database &db);

} // namespace orders::lista
