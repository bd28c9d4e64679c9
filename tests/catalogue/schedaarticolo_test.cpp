/*
 * Checks the article card from the inside out: first the functions that derive prices and names,
 * then leggiScheda, which turns a catalogue row into the text of the boxes, and last the art03
 * window that shows them. The window is told its article through the session's articolo_scelto,
 * set before it is shown and back at 0 once the card has loaded. The tests open it directly or by
 * a click in the article list art07, and find it again through the session's windows. Messages
 * tell an article that is missing from a catalogue that cannot be read.
 */
#include "catalogue/catalogue_fixture.h"

#include "catalogue/aggean.h"
#include "catalogue/art03.h"
#include "catalogue/schedaarticolo.h"
#include "core/windownames.h"
#include "orders/lists/art07.h"
#include "orders/lists/catalog_lists.h"
#include "platform/ui/gridview.h"
#include "platform/ui/sqlgridmodel.h"
#include "support/controls.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace catalogo;

namespace {

class ArticleCardTest : public CatalogueTest
{
protected:
    // The code must be set before show, because the card reads it while loading. The name chooses
    // between art03 and art03a, two registered windows of the same class. The result is null if
    // the window did not open or is of another class, so callers check it first.
    art03 *apri(qint32 codice, const QString &nome = QString::fromLatin1(win::art03))
    {
        s.articolo_scelto = codice;
        return qobject_cast<art03 *>(s.windows().show(nome));
    }
    // The article list on article 42, every row read.
    art07 *listaArticoli()
    {
        // The base fixture registers the catalogue tools alone; the list has to be added before it
        // can be shown by name.
        registerListWindows(s.windows(), s);
        s.codice_listino = QStringLiteral("01");
        articolo(42, {{"tipges", "M"}});
        auto *lista = qobject_cast<art07 *>(s.windows().show(win::art07));
        if (!lista)
            return nullptr;
        // Leaves nothing for the list to fetch later, so a test can take the table away and still
        // click on a row.
        lista->griglia()->fetchAll();
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
        EXPECT_GE(lista->griglia()->rowCount(), 1);
        return lista;
    }
};

TEST(ArticleCardValues, DerivedPricesOfTheWorkedExamples)
{
    // The offer's change against the price, in percent: (0.80 - 1) / 1 = -20,00 and (2.5 - 2) / 2
    // = 25,00. When either price is 0 the answer is a bare "0", without decimals, and nothing is
    // divided by a zero price.
    const struct
    {
        double prezzo, offerta;
        const char *variazione;
    } variazioni[] = {{1, 0.80, "-20,00"}, {1, 1.10, "10,00"}, {1, 0, "0"}, {0, 0.8, "0"}, {2, 2.5, "25,00"}};
    for (const auto &v : variazioni)
        EXPECT_EQ(variazione(v.prezzo, v.offerta), QLatin1String(v.variazione))
            << v.prezzo << " " << v.offerta;

    // VAT is added and the result shown with three decimals, a comma, and a point for the
    // thousands: 1234.5 × 1.10 = 1.357,950. The last case rounds 0.34632 to 0,346.
    const struct
    {
        double prezzo, iva;
        const char *ivato;
    } ivati[] = {{2, 22, "2,440"}, {0, 22, "0,000"}, {1234.5, 10, "1.357,950"}, {0.333, 4, "0,346"}};
    for (const auto &v : ivati)
        EXPECT_EQ(prezzoIvato(v.prezzo, v.iva), QLatin1String(v.ivato)) << v.prezzo;

    // The margin is taken on the public price once its VAT is removed: 3.05 / 1.22 = 2.5, and (2.5
    // - 2) / 2.5 = 20%. Selling below cost gives a negative one: 2.2 / 1.10 = 2, and (2 - 2.5) / 2
    // = -25%.
    const struct
    {
        double pubblico;
        const char *iva;
        double prezzo;
        const char *margine;
    } margini[] = {{3.05, "22", 2, "20%"}, {3.05, "22", 0, "100%"}, {2.2, "10", 2.5, "-25%"}};
    for (const auto &m : margini)
        EXPECT_EQ(margine(m.pubblico, QLatin1String(m.iva), m.prezzo), QLatin1String(m.margine))
            << m.pubblico;

    // L and V put their own words before the number; a kind that is not known shows the number
    // alone.
    EXPECT_EQ(nomeOfferta(QStringLiteral("L"), QStringLiteral("7")), QStringLiteral("PROMO SETT.NR 7"));
    EXPECT_EQ(nomeOfferta(QStringLiteral("V"), QStringLiteral("3")), QStringLiteral("VOLANTINO GR 3"));
    EXPECT_EQ(nomeOfferta(QStringLiteral("X"), QStringLiteral("7")), QStringLiteral("7"));
}

TEST_F(ArticleCardTest, ArticleFillsEveryBoxAndTheOfferShowsOnlyWithAnOfferPrice)
{
    articolo(10, {{"przart", 1.0},
                  {"przoff", 0.8},
                  {"przpub", 3.05},
                  {"ivart", 22},
                  {"data1I", "2024-03-01 00:00:00"},
                  {"data2I", "2024-03-15 00:00:00"},
                  {"tipoff", "L"},
                  {"numoff", 7},
                  {"fl1art", 1},
                  {"tipges", "M"},
                  {"stato", "ATTIVO"},
                  {"ea1art", "8001234567895"},
                  {"desfor", "FORNITORE"},
                  {"desgru", "PASTA"},
                  {"codgru", 12}});
    // leggiScheda needs no window. What it returns is a copy of the row as text, so the test reads
    // it again after each UPDATE.
    catalogo::Scheda c = leggiScheda(s.dati, 10);
    EXPECT_TRUE(c.trovato);
    EXPECT_EQ(c.przarw, QStringLiteral("1,000"));
    EXPECT_EQ(c.przoffw, QStringLiteral("0,800"));
    // From the row's two prices: (0.8 - 1) / 1. The price with VAT below is 1.0 × 1.22.
    EXPECT_EQ(c.variaw, QStringLiteral("-20,00"));
    EXPECT_EQ(c.Przivw, QStringLiteral("1,220"));
    EXPECT_EQ(c.przpubw, QStringLiteral("3,05"));
    EXPECT_EQ(c.data1w, QStringLiteral("01/03/2024"));
    EXPECT_EQ(c.data2w, QStringLiteral("15/03/2024"));
    EXPECT_EQ(c.Label19, QStringLiteral("PROMO SETT.NR 7"));
    EXPECT_TRUE(c.flag1w);
    EXPECT_TRUE(c.magazzino);
    EXPECT_EQ(c.eanw1, QStringLiteral("8001234567895"));
    EXPECT_EQ(c.codgruw, QStringLiteral("12"));
    EXPECT_EQ(c.umaltw, QStringLiteral("CT")) << "no umalt: the unit";

    // przoff Null: no offer details even with dates, kind and number; przoff 0: they show.
    s.dati.exec(
        QStringLiteral("UPDATE articolo SET przoff = NULL, przpub = NULL, tipges = 'm', umalt = 'PZ'"));
    c = leggiScheda(s.dati, 10);
    // The price box still shows a formatted zero, so it looks the same for Null and for 0; the
    // dates and the offer's name are what tell the two apart.
    EXPECT_EQ(c.przoffw, QStringLiteral("0,000"));
    EXPECT_EQ(c.variaw, QStringLiteral("0"));
    EXPECT_TRUE(c.data1w.isEmpty() && c.data2w.isEmpty() && c.Label19.isEmpty());
    EXPECT_EQ(c.przpubw, QStringLiteral("0"));
    // Without a public price there is nothing to take a margin on, so the box gets a bare 0 and no
    // percent sign.
    EXPECT_EQ(c.Margw, QStringLiteral("0"));
    EXPECT_FALSE(c.magazzino) << "only M is the warehouse";
    EXPECT_EQ(c.umaltw, QStringLiteral("PZ"));
    s.dati.exec(QStringLiteral("UPDATE articolo SET przoff = 0, tipoff = 'Z'"));
    c = leggiScheda(s.dati, 10);
    // An offer at 0 counts as an offer, yet its change stays "0" by the rule for zero prices. Kind
    // Z has no words of its own, hence the bare 7 below.
    EXPECT_EQ(c.variaw, QStringLiteral("0"));
    EXPECT_EQ(c.data1w, QStringLiteral("01/03/2024"));
    EXPECT_EQ(c.Label19, QStringLiteral("7"));
    // An unknown code is reported through trovato; it is no error.
    EXPECT_FALSE(leggiScheda(s.dati, 11).trovato);
}

TEST_F(ArticleCardTest, CardShowsTheChosenArticleAndStoresOnlyTheAlternativeUnit)
{
    articolo(10, {{"przpub", 3.05},
                  {"desart", "PASSATA DI POMODORO BOTTIGLIA VETRO GR 700"},
                  {"przoff", 1.79},
                  {"data1I", "2024-03-01 00:00:00"},
                  {"data2I", "2024-03-15 00:00:00"},
                  {"tipoff", "L"},
                  {"numoff", 12},
                  {"fl1art", 1},
                  {"tipges", "M"},
                  {"ea1art", "8001234567897"},
                  {"desfor", "CONSERVE DEL SUD SPA"},
                  {"desgru", "CONSERVE"},
                  {"codgru", 41}});
    art03 *card = apri(10);
    ASSERT_TRUE(card);
    // The card takes the choice and clears it, so a card opened later does not show this article
    // by accident.
    EXPECT_EQ(s.articolo_scelto, 0);
    EXPECT_EQ(card->box("codarw")->text(), QStringLiteral("10"));
    EXPECT_EQ(card->box("przarw")->text(), QStringLiteral("2,000"));
    EXPECT_EQ(card->box("Przivw")->text(), QStringLiteral("2,440"));
    // 3.05 without 22% VAT is 2.5; against the fixture's price of 2 that leaves 20%.
    EXPECT_EQ(card->box("Margw")->text(), QStringLiteral("20%"));
    EXPECT_TRUE(card->box("codarw")->isReadOnly());
    guarda(card, QStringLiteral("art03_articolo"));
    // Each click steps the box to another unit. It starts from CT, the article's own unit, since
    // no umalt is stored, and the second click reaches BS.
    QTest::mouseClick(card->box("umaltw"), Qt::LeftButton);
    QTest::mouseClick(card->box("umaltw"), Qt::LeftButton);
    EXPECT_EQ(card->box("umaltw")->text(), QStringLiteral("BS"));
    EXPECT_TRUE(campo(QStringLiteral("SELECT umalt FROM articolo")).isNull()) << "a click stores nothing";
    // The button that saves: until now the new unit was only in the box.
    controls::click(*card, "Command2");
    EXPECT_EQ(campo(QStringLiteral("SELECT umalt FROM articolo")).toString(), QStringLiteral("BS"));
    EXPECT_EQ(ts.shown(), QStringList{QStringLiteral("Modifica effettuata")});
}

TEST_F(ArticleCardTest, MissingArticleIsOnlyAnInformation)
{
    // The old question "Procedi con la creazione" offered Yes and No and did nothing either way.
    art03 *card = apri(99, QString::fromLatin1(catalogo::finestre::art03a));
    ASSERT_TRUE(card);
    ASSERT_EQ(ts.messages().shown().size(), 1u);
    EXPECT_EQ(ts.messages().shown()[0].text, QStringLiteral("Attenzione Articolo non esiste."));
    EXPECT_EQ(ts.messages().shown()[0].buttons, msg::Buttons::Ok);
    EXPECT_EQ(ts.messages().shown()[0].icon, msg::Icon::Information);
    // The empty card shows the boxes' first contents, the same as the card of no article.
    const catalogo::Scheda vuota;
    EXPECT_EQ(card->box("przpubw")->text(), vuota.przpubw);
    EXPECT_EQ(card->box("variaw")->text(), vuota.variaw);
    EXPECT_EQ(card->box("Przivw")->text(), vuota.Przivw);
    EXPECT_EQ(vuota.variaw, QStringLiteral("0"));
    EXPECT_TRUE(vuota.Przivw.isEmpty());
    EXPECT_FALSE(card->box("codarw")->isReadOnly()) << "art03a lets its code be typed";

    // "Altri Ean" takes whatever code the box holds.
    articolo(5);
    ean(QStringLiteral("8000000000002"), 5);
    controls::type(*card, "codarw", QStringLiteral("5"));
    controls::click(*card, "Command1");
    auto *alias = s.windows().find<aggean>(win::aggean);
    ASSERT_TRUE(alias);
    EXPECT_EQ(alias->griglia()->rowCount(), 1);
    // "Nuovo" loads the card again: nothing chosen meanwhile, so the empty card and the message.
    ts.messages().clear();
    controls::click(*card, "Command3");
    // Lets the queued events run, so that the old card is gone and the new one open before the
    // checks.
    QApplication::processEvents();
    EXPECT_FALSE(s.windows().isOpen(win::aggean)) << "closing the card closes the alias list";
    auto *nuova = s.windows().find<art03>(QLatin1String(catalogo::finestre::art03a));
    ASSERT_TRUE(nuova);
    // A new window took the old one's place. From here card is only compared, never used.
    EXPECT_NE(nuova, card);
    EXPECT_EQ(ts.shown(), QStringList{QStringLiteral("Attenzione Articolo non esiste.")});
    EXPECT_TRUE(nuova->box("codarw")->text().isEmpty());
}

TEST_F(ArticleCardTest, ArticleListOpensTheCardThroughTheRegistry)
{
    art07 *lista = listaArticoli();
    ASSERT_TRUE(lista);
    // The test sets no articolo_scelto: the click itself has to pass the row's code on to the
    // card.
    controls::clickCell(*lista->flex1(), 0, 2);
    auto *card = s.windows().find<art03>(win::art03);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->box("codarw")->text(), QStringLiteral("42"));
}

// A catalogue that cannot be read is no missing article: the click that opens the card says what
// failed, and no empty card stands in for the article.
TEST_F(ArticleCardTest, ACardThatCannotBeReadSaysWhyAndStaysClosed)
{
    art07 *lista = listaArticoli();
    ASSERT_TRUE(lista);
    ts.messages().clear();

    // The list on screen, its table gone from under it.
    s.dati.exec(QStringLiteral("ALTER TABLE articolo RENAME TO articolo_perso"));
    controls::clickCell(*lista->flex1(), 0, 2);

    ASSERT_EQ(ts.messages().shown().size(), 1u) << ts.shown().join(u'|').toStdString();
    EXPECT_TRUE(ts.shown().first().startsWith(QStringLiteral("Operazione non eseguita")))
        << ts.shown().first().toStdString();
    // A missing article is shown with the Information icon; a failed read must stand out from it.
    EXPECT_EQ(ts.messages().shown()[0].icon, msg::Icon::Critical);
    EXPECT_FALSE(s.windows().isOpen(win::art03));
}

} // namespace
