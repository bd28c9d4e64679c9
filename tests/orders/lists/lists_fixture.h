/*
 * Gives the order list tests a ready session and short writers and readers for its database. SetUp
 * creates the database, fixes the clock and chooses the current order and customer; a test then
 * writes the articles, headers and lines it needs, runs the code under test, and reads the rows
 * back by SQL. Everything goes through the one session held by the test object, so rows written
 * directly and by the tested code meet in the same database.
 */
#pragma once

#include "core/session.h"
#include "support/core_testsession.h"
#include "support/testdata.h"

#include <gtest/gtest.h>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantMap>

// A session on a fresh main database on 5 March 2024, with writers for articles, barcodes,
// headers and lines, and the order (2024, 1) open for the shop.
class ListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ts.creaDatabase());
        // A fixed clock makes dates predictable: an order created now is dated 05/03/2024. A test
        // can set another clock later, for example to cross midnight.
        s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(10, 30)); });
        // This only names the current order; its header row exists once testa() or the tested code
        // writes it.
        s.orderHandOver().makeCurrent(2024, 1, s.data_ordine);
        s.codice_cliente = 1;
        s.nome_cliente = QStringLiteral("NEGOZIO");
        s.codice_listino = QStringLiteral("01");
    }

    // An article; fields override the defaults (warehouse kind, carton of 6 at 1.50).
    void articolo(qint32 codart, const QVariantMap &campi = {})
    {
        // With przoff at 0 the list price counts, so 7 cartons give 42 pieces and 63.00. Articles
        // share the same main barcode unless a test overrides ea1art.
        QVariantMap row{{QStringLiteral("desart"), QStringLiteral("ARTICOLO %1").arg(codart)},
                        {QStringLiteral("umart"), QStringLiteral("CT")},
                        {QStringLiteral("imbart"), 6},
                        {QStringLiteral("ivart"), 10},
                        {QStringLiteral("przart"), 1.5},
                        {QStringLiteral("przoff"), 0},
                        {QStringLiteral("ea1art"), QStringLiteral("8000000000001")},
                        {QStringLiteral("tipges"), QStringLiteral("M")},
                        {QStringLiteral("desgru"), QStringLiteral("GRUPPO")}};
        testdata::articolo(s.dati, codart, testdata::over(row, campi));
    }

    void ean(const QString &eanare, qint32 codare) { testdata::ean(s.dati, eanare, codare); }

    // The date stays 2 January 2024 whatever anno is. The customer differs from the session's
    // NEGOZIO, which shows whether a header was overwritten.
    void testa(qint32 anno, qint32 numero, const QString &stato = QStringLiteral("I"),
               const QString &sel = QString(), qint16 codsede = 0,
               const QString &cliente = QStringLiteral("ALTRO"))
    {
        testdata::testa(s.dati, anno, numero,
                        {{QStringLiteral("dataor"), QStringLiteral("2024-01-02 00:00:00")},
                         {QStringLiteral("dsccliente"), cliente},
                         {QStringLiteral("codsede"), codsede},
                         {QStringLiteral("fl3ts"), stato},
                         {QStringLiteral("sel"), sel}});
    }

    // Writes no header, so a test can leave lines orphaned on purpose.
    void riga(qint32 bns, qint32 articoli, double quantita = 1, bool inviata = false, qint32 anno = 2024,
              qint32 numero = 1)
    {
        testdata::riga(s.dati, anno, numero, bns,
                       {{QStringLiteral("articoli"), articoli},
                        {QStringLiteral("unitam"), QStringLiteral("CT")},
                        {QStringLiteral("quantita"), quantita},
                        // The article's own description: the line names the product its code names.
                        {QStringLiteral("descrizione"), QStringLiteral("ARTICOLO %1").arg(articoli)},
                        {QStringLiteral("bflag3"), inviata ? 1 : 0}});
    }

    std::optional<QSqlRecord> leggiRiga(qint32 bns, qint32 anno = 2024, qint32 numero = 1)
    {
        return s.dati.first(
            QStringLiteral("SELECT * FROM movimenti WHERE bannoc = ? AND bnumer = ? AND bns = ?"),
            {anno, numero, bns});
    }

    // Empty when the order has no header; check before dereferencing if that is possible.
    std::optional<QSqlRecord> leggiTesta(qint32 anno, qint32 numero)
    {
        return s.dati.first(QStringLiteral("SELECT * FROM testa WHERE anno = ? AND numero = ?"),
                            {anno, numero});
    }

    QVariant campo(const QString &sql, const QVariantList &params = {}) { return s.dati.scalar(sql, params); }

    int righe(qint32 anno = 2024, qint32 numero = 1)
    {
        return s.dati
            .scalar(QStringLiteral("SELECT COUNT(*) FROM movimenti WHERE bannoc = ? AND bnumer = ?"),
                    {anno, numero})
            .toInt();
    }

    CoreTestSession ts;
    // Must stay declared after ts, since members are initialised in declaration order.
    Session &s = ts.session();
};
