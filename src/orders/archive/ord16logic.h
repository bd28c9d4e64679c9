#pragma once

#include <QDate>
#include <QList>
#include <QSqlQuery>
#include <QString>

class Database;

// A sent order against the supplier's invoice under check (variatil): the order lines whose
// barcode belongs to no article of the invoice, and their re-order as a new order.
namespace orders {

// The list of sent orders, newest year and highest number first. Columns: Data, Num,
// RagioneSociale, Sede, then cliente, codsede, codlis, fl1ts, fl2ts and anno (hidden).
QSqlQuery queryOrdiniInviati(Database &db);
constexpr int colonneVisibiliOrdiniInviati = 4;

// Line numbers (bns) of the order whose barcode is not a barcode of any article of the invoice.
QList<qint32> righeMancanti(Database &db, qint32 anno, qint32 numero);

// "2, 5, 9".
QString testoRigheMancanti(const QList<qint32> &righe);

// Caption of the right frame after a comparison.
QString didascaliaMancanti(int quante);

// The missing lines for the grid: Descrizione, EAN, Prezzo, Colli, Totale, by line number.
QSqlQuery queryRigheMancanti(Database &db, qint32 anno, qint32 numero, const QList<qint32> &righe);

// Writes a new order in state "I" of the year of oggi with the header values of the chosen order
// and its given lines, renumbered from 1, as unsent lines. One transaction; the number written.
// Throws DbError (nothing written) on failure or when the chosen order does not exist.
qint32 creaRiordino(Database &db, qint32 anno, qint32 numero, const QList<qint32> &righe, const QDate &oggi);

} // namespace orders
