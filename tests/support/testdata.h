#pragma once

#include "promotions/offerte.h"

#include <QString>
#include <QVariantMap>

class Database;

// Rows of the catalogue and order tables for every test: one writer per table. Each writes a
// base row as the program would and lays the fields a test names over it. The rows go straight
// into the tables, so a test of an order writer does not depend on that writer for its data.
namespace testdata {

// The base row with the given fields laid over it.
QVariantMap over(QVariantMap row, const QVariantMap &campi);

// An article: codart and the given fields (the others stay as the table leaves them).
void articolo(Database &db, qint32 codart, const QVariantMap &campi = {});

// The fields of an article that an order line takes from it.
struct Articolo
{
    qint32 codart;
    QString desart;
    QString umart;
    int imbart;
    double przart;
    int ivart;
};
void articolo(Database &db, const Articolo &a);

// A barcode of an article.
void ean(Database &db, const QString &eanare, qint32 codare);

// An order header: 2 January of its year, shop 1 at its own site, flags "1" and "I".
void testa(Database &db, qint32 anno, qint32 numero, const QVariantMap &campi = {});

// An order line with every column as the order writer fills it (zero amounts, the zero barcode,
// the date zero).
void riga(Database &db, qint32 anno, qint32 numero, qint32 bns, const QVariantMap &campi = {});

// A record of promotion (anno, numero) in the distributor's offers file for an article; the other
// fields as a flyer has them. A test lays its own over it.
promozioni::RigaOfferta offerta(qint32 anno, qint32 numero, qint32 codice, qint64 ean);

} // namespace testdata
