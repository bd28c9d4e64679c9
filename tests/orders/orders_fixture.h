/*
 * Gives each order test its own session and database, with helpers that go around the order
 * store's higher-level functions. A test builds a line in memory, writes it, runs the function
 * under test, then reads the raw row back by SQL. The defaults agree on order 2024/1, so short
 * calls meet on the same order. A derived fixture that overrides the set-up must call this one
 * first.
 */
#pragma once

#include "orders/orderstore.h"
#include "support/core_testsession.h"
#include "support/testdata.h"

#include <gtest/gtest.h>
#include <QSqlRecord>

// A session with a fresh main database and small writers for the catalogue and order tables.
class OrdersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ts.creaDatabase());
        // Pins the session's clock, so results that depend on it don't change from run to run.
        s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(10, 30)); });
    }

    void articolo(qint32 codart, const QString &tipoff = {}, const QString &desgru = QStringLiteral("GRUPPO"))
    {
        testdata::articolo(s.dati, codart,
                           {{QStringLiteral("tipoff"), tipoff},
                            {QStringLiteral("tipart"), QStringLiteral("1")},
                            {QStringLiteral("desgru"), desgru},
                            {QStringLiteral("codgru"), 40},
                            {QStringLiteral("dessot"), QStringLiteral("SOTTO")},
                            {QStringLiteral("desa50"), QStringLiteral("LUNGA")}});
    }

    void ean(const QString &eanare, qint32 codare) { testdata::ean(s.dati, eanare, codare); }

    void testa(qint32 anno, qint32 numero) { testdata::testa(s.dati, anno, numero); }

    // A line record of order (2024, 1) unless told otherwise, for the order writer.
    orders::Line riga(qint16 bns, const QString &unitam, double prezzo, double quantita, double imballo,
                      double totrig = 0, qint32 iva = 10, qint32 articoli = 0)
    {
        // The total is taken as given, not computed: price 1 and quantity 2 still leave totrig at
        // 0 unless it is passed.
        orders::Line l;
        l.bannoc = 2024;
        l.bnumer = 1;
        l.bns = bns;
        l.articoli = articoli;
        l.unitam = unitam;
        l.prezzo = Currency::fromDouble(prezzo);
        l.quantita = quantita;
        l.imballo = imballo;
        l.totrig = Currency::fromDouble(totrig);
        l.iva = iva;
        l.descrizione = QStringLiteral("RIGA %1").arg(bns);
        return l;
    }

    // Keeps the line's own number and sent flag, and needs no header; writing the same number
    // twice in an order throws DbError.
    void scrivi(const orders::Line &l) { orders::LineWriter(s.dati).write(l); }

    QSqlRecord leggiRiga(qint32 bns, qint32 anno = 2024, qint32 numero = 1)
    {
        auto r = s.dati.first(
            QStringLiteral("SELECT * FROM movimenti WHERE bannoc = ? AND bnumer = ? AND bns = ?"),
            {anno, numero, bns});
        // A missing row fails the test but lets it go on with an empty record.
        EXPECT_TRUE(r.has_value());
        return r.value_or(QSqlRecord());
    }

    // A missing header is a valid answer here, which rollback tests rely on.
    std::optional<QSqlRecord> leggiTesta(qint32 anno = 2024, qint32 numero = 1)
    {
        return s.dati.first(QStringLiteral("SELECT * FROM testa WHERE anno = ? AND numero = ?"),
                            {anno, numero});
    }

    // The current order of the session.
    void apri(qint32 anno = 2024, qint32 numero = 1)
    {
        s.orderHandOver().makeCurrent(anno, numero, s.data_ordine);
        s.codice_cliente = 1;
    }

    CoreTestSession ts;
    // Must stay declared after ts, since members are initialised in declaration order.
    Session &s = ts.session();
};
