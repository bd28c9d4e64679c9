#pragma once

#include <optional>
#include <QString>

class Database;

// Deletion of a range of orders of one year, and the marking of every order line as sent.
namespace orders {

struct IntervalloOrdini
{
    qint32 anno = 0;
    qint32 dal = 0;
    qint32 al = 0;
};

// The three boxes of the deletion, checked before anything is touched: the range, or the message
// that refuses it.
struct VerificaIntervallo
{
    std::optional<IntervalloOrdini> intervallo;
    QString messaggio;
};
VerificaIntervallo verificaIntervallo(const QString &anno, const QString &dal, const QString &al);

// Headers and lines of a range.
struct ConteggioOrdini
{
    int testate = 0;
    int righe = 0;
    bool vuoto() const { return testate == 0 && righe == 0; }
};

ConteggioOrdini contaIntervallo(Database &db, const IntervalloOrdini &intervallo);

// Deletes the lines and then the headers of the range in one transaction; what was deleted.
// Throws DbError (nothing deleted) on failure.
ConteggioOrdini cancellaIntervallo(Database &db, const IntervalloOrdini &intervallo);

// "Sistema Ordini": every order line of every order counts as sent. The number of lines.
int sistemaOrdini(Database &db);

// Question and report texts of the deletion.
QString domandaCancellazione(const IntervalloOrdini &intervallo, const ConteggioOrdini &conteggio);
QString esitoCancellazione(const ConteggioOrdini &conteggio);

} // namespace orders
