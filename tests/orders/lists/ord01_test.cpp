#include "orders/lists/lists_fixture.h"

#include "orders/lists/ord01.h"
#include "orders/lists/ord01logic.h"
#include "orders/orderstore.h"
#include "support/controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace orders::veloce;

namespace {

using Tipo = Codice::Tipo;

// The quick entry's messages, word for word as the clerk reads them.
namespace ord01Dice {
const QString quantitaErrata = QStringLiteral("ATTENZIONE !!!! quantita errata ...");
const QString unitaNonValida = QStringLiteral("ATTENZIONE !!!! Unità di misura non valida ...");
const QString articoloInesistente = QStringLiteral("ATTENZIONE !!!! Articolo inesistente ...");
const QString colliZero = QStringLiteral("ATTENZIONE !!!! Il Numero Colli è zero ...");
} // namespace ord01Dice

TEST(QuickEntryCodes, EnterDecidesByTheValue)
{
    const struct
    {
        const char *testo;
        Modo modo;
        Tipo tipo;
        const char *chiave;
        qint32 codart;
    } casi[] = {
        {"8001234567890", Modo::CodiceEan, Tipo::Barcode, "8001234567890", 0}, // 13 digits as typed
        {"12345678", Modo::CodiceEan, Tipo::Barcode, "0000012345678", 0},      // EAN-8 padded
        {"800123456789", Modo::CodiceEan, Tipo::Barcode, "0800123456789", 0},  // 12 digits padded
        {"2212345678", Modo::CodiceEan, Tipo::Interno, "", 12345678},          // 10 digits: chars 3-10
        {"0002212345678", Modo::CodiceEan, Tipo::Interno, "", 22123456},       // value decides: chars 3-11
        {"999999999", Modo::CodiceEan, Tipo::Barcode, "0000999999999", 0},     // lower limit
        {"1000000000", Modo::CodiceEan, Tipo::Interno, "", 0},                 // just above it
        {"99999999998", Modo::CodiceEan, Tipo::Interno, "", 999999998},        // just below the upper
        {"99999999999", Modo::CodiceEan, Tipo::Barcode, "0099999999999", 0},   // upper limit
        {"80012345678901234", Modo::CodiceEan, Tipo::Barcode, "8001234567890", 0}, // cut to 13
        {"123", Modo::NrRiga, Tipo::Articolo, "", 123},
        {"8001234567890", Modo::NrRiga, Tipo::Articolo, "", 0}, // beyond 32 bits: no article
        {"abc", Modo::CodiceEan, Tipo::Articolo, "", 0}, // no number: no article, not the zeros barcode
    };
    for (const auto &c : casi) {
        const Codice r = classificaInvio(QString::fromLatin1(c.testo), c.modo);
        EXPECT_EQ(r.tipo, c.tipo) << c.testo;
        EXPECT_EQ(r.chiave, QString::fromLatin1(c.chiave)) << c.testo;
        EXPECT_EQ(r.codart, c.codart) << c.testo;
    }
}

TEST(QuickEntryCodes, QuantityClickDecidesByTheLength)
{
    const struct
    {
        const char *testo;
        Tipo tipo;
        const char *chiave;
        qint32 codart;
    } casi[] = {
        {"12345678", Tipo::Barcode, "0000012345678", 0},
        {"800123456789", Tipo::Barcode, "800123456789", 0}, // not padded here
        {"80012345678901", Tipo::Barcode, "8001234567890", 0},
        {"1234567", Tipo::Articolo, "", 1234567},
        {"12ab", Tipo::Articolo, "", 12},
    };
    for (const auto &c : casi) {
        const Codice r = classificaClick(QString::fromLatin1(c.testo));
        EXPECT_EQ(r.tipo, c.tipo) << c.testo;
        EXPECT_EQ(r.chiave, QString::fromLatin1(c.chiave)) << c.testo;
        EXPECT_EQ(r.codart, c.codart) << c.testo;
    }
}

class QuickEntryTest : public ListsTest
{
protected:
    void SetUp() override
    {
        ListsTest::SetUp();
        testa(2024, 1);
        articolo(100, {{QStringLiteral("przart"), 1.5}, {QStringLiteral("imbart"), 6}});
        articolo(200, {{QStringLiteral("przart"), 1.5}, {QStringLiteral("przoff"), 1.2}});
        articolo(300, {{QStringLiteral("ea1art"), QStringLiteral("0000000000000")}});
        articolo(400, {{QStringLiteral("ea1art"), QStringLiteral("0000000000000")}});
        ean(QStringLiteral("8000000000100"), 100);
        ean(QStringLiteral("8000000000300"), 300);
    }

    Esito scrivi(const QString &codice, const QString &quantita, const QString &unita,
                 std::optional<qint32> sostituisci = std::nullopt, Variante v = Variante::Ord01)
    {
        // Article numbers go in mode "Nr.Riga"; in "Codice/Ean" a short number is a barcode.
        const Modo modo = codice.size() >= 8 ? Modo::CodiceEan : Modo::NrRiga;
        return carica(s, s.chiave(), Voce{codice, quantita, unita, QStringLiteral("nota"), modo}, v,
                      sostituisci);
    }

    double valore(qint32 bns, const char *nome)
    {
        return leggiRiga(bns)->value(QLatin1String(nome)).toDouble();
    }
    QString testo(qint32 bns, const char *nome)
    {
        return leggiRiga(bns)->value(QLatin1String(nome)).toString();
    }
};

TEST_F(QuickEntryTest, LineFieldsFollowTheArticle)
{
    // Cartons: colli = quantity x pack, total = colli x price.
    ASSERT_EQ(scrivi(QStringLiteral("8000000000100"), QStringLiteral("7"), QStringLiteral("CT")).stato,
              Esito::Stato::Scritto);
    EXPECT_EQ(valore(1, "articoli"), 100);
    EXPECT_EQ(valore(1, "quantita"), 7);
    EXPECT_EQ(valore(1, "colli"), 42);
    EXPECT_DOUBLE_EQ(valore(1, "totrig"), 42 * 1.5);
    EXPECT_EQ(testo(1, "eanrig"), QStringLiteral("8000000000001")); // the main barcode, not the typed one
    EXPECT_EQ(testo(1, "note"), QStringLiteral("nota"));
    EXPECT_EQ(valore(1, "bflag3"), 0);

    // Pieces: colli still quantity x pack, total quantity x price.
    ASSERT_EQ(scrivi(QStringLiteral("100"), QStringLiteral("2"), QStringLiteral("PZ")).stato,
              Esito::Stato::Scritto);
    EXPECT_EQ(valore(2, "colli"), 12);
    EXPECT_DOUBLE_EQ(valore(2, "totrig"), 3.0);

    // The offer price wins over the list price.
    scrivi(QStringLiteral("200"), QStringLiteral("1"), QStringLiteral("PZ"));
    EXPECT_DOUBLE_EQ(valore(3, "prezzo"), 1.2);

    // No main barcode: the article's first barcode, else none.
    scrivi(QStringLiteral("300"), QStringLiteral("1"), QStringLiteral("PZ"));
    EXPECT_EQ(testo(4, "eanrig"), QStringLiteral("8000000000300"));
    scrivi(QStringLiteral("400"), QStringLiteral("1"), QStringLiteral("PZ"));
    EXPECT_EQ(testo(5, "eanrig"), QStringLiteral("0000000000000"));

    // A negative quantity is written.
    scrivi(QStringLiteral("100"), QStringLiteral("-3"), QStringLiteral("CT"));
    EXPECT_EQ(valore(6, "quantita"), -3);
}

TEST_F(QuickEntryTest, RefusedEntriesWriteNothing)
{
    const struct
    {
        const char *codice;
        const char *quantita;
        const char *unita;
        Esito::Stato stato;
        QString messaggio;
    } casi[] = {
        {"100", "1001", "CT", Esito::Stato::QuantitaErrata, ord01Dice::quantitaErrata},
        {"", "1", "CT", Esito::Stato::CodiceVuoto, {}},
        {"100", "1", "", Esito::Stato::UnitaNonValida, ord01Dice::unitaNonValida},
        {"8009999999999", "1", "CT", Esito::Stato::BarcodeInesistente, ord01Dice::articoloInesistente},
        {"100", "0", "CT", Esito::Stato::ColliZero, ord01Dice::colliZero},
        {"100", "0.4", "CT", Esito::Stato::QuantitaErrata, ord01Dice::quantitaErrata},
        {"555", "1", "CT", Esito::Stato::ArticoloInesistente, ord01Dice::articoloInesistente},
    };
    for (const auto &c : casi) {
        const Esito e = scrivi(QString::fromLatin1(c.codice), QString::fromLatin1(c.quantita),
                               QString::fromLatin1(c.unita));
        EXPECT_EQ(e.stato, c.stato) << c.codice << " " << c.quantita;
        EXPECT_EQ(e.messaggio, c.messaggio) << c.codice;
    }
    EXPECT_EQ(righe(), 0);
}

TEST_F(QuickEntryTest, NewEntriesAlwaysTakeTheNextFreeLine)
{
    riga(1, 100);
    riga(2, 100);
    riga(3, 100);
    // numero_riga left on an existing line (by another window) must not overwrite it.
    s.numero_riga = 2;
    const Esito e = scrivi(QStringLiteral("200"), QStringLiteral("4"), QStringLiteral("CT"));
    EXPECT_EQ(e.bns, 4);
    EXPECT_FALSE(e.sostituita);
    EXPECT_EQ(valore(2, "articoli"), 100);
    EXPECT_EQ(s.numero_riga, 5);
}

TEST_F(QuickEntryTest, OnlyTheLineOpenedByTheEditorIsRewritten)
{
    riga(1, 100);
    riga(2, 100);
    riga(3, 100);
    s.numero_riga = 2;
    const Esito e = scrivi(QStringLiteral("200"), QStringLiteral("4"), QStringLiteral("CT"), 2);
    EXPECT_EQ(e.bns, 2);
    EXPECT_TRUE(e.sostituita);
    EXPECT_EQ(valore(2, "articoli"), 200);
    EXPECT_EQ(righe(), 3);
    // The entry after a rewrite goes to the end, not over line 3.
    EXPECT_EQ(s.numero_riga, 4);
    EXPECT_EQ(scrivi(QStringLiteral("300"), QStringLiteral("1"), QStringLiteral("CT")).bns, 4);
    EXPECT_EQ(valore(3, "articoli"), 100);
}

TEST_F(QuickEntryTest, NumberingAndPageOfTheEditor)
{
    // A new order: the first line is 1 and the next entry 2.
    EXPECT_FALSE(inizializzaRiga(s, s.chiave(), Variante::Ord01));
    EXPECT_EQ(s.numero_riga, 0);
    EXPECT_EQ(scrivi(QStringLiteral("100"), QStringLiteral("1"), QStringLiteral("CT")).bns, 1);
    EXPECT_EQ(s.numero_riga, 2);
    EXPECT_EQ(s.prima_riga, 0);

    // Last line 20: the next is 21 and the editor's page starts at 19.
    for (int n = 2; n <= 20; ++n)
        riga(n, 100);
    s.numero_riga = 0;
    EXPECT_FALSE(inizializzaRiga(s, s.chiave(), Variante::Ord01));
    EXPECT_EQ(s.numero_riga, 21);
    EXPECT_EQ(scrivi(QStringLiteral("100"), QStringLiteral("1"), QStringLiteral("CT")).bns, 21);
    EXPECT_EQ(s.prima_riga, 19);

    // Opening on an existing line names it for change (Ord01 only).
    s.numero_riga = 5;
    EXPECT_TRUE(inizializzaRiga(s, s.chiave(), Variante::Ord01));
    s.numero_riga = 5;
    EXPECT_FALSE(inizializzaRiga(s, s.chiave(), Variante::Ord01b));
    EXPECT_EQ(s.numero_riga, 22);
}

TEST_F(QuickEntryTest, TotalsFollowEachWrite)
{
    scrivi(QStringLiteral("100"), QStringLiteral("2"), QStringLiteral("CT"));
    Ord01 w(s, Variante::Ord01); // the refresh path the window takes
    w.show();
    controls::type(w, "codarw", QStringLiteral("8000000000100"));
    controls::click(w, "tasto1");
    const auto h = leggiTesta(2024, 1);
    // 2 + 1 cartons of 6 at 1.50, VAT 10%.
    EXPECT_NEAR(h->value(QStringLiteral("impon")).toDouble(), 27.0, 1e-5);
    EXPECT_NEAR(h->value(QStringLiteral("totale")).toDouble(), 29.7, 1e-5);
}

TEST_F(QuickEntryTest, DeleteOnlyRemovesTheLineOpenedForChange)
{
    riga(1, 100);
    riga(2, 100);
    s.numero_riga = 3; // past the end after appending
    EXPECT_FALSE(elimina(s, s.chiave(), std::nullopt));
    s.numero_riga = 2; // left by another window
    EXPECT_FALSE(elimina(s, s.chiave(), std::nullopt));
    EXPECT_EQ(righe(), 2);
    EXPECT_TRUE(elimina(s, s.chiave(), 2));
    EXPECT_EQ(righe(), 1);
    EXPECT_EQ(s.numero_riga, 2);
}

TEST_F(QuickEntryTest, WindowDeleteWithoutCurrentLineKeepsTheBoxes)
{
    // An order without lines: no current line, so "ELIMINA" does nothing at all.
    Ord01 w(s, Variante::Ord01);
    w.show();
    ASSERT_EQ(s.numero_riga, 0);
    auto *codarw = w.findChild<QLineEdit *>(QStringLiteral("codarw"));
    auto *colliw = w.findChild<QLineEdit *>(QStringLiteral("colliw"));
    controls::type(w, "codarw", QStringLiteral("8000000000100"));
    controls::type(w, "colliw", QStringLiteral("5"));
    controls::click(w, "Command3");
    EXPECT_EQ(codarw->text(), QStringLiteral("8000000000100"));
    EXPECT_EQ(colliw->text(), QStringLiteral("5"));
    EXPECT_EQ(s.numero_riga, 0);
}

TEST_F(QuickEntryTest, LinesNeverGoWithoutAHeader)
{
    s.orderHandOver().makeCurrent(s.anno_ordine, 7, s.data_ordine); // no header yet: it is written first
    ASSERT_EQ(scrivi(QStringLiteral("100"), QStringLiteral("1"), QStringLiteral("CT")).stato,
              Esito::Stato::Scritto);
    EXPECT_TRUE(leggiTesta(2024, 7).has_value());

    s.orderHandOver().makeCurrent(s.anno_ordine, 0, s.data_ordine);
    EXPECT_EQ(scrivi(QStringLiteral("100"), QStringLiteral("1"), QStringLiteral("CT")).stato,
              Esito::Stato::NessunOrdine);
    EXPECT_EQ(righe(2024, 0), 0);

    // A line refused (lines left without a header fill the order) leaves no header either.
    riga(orders::righeMassime, 100, 1, false, 2024, 8);
    s.orderHandOver().makeCurrent(s.anno_ordine, 8, s.data_ordine);
    EXPECT_THROW(scrivi(QStringLiteral("100"), QStringLiteral("1"), QStringLiteral("CT")), orders::Refused);
    EXPECT_FALSE(leggiTesta(2024, 8).has_value());
    EXPECT_EQ(righe(2024, 8), 1);
}

TEST_F(QuickEntryTest, WindowKeypadAndAutomaticEntry)
{
    Ord01 w(s, Variante::Ord01);
    w.show();
    auto *codarw = w.findChild<QLineEdit *>(QStringLiteral("codarw"));
    auto *colliw = w.findChild<QLineEdit *>(QStringLiteral("colliw"));
    controls::type(w, "codarw", QStringLiteral("8000000000100"));
    QTest::keyClick(codarw, Qt::Key_Return);
    EXPECT_EQ(colliw->text(), QStringLiteral("1"));
    EXPECT_EQ(righe(), 0); // inserimento_automatico is 0: waits for a quantity
    controls::click(w, "tasto7");
    EXPECT_EQ(righe(), 1);
    EXPECT_EQ(valore(1, "quantita"), 7);
    EXPECT_TRUE(codarw->text().isEmpty());

    // An unknown barcode empties the code box.
    controls::type(w, "codarw", QStringLiteral("8009999999999"));
    QTest::keyClick(codarw, Qt::Key_Return);
    EXPECT_TRUE(codarw->text().isEmpty());
    EXPECT_EQ(ts.shown(), QStringList{ord01Dice::articoloInesistente});

    s.inserimento_automatico = 1;
    controls::type(w, "codarw", QStringLiteral("8000000000100"));
    QTest::keyClick(codarw, Qt::Key_Return);
    EXPECT_EQ(righe(), 2);
    EXPECT_EQ(testo(2, "unitam"), QStringLiteral("CT")); // the article's own unit
}

// Both windows take a typed quantity by the order's one rule and give one reason: a whole number
// of digits is written (up to 1000 in Ord01), "-" right before it for goods taken back; zero is "Il
// Numero Colli è zero"; anything else is no number, "quantita errata", whatever a looser reading
// would make of it (an exponent, a fraction, digits of other scripts, a hexadecimal or infinity, a
// plus sign, a number with letters after it).
TEST_F(QuickEntryTest, BothWindowsTakeAQuantityByOneRule)
{
    const std::optional<int> errata = std::nullopt;
    const struct
    {
        const char *typed; // UTF-8
        std::optional<int> ord01;
        std::optional<int> ord01b; // 0: the zero message
    } casi[] = {
        {"4", 4, 4},
        {" 7 ", 7, 7},
        {"007", 7, 7},
        {"1000", 1000, 1000},
        {"1001", errata, 1001},
        {"99999", errata, 99999},
        {"100000", errata, errata},
        {"0", 0, 0},
        {"00", 0, 0},
        {"1e1", errata, errata},
        {"3e0", errata, errata},
        {"25e-1", errata, errata},
        {"2.5", errata, errata},
        {"3,5", errata, errata},
        {"7.", errata, errata},
        {"\u0661\u0662", errata, errata}, // Arabic-Indic 12
        {"\uFF15", errata, errata},       // full-width 5
        {"0x10", errata, errata},
        {"inf", errata, errata},
        {"abc", errata, errata},
        {"7xy", errata, errata},
        {"-3", -3, -3}, // a line taking goods back
        {" -12 ", -12, -12},
        {"-0", 0, 0},
        {"- 3", errata, errata},
        {"--3", errata, errata},
        {"-", errata, errata},
        {"-1e1", errata, errata},
        {"+3", errata, errata},
        {"", errata, errata},
    };
    int scritte = 0;
    for (const Variante variante : {Variante::Ord01, Variante::Ord01b}) {
        Ord01 w(s, variante);
        w.show();
        auto *codarw = w.findChild<QLineEdit *>(QStringLiteral("codarw"));
        auto *colliw = w.findChild<QLineEdit *>(QStringLiteral("colliw"));
        controls::click(w, "Sorv"); // "Nr.Riga": the code waits for its quantity in both windows
        for (const auto &c : casi) {
            const std::optional<int> atteso = variante == Variante::Ord01 ? c.ord01 : c.ord01b;
            SCOPED_TRACE(std::string(c.typed) + (variante == Variante::Ord01 ? " ord01" : " ord01b"));
            ts.messages().clear();
            controls::type(w, "codarw", QStringLiteral("100"));
            QTest::keyClick(codarw, Qt::Key_Return);
            controls::type(w, "colliw", QString::fromUtf8(c.typed));
            ASSERT_EQ(colliw->text(), QString::fromUtf8(c.typed));
            QTest::keyClick(colliw, Qt::Key_Return);
            if (atteso && *atteso != 0) {
                ++scritte;
                ASSERT_EQ(righe(), scritte);
                EXPECT_EQ(valore(scritte, "quantita"), *atteso);
                EXPECT_TRUE(ts.shown().isEmpty()) << ts.shown().join(u'|').toStdString();
            } else {
                EXPECT_EQ(righe(), scritte);
                EXPECT_EQ(ts.shown(), QStringList{atteso ? ord01Dice::colliZero : ord01Dice::quantitaErrata});
                // A refused entry keeps what was typed.
                EXPECT_EQ(colliw->text(), QString::fromUtf8(c.typed));
            }
        }
    }
}

TEST_F(QuickEntryTest, Ord01bWritesEveryArticleFoundAndOpensNoLine)
{
    riga(1, 100);
    s.numero_riga = 1;
    Ord01 w(s, Variante::Ord01b);
    w.show();
    EXPECT_EQ(s.numero_riga, 2);
    auto *codarw = w.findChild<QLineEdit *>(QStringLiteral("codarw"));
    EXPECT_TRUE(codarw->text().isEmpty());
    controls::type(w, "codarw", QStringLiteral("8000000000100"));
    QTest::keyClick(codarw, Qt::Key_Return);
    EXPECT_EQ(righe(), 2);
    EXPECT_EQ(valore(2, "quantita"), 1);
    EXPECT_EQ(valore(1, "quantita"), 1); // line 1 untouched
}

TEST_F(QuickEntryTest, WindowRewritesTheLineTheEditorOpened)
{
    riga(1, 100, 3);
    riga(2, 100, 4);
    s.numero_riga = 1;
    Ord01 w(s, Variante::Ord01);
    w.show();
    controls::click(w, "Sorv");
    controls::type(w, "codarw", QStringLiteral("200"));
    controls::type(w, "colliw", QStringLiteral("9"));
    controls::click(w, "Option1"); // "CT", confirming
    EXPECT_EQ(valore(1, "articoli"), 200);
    EXPECT_EQ(valore(1, "quantita"), 9);
    // Then new entries are appended.
    controls::type(w, "codarw", QStringLiteral("100"));
    controls::click(w, "tasto2");
    EXPECT_EQ(valore(2, "quantita"), 4);
    EXPECT_EQ(valore(3, "quantita"), 2);
}

} // namespace

TEST_F(QuickEntryTest, ACodeThatIsNoNumberIsNoArticle)
{
    // Read as a number it would be the barcode of zeros.
    EXPECT_EQ(classificaInvio(QStringLiteral("ABC"), Modo::CodiceEan).tipo, Codice::Tipo::Articolo);
    EXPECT_EQ(classificaInvio(QStringLiteral("ABC"), Modo::CodiceEan).codart, 0);
    testdata::ean(s.dati, QStringLiteral("0000000000000"), 100);

    Ord01 w(s, Variante::Ord01);
    w.show();
    auto *codarw = w.findChild<QLineEdit *>(QStringLiteral("codarw"));
    controls::type(w, "codarw", QStringLiteral("ABC"));
    QTest::keyClick(codarw, Qt::Key_Return);
    EXPECT_EQ(ts.shown(), QStringList{ord01Dice::articoloInesistente});
    ts.messages().clear();
    controls::type(w, "codarw", QStringLiteral("ABC"));
    controls::type(w, "colliw", QStringLiteral("2"));
    controls::click(w, "Option1"); // "CT", confirming
    EXPECT_EQ(ts.shown(), QStringList{ord01Dice::articoloInesistente});
    EXPECT_EQ(righe(), 0);
}

TEST_F(QuickEntryTest, EnterInTheQuantityBoxGivesTheCursorBackToTheCodeBox)
{
    Ord01 w(s, Variante::Ord01);
    w.show();
    QApplication::setActiveWindow(&w);
    auto *codarw = w.findChild<QLineEdit *>(QStringLiteral("codarw"));
    auto *colliw = w.findChild<QLineEdit *>(QStringLiteral("colliw"));
    controls::type(w, "codarw", QStringLiteral("8000000000100"));
    QTest::keyClick(codarw, Qt::Key_Return);
    colliw->setFocus();
    controls::type(w, "colliw", QStringLiteral("3"));
    QTest::keyClick(colliw, Qt::Key_Return);
    EXPECT_EQ(righe(), 1);
    EXPECT_EQ(QApplication::focusWidget(), codarw);
}

// A double click of the mouse on a button that confirms the line writes the line once; the
// second press finds the boxes emptied and says nothing of them.
TEST_F(QuickEntryTest, ADoubleClickConfirmsOnce)
{
    Ord01 w(s, Variante::Ord01);
    w.show();
    ASSERT_TRUE(w.windowHandle());
    auto *codarw = w.findChild<QLineEdit *>(QStringLiteral("codarw"));
    const struct
    {
        const char *button;
        const char *unita;
    } casi[] = {{"Command1", "CT"}, {"Option2", "PZ"}};
    int scritte = 0;
    for (const auto &c : casi) {
        SCOPED_TRACE(c.button);
        auto *button = w.findChild<QAbstractButton *>(QLatin1String(c.button));
        ASSERT_TRUE(button);
        QTest::keyClicks(codarw, QStringLiteral("8000000000100"));
        QTest::keyClick(codarw, Qt::Key_Return);
        QTest::mouseDClick(w.windowHandle(), Qt::LeftButton, {}, button->mapTo(&w, button->rect().center()));
        ++scritte;
        EXPECT_EQ(righe(), scritte);
        EXPECT_EQ(testo(scritte, "unitam"), QLatin1String(c.unita));
        EXPECT_TRUE(ts.shown().isEmpty()) << ts.shown().join(u'|').toStdString();
        EXPECT_TRUE(codarw->text().isEmpty());
    }
}
