/*
 * Exercises the comparison of a sent order with the invoice and the new order made from the lines
 * the invoice lacks. The path is the one the window follows: choose an order, compute its missing
 * line numbers, show those lines, then copy them under a new number. The logic functions are
 * tested first on the database, then the window drives them through real mouse clicks, and last an
 * order list that is already open must notice the new order. Everything rests on one sent order of
 * ten lines, of which 2, 5 and 9 are missing.
 */
#include "archive_fixture.h"

#include "orders/archive/ord16.h"
#include "orders/archive/ord16logic.h"
#include "orders/lists/ord03.h"
#include "platform/ui/sqlgridmodel.h"

#include <QAbstractItemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Pads the line number to two digits, so 5 ends in "05" and 10 in "10". The barcodes keep one
// length and stay distinct.
QString eanDi(int bns)
{
    return QStringLiteral("80000000000%1").arg(bns, 2, 10, QLatin1Char('0'));
}

} // namespace

// An empty list gives an empty text, while the caption still spells out the 0, so the clerk can
// tell a comparison that found nothing from one not yet made.
TEST(Ord16Testi, MissingLines)
{
    EXPECT_EQ(orders::testoRigheMancanti({2, 5, 9}), QStringLiteral("2, 5, 9"));
    EXPECT_EQ(orders::testoRigheMancanti({}), QString());
    EXPECT_EQ(orders::didascaliaMancanti(0), QStringLiteral("Articoli non in fattura: 0"));
}

class Ord16Test : public ArchiveTest
{
protected:
    // Sent order 2024/17 of ten lines; the invoice holds the articles of every line but 2, 5 and 9.
    // 2023/17, sent, has one line that the invoice holds.
    void SetUp() override
    {
        ArchiveTest::SetUp();
        testa(2024, 17, QStringLiteral("T"), QDate(2024, 2, 20));
        // Gives the sent order a value that the reorder test can later recognise in the copied
        // header.
        s.dati.update(QStringLiteral("testa"), {{QStringLiteral("fl2ts"), QStringLiteral("Z")}},
                      QStringLiteral("anno = 2024 AND numero = 17"));
        for (int b = 1; b <= 10; ++b) {
            riga(2024, 17, qint16(b), eanDi(b), true);
            // The barcode leads to article 200 + b, while the line itself carries article code 100
            // + b. A match has to go from the line's barcode to the article and then to the
            // invoice; comparing the line's own article code would find nothing.
            ean(eanDi(b), 200 + b);
            if (b != 2 && b != 5 && b != 9)
                fattura(200 + b);
        }
        // An invoice article without barcode gives nothing to match.
        fattura(999);
        // Same number as the order above but another year, and with a barcode that is invoiced.
        // Mixing up the years would change its result from no missing line to three.
        testa(2023, 17, QStringLiteral("T"), QDate(2023, 6, 1));
        riga(2023, 17, 1, eanDi(1), true);
        // Still to send, so the window must not list it, and the highest number of 2024, so the
        // next one is 19.
        testa(2024, 18, QStringLiteral("I"));
    }

    // Adds an article to the invoice by its code alone; the barcode has to be found through the
    // catalogue.
    void fattura(qint32 codart)
    {
        s.dati.insert(QStringLiteral("variatil"), {{QStringLiteral("codart"), codart}});
    }
};

TEST_F(Ord16Test, LinesWhoseBarcodeTheInvoiceLacks)
{
    EXPECT_EQ(orders::righeMancanti(s.dati, 2024, 17), (QList<qint32>{2, 5, 9}));
    // The year of the order counts, not just its number.
    EXPECT_EQ(orders::righeMancanti(s.dati, 2023, 17), QList<qint32>{});

    // No barcode is missing unless the invoice has an article with that very barcode.
    riga(2024, 18, 1, QStringLiteral("0000000000000"));
    // No article holds this barcode yet, so the line counts as missing instead of being passed
    // over. It stops being missing once an article has the barcode and the invoice has that
    // article.
    EXPECT_EQ(orders::righeMancanti(s.dati, 2024, 18), QList<qint32>{1});
    ean(QStringLiteral("0000000000000"), 300);
    fattura(300);
    EXPECT_EQ(orders::righeMancanti(s.dati, 2024, 18), QList<qint32>{});

    // Takes the line numbers found by the comparison, so what is shown and what was computed come
    // from one list. The rows must arrive in line order.
    QSqlQuery q = orders::queryRigheMancanti(s.dati, 2024, 17, {2, 5, 9});
    QStringList descrizioni;
    while (q.next())
        descrizioni << q.value(QStringLiteral("Descrizione")).toString();
    EXPECT_EQ(descrizioni,
              (QStringList{QStringLiteral("RIGA 2"), QStringLiteral("RIGA 5"), QStringLiteral("RIGA 9")}));
}

TEST_F(Ord16Test, ReorderCopiesTheMissingLinesAsUnsentLines)
{
    // The copy names its site by the code it copies, as the sites table names it now.
    s.dati.insert(QStringLiteral("sedi"), {{QStringLiteral("codcliente"), 44},
                                           {QStringLiteral("codsede"), 3},
                                           {QStringLiteral("dscsede"), QStringLiteral("SEDE NUOVA")}});
    // Sets the client details on the source order, so that finding them in the copy proves they
    // were carried over and not left at a default.
    s.dati.update(QStringLiteral("testa"),
                  {{QStringLiteral("cliente_nome"), QStringLiteral("ROSSI MARIO")},
                   {QStringLiteral("cliente_indirizzo"), QStringLiteral("VIA DEI MI")}},
                  QStringLiteral("anno = 2024 AND numero = 17"));
    // The highest number of 2024 is 18, so the copy becomes 19.
    const qint32 numero = orders::creaRiordino(s.dati, 2024, 17, {2, 5, 9}, s.today());
    EXPECT_EQ(numero, 19);

    const auto h = s.dati.first(QStringLiteral("SELECT * FROM testa WHERE anno = 2024 AND numero = 19"));
    ASSERT_TRUE(h.has_value());
    // The copy is dated with the day passed in and not with the 20 February of its source. Only
    // the beginning is compared, which leaves room for a time after the date.
    EXPECT_TRUE(h->value(QStringLiteral("dataor")).toString().startsWith(QStringLiteral("2024-03-05")));
    EXPECT_EQ(h->value(QStringLiteral("cliente")).toInt(), 44);
    // The client's name comes from the source order, unlike the site's name below, which is read
    // afresh from its table and padded to 35.
    EXPECT_EQ(h->value(QStringLiteral("dsccliente")).toString(), QStringLiteral("CLIENTE 17"));
    EXPECT_EQ(h->value(QStringLiteral("codsede")).toInt(), 3);
    EXPECT_EQ(h->value(QStringLiteral("dscsede")).toString(), QStringLiteral("SEDE NUOVA").leftJustified(35));
    EXPECT_EQ(h->value(QStringLiteral("codlis")).toString(), QStringLiteral("02"));
    EXPECT_EQ(h->value(QStringLiteral("fl2ts")).toString(), QStringLiteral("Z"));
    // The same client of a workbook as the order copied.
    EXPECT_EQ(h->value(QStringLiteral("cliente_nome")).toString(), QStringLiteral("ROSSI MARIO"));
    EXPECT_EQ(h->value(QStringLiteral("cliente_indirizzo")).toString(), QStringLiteral("VIA DEI MI"));
    // The source is sent ("T"), but the copy must start as an order still to send.
    EXPECT_EQ(h->value(QStringLiteral("fl3ts")).toString(), QStringLiteral("I"));
    // The header's totals are those of the lines copied (9 × 2², 9 × 5², 9 × 9² at 10%), written with
    // them: no list shows the new order at 0,00 until the editor opens it.
    EXPECT_DOUBLE_EQ(h->value(QStringLiteral("impon")).toDouble(), 990);
    EXPECT_DOUBLE_EQ(h->value(QStringLiteral("iva")).toDouble(), 99);
    EXPECT_DOUBLE_EQ(h->value(QStringLiteral("totale")).toDouble(), 1089);

    QSqlQuery q = s.dati.exec(
        QStringLiteral("SELECT * FROM movimenti WHERE bannoc = 2024 AND bnumer = 19 ORDER BY bns"));
    const int vecchie[] = {2, 5, 9};
    int i = 0;
    while (q.next()) {
        // Keeps a fourth row from reading past the end of the array; the check after the loop
        // catches too few rows.
        ASSERT_LT(i, 3);
        const int b = vecchie[i++];
        SCOPED_TRACE(b);
        EXPECT_EQ(q.value(QStringLiteral("bns")).toInt(), i);
        EXPECT_EQ(q.value(QStringLiteral("descrizione")).toString(), QStringLiteral("RIGA %1").arg(b));
        EXPECT_EQ(q.value(QStringLiteral("eanrig")).toString(), eanDi(b));
        EXPECT_EQ(q.value(QStringLiteral("articoli")).toInt(), 100 + b);
        EXPECT_DOUBLE_EQ(q.value(QStringLiteral("prezzo")).toDouble(), 1.5 * b);
        EXPECT_DOUBLE_EQ(q.value(QStringLiteral("quantita")).toDouble(), b);
        EXPECT_DOUBLE_EQ(q.value(QStringLiteral("colli")).toDouble(), 6.0 * b);
        EXPECT_DOUBLE_EQ(q.value(QStringLiteral("totrig")).toDouble(), 9.0 * b * b);
        EXPECT_EQ(q.value(QStringLiteral("bflag1")).toInt(), 1);
        EXPECT_EQ(q.value(QStringLiteral("bflag2")).toInt(), 2);
        // The source lines are flagged as sent. The copies must start at 0, or they would never
        // count as waiting.
        EXPECT_EQ(q.value(QStringLiteral("bflag3")).toInt(), 0);
        EXPECT_EQ(q.value(QStringLiteral("note")).toString(), QStringLiteral("nota %1").arg(b));
        EXPECT_TRUE(q.value(QStringLiteral("bdator")).toString().startsWith(QStringLiteral("2024-03-05")));
    }
    EXPECT_EQ(i, 3);
    // The sent order stays as it was.
    EXPECT_EQ(conta(QStringLiteral(
                  "SELECT COUNT(*) FROM movimenti WHERE bannoc = 2024 AND bnumer = 17 AND bflag3 = 1")),
              10);
}

// The year comes from the day passed in, not from the order copied: both cases copy a line of 2024
// into another year.
TEST_F(Ord16Test, ReorderNumberIsTheNextFreeOfTheCurrentYear)
{
    struct Caso
    {
        QDate oggi;
        qint32 numero;
    };
    // January after a year of orders: 1. A newer year in the table does not reset the count.
    const Caso casi[] = {{QDate(2025, 1, 10), 1}, {QDate(2023, 12, 30), 18}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.oggi.toString().toStdString());
        EXPECT_EQ(orders::creaRiordino(s.dati, 2024, 17, {2}, c.oggi), c.numero);
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM movimenti WHERE bannoc = ? AND bnumer = ?"),
                        {c.oggi.year(), c.numero}),
                  1);
    }
    // Copying from an order that does not exist must fail loudly and not create an empty one.
    EXPECT_THROW(orders::creaRiordino(s.dati, 2024, 99, {1}, s.today()), DbError);
}

TEST_F(Ord16Test, WindowComparesAndCreatesTheOrder)
{
    // Amounts of the missing lines as the grid shows them: three decimals, no grouping.
    s.dati.exec(
        QStringLiteral("UPDATE movimenti SET prezzo = 1234.5678, totrig = 1.5 WHERE bannoc = 2024 AND "
                       "bnumer = 17 AND bns = 5"));
    // Whole amounts and zero must still show three decimals, "12,000" and "0,000".
    s.dati.exec(QStringLiteral("UPDATE movimenti SET prezzo = 12, totrig = 0 WHERE bannoc = 2024 AND "
                               "bnumer = 17 AND bns = 9"));
    ord16 w(s);
    w.show();
    auto *flex1 = w.findChild<QTableView *>(QStringLiteral("flex1"));
    auto *flex2 = w.findChild<QTableView *>(QStringLiteral("flex2"));
    auto *command1 = w.findChild<QPushButton *>(QStringLiteral("Command1"));
    auto *command2 = w.findChild<QPushButton *>(QStringLiteral("Command2"));
    auto *frame = w.findChild<QGroupBox *>(QStringLiteral("Frame2"));
    ASSERT_TRUE(flex1 && flex2 && command1 && command2 && frame);
    // Mouse events of a table view go to its viewport, and the position comes from the row's drawn
    // rectangle, so the window has to be shown before this is used.
    const auto clickRiga = [&](int row) {
        QTest::mouseClick(flex1->viewport(), Qt::LeftButton, {},
                          flex1->visualRect(flex1->model()->index(row, 0)).center());
    };
    // Clicks a few pixels inside the first section, away from its left edge.
    const auto clickIntestazione = [&] {
        QHeaderView *header = flex1->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    };
    EXPECT_FALSE(command1->isEnabled());
    EXPECT_FALSE(command2->isEnabled());

    // Sent orders only, newest year first.
    QAbstractItemModel *m1 = flex1->model();
    // Three orders exist, but 2024/18 is not sent and stays out of the list.
    ASSERT_EQ(m1->rowCount(), 2);
    EXPECT_EQ(m1->index(0, 0).data().toString(), QStringLiteral("20/02/2024"));
    EXPECT_EQ(m1->index(0, 1).data().toInt(), 17);
    EXPECT_EQ(m1->index(0, 2).data().toString(), QStringLiteral("CLIENTE 17"));
    EXPECT_EQ(m1->index(1, 0).data().toString(), QStringLiteral("01/06/2023"));
    EXPECT_TRUE(flex1->isColumnHidden(4));
    EXPECT_FALSE(flex1->isColumnHidden(3));

    // The 2023 order: nothing missing.
    clickRiga(1);
    EXPECT_TRUE(command1->isEnabled());
    EXPECT_EQ(w.numeroScelto(), 17);
    // Both rows have the number 17, so the date is what tells which of the two was chosen.
    EXPECT_EQ(w.dataScelta(), QDate(2023, 6, 1));
    QTest::mouseClick(command1, Qt::LeftButton);
    EXPECT_EQ(frame->title(), QStringLiteral("Articoli non in fattura: 0"));
    EXPECT_FALSE(command2->isEnabled());
    // With nothing missing the grid keeps one blank row, so a row count of 1 does not mean that
    // one line is missing; the caption has the true figure.
    EXPECT_EQ(flex2->model()->rowCount(), 1);
    EXPECT_FALSE(flex2->model()->index(0, 0).data().isValid());

    clickRiga(0);
    QTest::mouseClick(command1, Qt::LeftButton);
    EXPECT_EQ(frame->title(), QStringLiteral("Articoli non in fattura: 3"));
    EXPECT_EQ(w.righeMancanti(), QStringLiteral("2, 5, 9"));
    EXPECT_TRUE(command2->isEnabled());
    QAbstractItemModel *m2 = flex2->model();
    ASSERT_EQ(m2->rowCount(), 3);
    EXPECT_EQ(m2->index(0, 0).data().toString(), QStringLiteral("RIGA 2"));
    // Price 1.5 × 2 = 3 and line total 9 × 2 × 2 = 36, untouched by the updates made above.
    EXPECT_EQ(m2->index(0, 2).data().toString(), QStringLiteral("3,000"));
    EXPECT_EQ(m2->index(0, 4).data().toString(), QStringLiteral("36,000"));
    EXPECT_EQ(m2->index(1, 2).data().toString(), QStringLiteral("1234,568"));
    EXPECT_EQ(m2->index(1, 4).data().toString(), QStringLiteral("1,500"));
    EXPECT_EQ(m2->index(2, 2).data().toString(), QStringLiteral("12,000"));
    EXPECT_EQ(m2->index(2, 4).data().toString(), QStringLiteral("0,000"));

    ts.messages().script(msg::Answer::No);
    QTest::mouseClick(command2, Qt::LeftButton);
    // Answering No must leave the orders as they were, and the grid keeps its lines for the next
    // attempt.
    EXPECT_EQ(numeri(2024), (QList<int>{17, 18}));

    ts.messages().clear();
    ts.messages().script(msg::Answer::Yes);
    QTest::mouseClick(command2, Qt::LeftButton);
    // The list was cleared after the No, so it holds the question and the confirmation of this
    // attempt, in that order.
    EXPECT_EQ(ts.shown(),
              (QStringList{QStringLiteral("Sei sicuro di voler creare un nuovo ordine tarvek con questi "
                                          "articoli?"),
                           QStringLiteral("Creazione ordine tarvek conclusa con successo ...")}));
    EXPECT_EQ(numeri(2024), (QList<int>{17, 18, 19}));

    // A click on the header row forgets the choice.
    clickIntestazione();
    // With no order chosen both buttons go back to disabled and the missing lines are dropped, so
    // an order cannot be created from a stale comparison.
    EXPECT_FALSE(command1->isEnabled());
    EXPECT_FALSE(command2->isEnabled());
    EXPECT_EQ(frame->title(), QStringLiteral("Articoli"));
    EXPECT_EQ(w.righeMancanti(), QString());
}

// The order created is written behind an open order list: the list shows it, with its number as
// the last one of the year.
TEST_F(Ord16Test, OpenOrderListShowsTheOrderCreated)
{
    // The list is opened before the order is created, because the test is about a list that must
    // learn of the change while it is open.
    Ord03 lista(s);
    lista.show();
    EXPECT_EQ(lista.ultimoNumero(), QStringLiteral("18"));
    // The count is kept and compared by difference, so the test does not depend on which orders
    // the list shows at the start.
    const int prima = lista.griglia()->rowCount();
    ord16 w(s);
    w.show();
    auto *flex1 = w.findChild<QTableView *>(QStringLiteral("flex1"));
    ASSERT_TRUE(flex1);
    QTest::mouseClick(flex1->viewport(), Qt::LeftButton, {},
                      flex1->visualRect(flex1->model()->index(0, 0)).center());
    // The comparison has to run first: the button that creates the order stays disabled until
    // missing lines are found.
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    ts.messages().script(msg::Answer::Yes);
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("Command2")), Qt::LeftButton);
    ASSERT_EQ(numeri(2024), (QList<int>{17, 18, 19}));
    // Nothing here asks the list to reload, so it must have followed the change by itself when the
    // click returns. Three lines were copied, but the list gains one row because it shows orders.
    EXPECT_EQ(lista.ultimoNumero(), QStringLiteral("19"));
    EXPECT_EQ(lista.griglia()->rowCount(), prima + 1);
}
