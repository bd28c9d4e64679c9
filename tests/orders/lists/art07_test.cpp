/*
 * Tests the article list from its queries up to its windows, on articles and lines that each test
 * writes itself. One group checks the searches, the sorting, the Ord column and the storing of a
 * typed quantity mostly without a window. The confirm tests follow the main path: typed quantities
 * wait in the colli column of articolo, and conferma turns them into order lines numbered after
 * the last one and clears them. Another group opens the order editor too and checks that the
 * windows that write lines refresh its totals.
 */
#include "orders/lists/lists_fixture.h"

#include "database/schemaupgrade.h"
#include "orders/catalog.h"
#include "orders/editor/ord02.h"
#include "orders/lists/art07.h"
#include "orders/lists/art07logic.h"
#include "orders/lists/catalog_lists.h"
#include "orders/lists/ord01.h"
#include "platform/ui/sqlgridmodel.h"
#include "support/controls.h"
#include "support/ricercaitaliana.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace orders::articoli;

namespace {

class ArticleListTest : public ListsTest
{
protected:
    // Codes come back in the order of the query, so a comparison checks the sorting as well as the
    // rows found.
    QList<int> codici(const Lista &l)
    {
        QList<int> out;
        QSqlQuery q = s.dati.exec(l.sql(), l.valori(2024));
        while (q.next())
            out << q.value(QStringLiteral("Codice")).toInt();
        return out;
    }

    QVariant articoloCampo(qint32 codart, const char *nome)
    {
        // The column name is put into the text because SQL placeholders bind values, not names;
        // the code is bound.
        return campo(QStringLiteral("SELECT %1 FROM articolo WHERE codart = ?").arg(QLatin1String(nome)),
                     {codart});
    }
};

TEST_F(ArticleListTest, DescriptionSearchTakesTheTypedTextLiterally)
{
    articolo(1, {{QStringLiteral("desart"), QStringLiteral("SCONTO 50% LATTE")}});
    articolo(2, {{QStringLiteral("desart"), QStringLiteral("SCONTO 500 LATTE")}});
    articolo(3, {{QStringLiteral("desart"), QStringLiteral("PASTA A_B")}});
    articolo(4, {{QStringLiteral("desart"), QStringLiteral("PASTA AXB")}});
    articolo(5, {{QStringLiteral("desart"), QStringLiteral("L'OLIO EXTRA")}});
    articolo(6, {{QStringLiteral("desart"), QStringLiteral("L'OLIO CONSEGNA")},
                 {QStringLiteral("tipges"), QStringLiteral("D")}});
    articolo(7, {{QStringLiteral("desart"), QStringLiteral("BACK\\SLASH")}});
    const struct
    {
        const char *testo;
        QList<int> attesi;
    } casi[] = {
        {"50%", {1}},    {"a_b", {3}}, {"l'olio", {5}}, // warehouse kind only
        {"l''olio", {}}, {"%", {1}},   {"_", {3}},      {"back\\slash", {7}}, {"", {7, 5, 3, 4, 1, 2}},
    };
    // The empty text lists all the articles of kind M by description. 3 comes before 4 because
    // case is ignored by comparing in lower case: '_' sorts before 'x' but after 'X'.
    for (const auto &c : casi)
        EXPECT_EQ(codici(Lista::descrizione(QString::fromUtf8(c.testo), QStringLiteral("M"))), c.attesi)
            << c.testo;
}

TEST_F(ArticleListTest, BarcodeSearchFindsTheArticleOfAnyKind)
{
    articolo(1, {{QStringLiteral("tipges"), QStringLiteral("D")}});
    ean(QStringLiteral("8001234567890"), 1);
    EXPECT_EQ(cercaBarcode(s.dati, QStringLiteral("4567")), 1);
    EXPECT_EQ(cercaBarcode(s.dati, QStringLiteral("%")), 0);
    EXPECT_EQ(cercaBarcode(s.dati, QStringLiteral("80_1")), 0);
    // Empty text is part of any barcode, so it has to be refused and not searched.
    EXPECT_EQ(cercaBarcode(s.dati, QString()), 0);
    EXPECT_EQ(codici(Lista::codice(1)), QList<int>{1});
}

// "Ord" of each row: the newest unsent line of the year decides; no line, 0 (empty when the article
// never had a value). Listing it writes nothing.
TEST_F(ArticleListTest, OrdColumnShowsTheLastUnsentLineOfTheYear)
{
    articolo(1, {{QStringLiteral("quantiuo"), 9}});
    articolo(2, {{QStringLiteral("quantiuo"), 4}});
    articolo(3); // never had a value
    testa(2024, 1);
    testa(2024, 2);
    riga(1, 1, 3);
    riga(1, 1, 5, false, 2024, 2); // the newest: decides
    riga(2, 3, 7, true);           // sent: does not count
    riga(3, 3, 2, false, 2023, 1); // another year
    // Gives "code:Ord" for each article, with "-" for null so that it can be told from 0. The
    // result is sorted, so the order of the list plays no part.
    const auto ord = [this](qint32 anno) {
        QStringList out;
        const Lista l = Lista::descrizione(QString(), QStringLiteral("M"));
        QSqlQuery q = s.dati.exec(l.sql(), l.valori(anno));
        while (q.next())
            out << QStringLiteral("%1:%2")
                       .arg(q.value(QStringLiteral("Codice")).toInt())
                       .arg(q.value(QStringLiteral("Ord")).isNull()
                                ? QStringLiteral("-")
                                : q.value(QStringLiteral("Ord")).toString());
        out.sort();
        return out;
    };
    // Article 1 takes 5 from order 2, not 3 from order 1 nor its stored 9. Article 3 has only a
    // sent line this year and no stored value, so it stays empty.
    EXPECT_EQ(ord(2024).join(u' ').toStdString(), "1:5 2:0 3:-");
    EXPECT_EQ(ord(2023).join(u' ').toStdString(), "1:0 2:0 3:2");
    EXPECT_EQ(articoloCampo(1, "quantiuo").toDouble(), 9);
}

TEST_F(ArticleListTest, TypedQuantityReplacesOnlyForNumbers)
{
    articolo(1);
    const struct
    {
        const char *testo;
        QVariant atteso;
    } passi[] = {{"1", 1.0},    {"12", 12.0}, {"", 12.0},       {"abc", 12.0},
                 {"1,5", 12.0}, {"-2", 12.0}, {"123456", 12.0}, {"0", 0.0}};
    for (const auto &p : passi) {
        // The steps build on each other: the article is not reset, so a refused text must leave
        // the 12 written before. A typed 0 is a number and does replace it.
        scriviQuantita(s.dati, 1, QString::fromLatin1(p.testo));
        EXPECT_EQ(articoloCampo(1, "colli").toDouble(), p.atteso.toDouble()) << p.testo;
    }
}

TEST_F(ArticleListTest, PriceSortStartsDescendingAndTurns)
{
    articolo(1, {{QStringLiteral("przart"), 2.0}});
    articolo(2, {{QStringLiteral("przart"), 5.0}});
    articolo(3, {{QStringLiteral("przart"), 1.0}});
    const Lista l = Lista::apertura(QStringLiteral("M"));
    // The same constant list goes in each time, so the direction is remembered outside it: the
    // first call sorts descending and each later one turns it.
    EXPECT_EQ(codici(ordinaPrezzo(s, l)), (QList<int>{2, 1, 3}));
    EXPECT_EQ(codici(ordinaPrezzo(s, l)), (QList<int>{3, 1, 2}));
    EXPECT_EQ(codici(ordinaPrezzo(s, l)), (QList<int>{2, 1, 3}));
}

// The list opens in its order without sorting the catalogue, on a new database and on one made
// before the index that the start brings up to date: the plan reads the list's index, and the rows
// come as the clerk reads them (the quantities typed first, then by description in any case).
TEST_F(ArticleListTest, OpeningReadsItsOrderFromAnIndex)
{
    articolo(1, {{QStringLiteral("desart"), QStringLiteral("banane")}});
    articolo(2, {{QStringLiteral("desart"), QStringLiteral("ACQUA")}, {QStringLiteral("colli"), 3}});
    articolo(3, {{QStringLiteral("desart"), QStringLiteral("Zucchero")}, {QStringLiteral("colli"), 5}});
    articolo(4, {{QStringLiteral("desart"), QStringLiteral("ARANCE")}, {QStringLiteral("colli"), 0}});
    articolo(5, {{QStringLiteral("desart"), QStringLiteral("AAA")}, {QStringLiteral("tipges"), "D"}});
    articolo(6, {{QStringLiteral("desart"), QStringLiteral("Burro")}, {QStringLiteral("colli"), 3}});
    const Lista l = Lista::apertura(QStringLiteral("M"));
    for (const bool aggiornato : {false, true}) {
        SCOPED_TRACE(aggiornato ? "database made before the index" : "new database");
        if (aggiornato) {
            // Dropping the index stands for an older database. The call below must put it back and
            // return just its name.
            s.dati.exec(QStringLiteral("DROP INDEX articolo_lista"));
            ASSERT_EQ(schemaupgrade::indiciDelloSchema(s.dati), QStringList{"articolo_lista"});
        }
        QStringList piano;
        // SQLite gives the readable plan step in column 3; "TEMP B-TREE" there means that it sorts
        // the rows itself instead of following an index.
        QSqlQuery q = s.dati.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + l.sql(), l.valori(2024));
        while (q.next())
            piano << q.value(3).toString();
        EXPECT_FALSE(piano.join(u'\n').contains(QStringLiteral("TEMP B-TREE")))
            << qPrintable(piano.join(u'\n'));
        EXPECT_TRUE(piano.join(u'\n').contains(QStringLiteral("articolo_lista")))
            << qPrintable(piano.join(u'\n'));
        // The article with 5 comes first, then the two with 3 by description (ACQUA before Burro);
        // article 5 is of kind D and left out.
        EXPECT_EQ(codici(l), (QList<int>{3, 2, 6, 4, 1}));
    }
}

TEST_F(ArticleListTest, LinePriceRule)
{
    // Price, offer, markup percent: 10 plus 10% is 11. An offer above 0 is taken as it is, with no
    // markup; 0 means there is none.
    EXPECT_DOUBLE_EQ(prezzoRiga(10.0, 0, 10), 11.0);
    EXPECT_DOUBLE_EQ(prezzoRiga(10.0, 8.5, 10), 8.5);
    EXPECT_DOUBLE_EQ(prezzoRiga(10.0, 0, 0), 10.0);
}

// Adds what the tests that write lines need: order 1 of 2024 and a markup of 10 percent, so a
// 10,00 article goes in at 11,00 unless it has an offer.
class ConfirmTest : public ArticleListTest
{
protected:
    void SetUp() override
    {
        ArticleListTest::SetUp();
        testa(2024, 1);
        s.ricarico_sede = 10;
    }
};

TEST_F(ConfirmTest, EveryChosenArticleBecomesALineAndIsCleared)
{
    articolo(1, {{QStringLiteral("przart"), 10.0},
                 {QStringLiteral("colli"), 2},
                 {QStringLiteral("umart"), QStringLiteral("PZ")}});
    articolo(
        2, {{QStringLiteral("przart"), 10.0}, {QStringLiteral("przoff"), 8.5}, {QStringLiteral("colli"), 1}});
    articolo(3, {{QStringLiteral("tipges"), QStringLiteral("D")}, {QStringLiteral("colli"), 1}});
    articolo(4); // no quantity
    for (int n = 1; n <= 20; ++n)
        riga(n, 4);
    s.numero_riga = 3; // stale: lines were added since the list opened

    const Conferma c = conferma(s, s.chiave());
    EXPECT_EQ(c.righe, 3);
    EXPECT_EQ(c.ultimaRiga, 23);
    EXPECT_EQ(s.numero_riga, 23);
    EXPECT_EQ(s.prima_riga, 19);

    const auto r21 = leggiRiga(21);
    ASSERT_TRUE(r21.has_value());
    EXPECT_EQ(r21->value(QStringLiteral("articoli")).toInt(), 1);
    EXPECT_NEAR(r21->value(QStringLiteral("prezzo")).toDouble(), 11.0, 1e-9);
    // Not the 2 set on the article: on a line the typed number is in quantita, and the total below
    // is 2 x 11 = 22.
    EXPECT_EQ(r21->value(QStringLiteral("colli")).toDouble(), 12);
    EXPECT_NEAR(r21->value(QStringLiteral("totrig")).toDouble(), 22.0,
                1e-9); // as the editor totals it: a "PZ" line pays its quantity
    EXPECT_EQ(r21->value(QStringLiteral("desgru")).toString(), QStringLiteral("GRUPPO"));
    EXPECT_EQ(leggiRiga(22)->value(QStringLiteral("prezzo")).toDouble(), 8.5);
    EXPECT_EQ(leggiRiga(23)->value(QStringLiteral("articoli")).toInt(), 3); // delivery articles too
    EXPECT_EQ(leggiRiga(1)->value(QStringLiteral("articoli")).toInt(), 4);

    // Confirming empties colli to null, so a second confirm finds nothing chosen and cannot add
    // the same lines twice.
    for (int codart : {1, 2, 3})
        EXPECT_TRUE(articoloCampo(codart, "colli").isNull()) << codart;
    const Conferma ancora = conferma(s, s.chiave());
    EXPECT_TRUE(ancora.nessuno);
    EXPECT_EQ(righe(), 23);
}

TEST_F(ConfirmTest, WarnsForArticlesNotOrderableAndOrdersThemAnyway)
{
    articolo(1, {{QStringLiteral("marchio"), QStringLiteral("N")},
                 {QStringLiteral("colli"), 1},
                 {QStringLiteral("desart"), QStringLiteral("BISCOTTI")}});
    // Asked before conferma, which clears the typed quantities. The doubled space in the message
    // is part of the text compared.
    EXPECT_EQ(avvisiConferma(s.dati),
              QStringList{
                  QStringLiteral("Attenzione !!!  Questo prodotto BISCOTTI potrebbe non  essere disponibile "
                                 "o non ordinabile a Magazzino")});
    EXPECT_EQ(conferma(s, s.chiave()).righe, 1);
}

TEST_F(ConfirmTest, WindowOrdersTheTypedQuantities)
{
    articolo(1, {{QStringLiteral("desart"), QStringLiteral("A")}});
    articolo(2, {{QStringLiteral("desart"), QStringLiteral("B")}});
    riga(1, 2, 3);
    art07 w(s);
    w.show();
    ui::SqlGridModel *g = w.griglia();
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->text(1, ColOrd), QStringLiteral("3"));
    EXPECT_EQ(g->data(g->index(1, ColOrd), Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
    // Opening the window has brought the line number up to the one line already in the order.
    EXPECT_EQ(s.numero_riga, 1);

    controls::clickCell(*w.flex1(), 0, ColColli);
    auto *quanw = w.findChild<QLineEdit *>(QStringLiteral("quanw"));
    controls::type(w, "quanw", QStringLiteral("12"));
    QTest::keyClick(quanw, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(quanw, Qt::Key_Backspace); // emptying keeps the last value
    ASSERT_TRUE(quanw->text().isEmpty());
    EXPECT_EQ(g->text(0, ColColli), QStringLiteral("12"));
    EXPECT_EQ(articoloCampo(1, "colli").toDouble(), 12);

    controls::click(w, "Command1");
    EXPECT_EQ(righe(), 2);
    EXPECT_EQ(leggiRiga(2)->value(QStringLiteral("quantita")).toDouble(), 12);
    EXPECT_TRUE(ts.shown().isEmpty());
}

// Prices stored in single precision show as money, as in the price list and the editor.
TEST_F(ConfirmTest, PriceColumnShowsMoney)
{
    // 16.8f widened to double is about 16.7999992, so the column has to round to two decimals, not
    // show or cut the stored digits.
    articolo(1, {{QStringLiteral("desart"), QStringLiteral("A")}, {QStringLiteral("przart"), double(16.8f)}});
    articolo(2, {{QStringLiteral("desart"), QStringLiteral("B")}, {QStringLiteral("przart"), double(0.21f)}});
    art07 w(s);
    w.show();
    ui::SqlGridModel *g = w.griglia();
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->text(0, ColPrezzo), QStringLiteral("16,80"));
    EXPECT_EQ(g->text(1, ColPrezzo), QStringLiteral("0,21"));
}

// The description box finds what an Italian reads as the same words, whatever their case.
TEST_F(ConfirmTest, DescriptionSearchIgnoresTheCaseOfAccentedLettersToo)
{
    qint32 codart = 0;
    for (const QString &d : ricercaitaliana::descrizioni)
        articolo(++codart, {{QStringLiteral("desart"), d}});
    art07 w(s);
    w.show();
    ricercaitaliana::cercaOgniCaso(w, "ricw", *w.griglia(), ColDescrizione, true);
}

TEST_F(ConfirmTest, WindowSearchesKeepTheTypedText)
{
    articolo(1, {{QStringLiteral("desart"), QStringLiteral("L'OLIO")}});
    art07 w(s);
    w.show();
    auto *ricw = w.findChild<QLineEdit *>(QStringLiteral("ricw"));
    controls::type(w, "ricw", QStringLiteral("l'olio"));
    QTest::keyClick(ricw, Qt::Key_Return);
    // The second Return searches with what the first left in the box. Had the quote been doubled
    // there, the text would find nothing, as "l''olio" does in the search test.
    QTest::keyClick(ricw, Qt::Key_Return);
    EXPECT_EQ(ricw->text(), QStringLiteral("l'olio"));
    EXPECT_EQ(w.griglia()->rowCount(), 1);

    QTest::keyClick(w.findChild<QLineEdit *>(QStringLiteral("codw")), Qt::Key_Return); // empty barcode box
    EXPECT_EQ(ts.shown(), QStringList{QStringLiteral("Codice Ean non esiste")});
}

TEST_F(ConfirmTest, ConfirmWithoutQuantitiesWritesNothing)
{
    articolo(1);
    art07 w(s);
    w.show();
    controls::click(w, "Command1");
    EXPECT_EQ(ts.shown(),
              QStringList{QStringLiteral("Attenzione !!!   Non è stato selezionato alcun prodotto.")});
    EXPECT_EQ(righe(), 0);
}

TEST_F(ArticleListTest, PickerHandsOverCodeAndBarcode)
{
    articolo(1, {{QStringLiteral("ea1art"), QStringLiteral("12345678")}});
    articolo(2, {{QStringLiteral("colli"), 4}});
    // Picking an article must not touch the quantities entered for an order, so the value is kept
    // to compare at the end.
    const QString colliPrima = articoloCampo(2, "colli").toString();
    art07b w(s);
    w.show();
    EXPECT_TRUE(w.flex1()->isColumnHidden(ColColli));
    EXPECT_TRUE(w.flex1()->isColumnHidden(ColOrd));
    // Finds the row of article 1 by its code, so the test does not depend on the sort order.
    const int row = w.griglia()->text(0, ColCodice) == QStringLiteral("1") ? 0 : 1;
    for (int column : {int(ColDescrizione), int(ColPrezzo)}) {
        // Reset so that the click on each column has to choose the article by itself.
        s.articolo_scelto = 0;
        controls::clickCell(*w.flex1(), row, column);
        EXPECT_EQ(s.articolo_scelto, 1);
        // Barcodes are handed over at 13 characters: this one of 8 gets five blanks, and the one
        // of 14 below loses its last digit.
        EXPECT_EQ(s.ean_corrente, QStringLiteral("12345678     "));
    }
    EXPECT_EQ(articoloCampo(2, "colli").toString(), colliPrima);
    EXPECT_EQ(eanCorrente(QStringLiteral("80012345678901")), QStringLiteral("8001234567890"));
}

} // namespace

namespace {

// With the order editor open, the line writers refresh it and give it back when they close.
class WithEditorTest : public ListsTest
{
protected:
    void SetUp() override
    {
        ListsTest::SetUp();
        testa(2024, 1);
        // Price 2,00, package 1 and no VAT, so the total in the editor is just the quantity times
        // 2,00.
        articolo(
            1,
            {{QStringLiteral("przart"), 2.0}, {QStringLiteral("imbart"), 1}, {QStringLiteral("ivart"), 0}});
        registerOrd02(s.windows(), s);
        registerListWindows(s.windows(), s);
        editor = qobject_cast<ord02 *>(s.windows().show(QStringLiteral("ord02")));
        // A fatal failure in SetUp also skips the test body, so the tests can use editor without
        // checking it.
        ASSERT_NE(editor, nullptr);
    }
    // The windows were registered with the session, so they are closed before the fixture is
    // destroyed.
    void TearDown() override { s.windows().unloadAll(); }

    QString totale() { return editor->findChild<QLineEdit *>(QStringLiteral("txttot"))->text(); }

    ord02 *editor = nullptr;
};

TEST_F(WithEditorTest, ArticleListRefreshesAndEnablesTheEditor)
{
    // Disabled by hand so that the check after the confirm shows the list enabled it again.
    editor->setEnabled(false);
    auto *w = qobject_cast<art07 *>(s.windows().show(QStringLiteral("art07")));
    ASSERT_NE(w, nullptr);
    controls::clickCell(*w->flex1(), 0, ColColli);
    controls::type(*w, "quanw", QStringLiteral("3"));
    controls::click(*w, "Command1");
    EXPECT_TRUE(editor->isEnabled());
    EXPECT_EQ(totale(), QStringLiteral("6,00"));
}

TEST_F(WithEditorTest, QuickEntryRefreshesTheEditorTotals)
{
    auto *w = qobject_cast<Ord01 *>(s.windows().show(QStringLiteral("Ord01")));
    ASSERT_NE(w, nullptr);
    controls::click(*w, "Sorv");
    controls::type(*w, "codarw", QStringLiteral("1"));
    // The digit key is the last action: 4 at 2,00 give 8,00 without a separate confirm.
    controls::click(*w, "tasto4");
    EXPECT_EQ(totale(), QStringLiteral("8,00"));
}

// Typed in the barcode box, a part of a barcode finds the article of the first barcode added that
// holds it, as a reading's code does, whatever order the index keeps them in.
TEST_F(ConfirmTest, BarcodeBoxFindsTheFirstBarcodeAddedThatHoldsTheText)
{
    articolo(1);
    articolo(2);
    // Added first although its number is the higher, so a search in the order of the codes would
    // find article 1. Both barcodes hold 4567; only this one holds 45670.
    ean(QStringLiteral("8009999456701"), 2);
    ean(QStringLiteral("8001234567890"), 1);
    art07 w(s);
    w.show();
    auto *codw = w.findChild<QLineEdit *>(QStringLiteral("codw"));
    for (const char *testo : {"4567", "45670"}) {
        codw->clear();
        controls::type(w, "codw", QString::fromLatin1(testo));
        QTest::keyClick(codw, Qt::Key_Return);
        ASSERT_EQ(w.griglia()->rowCount(), 1) << testo;
        EXPECT_EQ(w.griglia()->text(0, ColCodice), QStringLiteral("2")) << testo;
    }
    // Held by the later barcode only.
    codw->clear();
    controls::type(w, "codw", QStringLiteral("12345"));
    QTest::keyClick(codw, Qt::Key_Return);
    ASSERT_EQ(w.griglia()->rowCount(), 1);
    EXPECT_EQ(w.griglia()->text(0, ColCodice), QStringLiteral("1"));
    EXPECT_TRUE(ts.shown().isEmpty());
}

} // namespace
