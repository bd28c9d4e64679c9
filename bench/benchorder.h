#pragma once

// An order of many lines over random articles of the generated catalogue, for the benchmarks of
// the editor and of its totalling.

#include "bench/benchsupport.h"
#include "orders/linetotal.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"

#include <QDate>
#include <QSqlQuery>
#include <stdexcept>

namespace benchorder {

// Writes the header and `righe` lines of a new order of year `anno`, and gives its number. Every
// fifth line knows only its barcode; lines alternate "CT" and "PZ" and carry the unrounded total
// that quick entry writes, so that the first full totalling has work on each.
inline qint32 ordine(Database &db, qint32 anno, int righe)
{
    Transaction tx(db);
    orders::Header h;
    h.anno = anno;
    h.dataor = QDate(anno, 1, 1);
    orders::insertHeader(db, h);
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT codare, eanare FROM codean ORDER BY random() LIMIT ?"), {righe});
    int bns = 0;
    while (q.next()) {
        orders::Line l;
        l.bannoc = anno;
        l.bnumer = h.numero;
        l.bns = qint16(++bns);
        l.articoli = bns % 5 == 0 ? 0 : q.value(0).toInt();
        l.eanrig = q.value(1).toString();
        l.unitam = bns % 2 ? QStringLiteral("CT") : QStringLiteral("PZ");
        l.prezzo = Currency::fromDouble(1.234);
        l.quantita = bns % 7 + 1;
        l.imballo = 6;
        l.totrig = orders::totale::veloce(l.unitam, l.quantita, l.imballo, l.prezzo);
        l.iva = 10;
        orders::insertLine(db, l);
    }
    tx.commit();
    if (bns != righe)
        throw std::runtime_error("the catalogue has too few barcodes");
    return h.numero;
}

// A generated session whose current order has many lines.
struct Ambiente : benchsupport::GeneratedSession
{
    qint32 numero = 0;

    // The first call makes the session and the order of `righe` lines of year `anno`, which
    // becomes the session's current order: true then, so that the caller sets up further.
    bool apri(qint32 anno, int righe)
    {
        if (!open())
            return false;
        numero = ordine(session->dati, anno, righe);
        session->orderHandOver().makeCurrent(anno, numero, QString());
        session->codice_cliente = 1;
        return true;
    }
};

} // namespace benchorder
