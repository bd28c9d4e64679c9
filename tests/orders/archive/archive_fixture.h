#pragma once

#include "orders/orderstore.h"
#include "support/core_testsession.h"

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
        ASSERT_TRUE(ts.creaDatabase());
        s.unita_disco = QStringLiteral("C:");
        s.codice_listino = QStringLiteral("07");
        oggi(QDate(2024, 3, 5));
    }

    void oggi(const QDate &date)
    {
        s.setClock([date] { return QDateTime(date, QTime(10, 30)); });
    }

    void testa(qint32 anno, qint32 numero, const QString &fl3ts = QStringLiteral("I"),
               const QDate &dataor = QDate())
    {
        orders::Header h;
        h.anno = anno;
        h.numero = numero;
        h.dataor = dataor.isValid() ? dataor : QDate(anno, 1, 2);
        h.fl3ts = fl3ts;
        h.dsccliente = QStringLiteral("CLIENTE %1").arg(numero);
        h.dscsede = QStringLiteral("SEDE");
        h.codsede = 3;
        h.codlis = QStringLiteral("02");
        h.cliente = 44;
        orders::insertHeader(s.dati, h);
        ASSERT_EQ(h.numero, numero);
    }

    void riga(qint32 anno, qint32 numero, qint16 bns, const QString &ean = QStringLiteral("0000000000000"),
              bool inviata = false)
    {
        orders::Line l;
        l.bannoc = anno;
        l.bnumer = numero;
        l.bns = bns;
        l.eanrig = ean;
        l.articoli = 100 + bns;
        l.descrizione = QStringLiteral("RIGA %1").arg(bns);
        l.unitam = QStringLiteral("CT");
        l.imballo = 6;
        l.prezzo = Currency::fromDouble(1.5 * bns);
        l.quantita = bns;
        l.colli = 6.0 * bns;
        l.totrig = Currency::fromDouble(9.0 * bns * bns);
        l.iva = 10;
        l.bflag1 = 1;
        l.bflag2 = 2;
        l.bflag3 = inviata;
        l.desfor = QStringLiteral("FORN");
        l.desgru = QStringLiteral("GRUPPO");
        l.note = QStringLiteral("nota %1").arg(bns);
        orders::insertLine(s.dati, l);
    }

    void articolo(qint32 codart, const QString &desart, const QString &umart, int imbart, double przart,
                  int ivart)
    {
        inserisciArticolo(s.dati, {{QStringLiteral("codart"), codart},
                                   {QStringLiteral("desart"), desart},
                                   {QStringLiteral("umart"), umart},
                                   {QStringLiteral("imbart"), imbart},
                                   {QStringLiteral("przart"), przart},
                                   {QStringLiteral("ivart"), ivart}});
    }

    void ean(const QString &eanare, qint32 codare) { inserisciEan(s.dati, eanare, codare); }

    int conta(const QString &sql, const QVariantList &params = {})
    {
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
    Session &s = ts.session();
};
