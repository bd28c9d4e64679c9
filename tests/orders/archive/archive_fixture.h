/*
 * Gives each test its own session and database, and lets it seed rows from a few arguments while
 * the remaining columns get fixed values or values derived from the row's number. SetUp creates
 * the database first, because the writers and the query helpers all go through the session's dati.
 * A test seeds its rows, runs the code under test on s, then reads the result back with conta or
 * numeri.
 */
#pragma once

#include "orders/orderstore.h"
#include "support/core_testsession.h"
#include "support/testdata.h"

#include <gtest/gtest.h>
#include <QSqlQuery>
#include <QSqlRecord>

// A session on a temporary root with the main database, the drive "C:" and a fixed clock, and
// small writers for orders and the catalogue.
class ArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here leaves SetUp at once, and GoogleTest then skips the test body.
        ASSERT_TRUE(ts.creaDatabase());
        s.unita_disco = QStringLiteral("C:");
        s.codice_listino = QStringLiteral("07");
        oggi(QDate(2024, 3, 5));
    }

    void oggi(const QDate &date)
    {
        // The lambda holds its own copy of the date, so the clock outlives this call. A test can
        // call again to move to another day; the time stays 10:30.
        s.setClock([date] { return QDateTime(date, QTime(10, 30)); });
    }

    void testa(qint32 anno, qint32 numero, const QString &fl3ts = QStringLiteral("I"),
               const QDate &dataor = QDate())
    {
        QVariantMap campi{{QStringLiteral("fl3ts"), fl3ts},
                          {QStringLiteral("dsccliente"), QStringLiteral("CLIENTE %1").arg(numero)},
                          {QStringLiteral("dscsede"), QStringLiteral("SEDE")},
                          {QStringLiteral("codsede"), 3},
                          {QStringLiteral("codlis"), QStringLiteral("02")},
                          {QStringLiteral("cliente"), 44}};
        // The default QDate is invalid, so the column is then left out of the map. A given date is
        // stored at midnight, such as 2024-03-05 00:00:00.
        if (dataor.isValid())
            campi.insert(QStringLiteral("dataor"), dataor.toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
        testdata::testa(s.dati, anno, numero, campi);
    }

    void riga(qint32 anno, qint32 numero, qint16 bns, const QString &ean = QStringLiteral("0000000000000"),
              bool inviata = false)
    {
        // Amounts follow from bns and agree with each other: bns 2 gives articoli 102, prezzo 3.0,
        // colli 12 and totrig 36, which is colli times prezzo.
        testdata::riga(s.dati, anno, numero, bns,
                       {{QStringLiteral("eanrig"), ean},
                        {QStringLiteral("articoli"), 100 + bns},
                        {QStringLiteral("descrizione"), QStringLiteral("RIGA %1").arg(bns)},
                        {QStringLiteral("unitam"), QStringLiteral("CT")},
                        {QStringLiteral("imballo"), 6},
                        {QStringLiteral("prezzo"), 1.5 * bns},
                        {QStringLiteral("quantita"), bns},
                        {QStringLiteral("colli"), 6.0 * bns},
                        {QStringLiteral("totrig"), 9.0 * bns * bns},
                        {QStringLiteral("iva"), 10},
                        {QStringLiteral("bflag1"), 1},
                        {QStringLiteral("bflag2"), 2},
                        {QStringLiteral("bflag3"), inviata ? 1 : 0},
                        {QStringLiteral("desfor"), QStringLiteral("FORN")},
                        {QStringLiteral("desgru"), QStringLiteral("GRUPPO")},
                        {QStringLiteral("note"), QStringLiteral("nota %1").arg(bns)}});
    }

    void articolo(qint32 codart, const QString &desart, const QString &umart, int imbart, double przart,
                  int ivart)
    {
        testdata::articolo(s.dati, {codart, desart, umart, imbart, przart, ivart});
    }

    void ean(const QString &eanare, qint32 codare) { testdata::ean(s.dati, eanare, codare); }

    int conta(const QString &sql, const QVariantList &params = {})
    {
        // A null result converts to 0, the same as a count of zero.
        return s.dati.scalar(sql, params).toInt();
    }

    // Numbers of the orders of a year, in order.
    QList<int> numeri(qint32 anno)
    {
        QList<int> result;
        QSqlQuery q =
            s.dati.exec(QStringLiteral("SELECT numero FROM testa WHERE anno = ? ORDER BY numero"), {anno});
        while (q.next())
            result << q.value(0).toInt();
        return result;
    }

    CoreTestSession ts;
    // Bound to the session inside ts, so ts must stay declared first: members are initialised in
    // declaration order.
    Session &s = ts.session();
};
