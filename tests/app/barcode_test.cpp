#include "database/barcode.h"
#include "database/catalogue.h"
#include "database/schemaupgrade.h"
#include "download/importlistino.h"
#include "download/listino_support.h"
#include "invoices/controllo.h"
#include "orders/archive/ord16logic.h"
#include "orders/dainviare.h"
#include "orders/lists/ord01.h"
#include "orders/orderstore.h"
#include "orders/ordertotals.h"
#include "sending/selection.h"
#include "support/core_testsession.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// One barcode, whichever writer stored it and in whichever form (padded to its 13-character field
// or not), leads every reader to its article: the one look-up, the editor's refresh of a line that
// names no article, the hold of such a line at "Crea file", the rule of the same product, the quick
// entry's CONFERMA on the line, the reorder's check of an invoice and the invoice check's flag.

namespace {

// How the catalogue got the barcode: the price list's import (its 13-column field pads it), or a
// writer of an earlier version that stored it padded or as read (put in its form by the start).
enum class Catalogo
{
    Listino,
    Imbottito,
    ComeLetto
};

// An EAN-8, an EAN-13 and a 12-digit code.
const char *const codici[] = {"12345670", "8001234567897", "800123456789"};

class BarcodeTest : public ::testing::Test
{
protected:
    void SetUp() override { t.negozioDelCinqueMarzo(QStringLiteral("BOTTEGA")); }

    Database &db() { return t.session().dati; }

    // Article 100 with the barcode, in the catalogue as `come` writes it.
    void inCatalogo(const QString &codice, Catalogo come)
    {
        if (come == Catalogo::Listino) {
            listinotest::Articolo a = listinotest::articolo(100, QStringLiteral("0010000"), codice);
            a.unita = QStringLiteral("CT");
            const download::ImportListinoOutcome esito = listinotest::scaricato(t.session(), {a});
            ASSERT_TRUE(esito.done()) << esito.messaggio.toStdString();
            return;
        }
        const QString scritto = come == Catalogo::Imbottito ? codice.leftJustified(13) : codice;
        db().exec(
            QStringLiteral("INSERT INTO articolo (codart, desart, umart, imbart, przart, ivart, ea1art) "
                           "VALUES (100, 'ARTICOLO 100', 'CT', 6, 1, 10, ?)"),
            {scritto});
        db().exec(QStringLiteral("INSERT INTO codean (eanare, codare) VALUES (?, 100)"), {scritto});
        schemaupgrade::barcodeNellaChiave(db());
    }

    // Order 1 of 2024, chosen for the sending, with two lines that name no article and hold the
    // barcode as `barcode` gives it, as the store writes what a door hands it.
    void righeSenzaArticolo(const QString &barcode)
    {
        orders::OrderDraft d;
        d.header.anno = 2024;
        d.header.numero = 1;
        for (int i = 0; i < 2; ++i) {
            orders::Line l;
            l.articoli = 0;
            l.eanrig = barcode;
            l.descrizione = QStringLiteral("ARTICOLO 100");
            l.unitam = QStringLiteral("CT");
            l.imballo = 6;
            l.quantita = 3;
            l.colli = 18;
            l.prezzo = Currency::fromDouble(1);
            l.totrig = Currency::fromDouble(18);
            l.iva = 10;
            d.lines.push_back(l);
        }
        ASSERT_EQ(orders::writeOrder(db(), d), 1);
        ASSERT_EQ(orders::cambiaSelezione(db(), 2024, 1), QStringLiteral("X"));
    }

    qint32 articoloDellaRiga(int bns)
    {
        return orders::rigaIntera(db(), 2024, 1, bns).value_or(orders::Line{}).articoli;
    }

    CoreTestSession t;
};

TEST_F(BarcodeTest, EveryWriterAndFormOfABarcodeLeadsEveryReaderToItsArticle)
{
    for (const char *c : codici)
        for (const Catalogo come : {Catalogo::Listino, Catalogo::Imbottito, Catalogo::ComeLetto})
            for (const bool imbottita : {false, true}) {
                const QString codice = QString::fromLatin1(c);
                const QString riga = imbottita ? codice.leftJustified(13) : codice;
                SCOPED_TRACE(QStringLiteral("%1, catalogo %2, riga %3")
                                 .arg(codice)
                                 .arg(int(come))
                                 .arg(imbottita ? QStringLiteral("imbottita") : QStringLiteral("come letta"))
                                 .toStdString());
                db().exec(QStringLiteral("DELETE FROM movimenti"));
                db().exec(QStringLiteral("DELETE FROM testa"));
                db().exec(QStringLiteral("DELETE FROM articolo"));
                db().exec(QStringLiteral("DELETE FROM codean"));
                db().exec(QStringLiteral("DELETE FROM variatil"));
                ASSERT_NO_FATAL_FAILURE(inCatalogo(codice, come));
                ASSERT_NO_FATAL_FAILURE(righeSenzaArticolo(riga));
                // Stored in one form: the barcode without the blanks after it.
                EXPECT_EQ(db().scalar(QStringLiteral("SELECT eanare FROM codean")).toString(), codice);
                EXPECT_EQ(db().scalar(QStringLiteral("SELECT ea1art FROM articolo")).toString(), codice);
                EXPECT_EQ(orders::rigaIntera(db(), 2024, 1, 1)->eanrig, codice);

                // The one look-up, and the rule of the same product.
                EXPECT_EQ(catalogo::articoloDelBarcode(db(), riga), 100);
                EXPECT_TRUE(catalogo::stessoProdotto(db(), 100, riga));
                EXPECT_FALSE(catalogo::stessoProdotto(db(), 101, riga));
                // Not held at "Crea file" as a code the catalogue lacks.
                const sending::Selection scelta = sending::chosenOrders(db(), sending::LineOrder::TypeGroup);
                EXPECT_TRUE(scelta.senzaArticolo.isEmpty());
                EXPECT_EQ(scelta.orders.size(), 1);

                // The quick entry on line 2, as the editor opens it: CONFERMA names the article
                // and keeps the barcode the line was read from.
                Session &s = t.session();
                s.codice_cliente = 1;
                s.orderHandOver().makeCurrent(2024, 1, QStringLiteral("05/03/2024"));
                {
                    Ord01 rapido(s, orders::veloce::Variante::Ord01);
                    rapido.apriRiga(2);
                    QTest::mouseClick(rapido.findChild<QPushButton *>(QStringLiteral("Command1")),
                                      Qt::LeftButton);
                }
                EXPECT_TRUE(t.shown().isEmpty()) << t.shown().join(u'|').toStdString();
                t.messages().clear();
                EXPECT_EQ(articoloDellaRiga(2), 100);
                EXPECT_EQ(orders::rigaIntera(db(), 2024, 1, 2)->eanrig, codice);

                // The editor's refresh gives line 1 the article of its barcode.
                ASSERT_TRUE(orders::totalizza(db(), 2024, 1, orders::TotalMode::Full));
                EXPECT_EQ(articoloDellaRiga(1), 100);

                // The invoice that brings article 100, its barcode as read: the reorder finds no line
                // missing from it, and the check flags the barcode's row.
                db().exec(QStringLiteral(
                              "INSERT INTO variatil (codart, ea1art, numero, bns) VALUES (100, ?, 1, 1)"),
                          {riga});
                EXPECT_TRUE(orders::righeMancanti(db(), 2024, 1).isEmpty());
                EXPECT_EQ(invoices::inviaBarcode(db(), invoices::VistaControllo{}), 1);
            }
}

} // namespace
