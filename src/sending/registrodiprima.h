#pragma once

#include "sending/marking.h"

#include <QByteArray>
#include <QList>
#include <QString>

class Database;

// What a record of an earlier version of the program did not keep of its lines, told by the order
// file as it reached the server, or by the clerk.
namespace sending {

// A record that keeps the keys only: what its carried lines held, taken from the stored lines when
// the order file read back from the server holds the same records (article, quantity, price), in
// any order. False, noting nothing, when they differ: some order changed, and the file cannot say
// which.
bool contenutoDalFile(Database &db, SentOrders &inviati, const QByteArray &file);

// A record that kept of each line its article, quantity and price only (of an earlier version): what
// each carried line that named no article carried besides (its barcode, description, pack, unit and
// VAT rate), read from the order file as it reached the server, where the file's records of that
// article, quantity and price all carry the same. A line the file cannot tell keeps none.
void senzaArticoloDalFile(SentOrders &inviati, const QByteArray &file);

// Of such a record, a carried line that named no article and names one now, whose barcode that went
// nothing tells: whether the same product went is the clerk's question.
struct Dubbio
{
    LineKey riga;
    qint32 articolo = 0; // the article it names now
    QString descrizione; // its words now
};
QList<Dubbio> dubbi(Database &db, const SentOrders &inviati);
// What the clerk said of them: the product each names now is the one that went.
void stessoProdottoDetto(SentOrders &inviati, const QList<Dubbio> &dubbi);

} // namespace sending
