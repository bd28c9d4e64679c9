/*
 * Drives the conversion card without a window: a test loads a Scheda, writes into its boxes in b,
 * calls the handler a key or button would call, and then checks the boxes, the messages and the
 * database. The card works on two tables: eanconv holds its conversion rows, and codean says which
 * article owns a barcode. A save can touch both, so several tests check both. Answers to questions
 * are scripted before the call that asks them, and messages are cleared where a check must see
 * those of one call alone.
 */
#include "catalogue/catalogue_fixture.h"

#include "catalogue/conversione.h"
#include "platform/vb/vb.h"

using namespace conversione;

namespace {

// The conversion card's messages, word for word as the clerk reads them.
namespace conversioneDice {
const QString eanMancante = QStringLiteral(" Attenzione !!!! Codice ean non inserito ...");
const QString eanErrato = QStringLiteral(" Attenzione !!!! Codice EAN errato o inesistente ...");
const QString fattore = QStringLiteral(" Attenzione !!!! Fattore conversione errato  ...");
const QString fattoreIntero =
    QStringLiteral(" Attenzione !!!! Il fattore di conversione deve essere un numero intero ...");
const QString sostitutivo = QStringLiteral(" Attenzione codice Ean sostitutivo non corretto");
const QString domandaElimina = QStringLiteral("Sei sicuro di voler cancellare questo Articolo ...");
const QString eliminato = QStringLiteral("Eliminazione eseguita con successo");
} // namespace conversioneDice

// Two articles with one barcode each give the tests three kinds of code: the card's own (…101,
// article 10), one held by someone else (…200, article 20), and any other, which nobody holds
// until a test saves it.
class ConversionCardTest : public CatalogueTest
{
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        articolo(
            10, {{"desart", "LATTE INTERO"}, {"przori", 1.5}, {"umart", "PZ"}, {"imbart", 12}, {"ivart", 4}});
        ean(QStringLiteral("8000000000101"), 10);
        articolo(20, {{"desart", "ALTRO ARTICOLO"}});
        ean(QStringLiteral("8000000000200"), 20);
        // Must agree with the codfor of riga, or a stored row would belong to another supplier
        // than the card's.
        s.codice_fornitore = 1;
    }

    // Opens a card as the program does: the session's current barcode is set first, at its fixed
    // width of 13, and carica then looks for its row. With no argument the barcode is blank and
    // the card starts empty. A second call stands for reopening the card, so it shows what was
    // stored and not what an earlier card held in its boxes.
    Scheda scheda(const QString &eanCorrente = QString())
    {
        s.ean_corrente = vb::fixed(eanCorrente, 13);
        Scheda c(s.dati, ts.messages(), s.codice_fornitore, s.ean_corrente);
        c.carica();
        return c;
    }

    // Stores a conversion row directly, without the card's checks. The defaults divide 1.5 by 6,
    // so the first alternative shows 0,25; campi replaces single columns.
    void riga(const QVariantMap &campi)
    {
        s.dati.insert(QStringLiteral("eanconv"),
                      testdata::over({{"codfor", 1},
                                      {"ean", vb::fixed(QStringLiteral("8000000000101"), 13)},
                                      {"fatconv", 6},
                                      {"azione", "D"},
                                      {"eanalternativo", "0000000000000"},
                                      {"desart", "LATTE INTERO"},
                                      {"przlis", 1.5},
                                      {"codart", "10"}},
                                     campi));
    }
};

TEST(ConversionValues, FactorsAndComputedPrices)
{
    // fattore reads the number at the start of the text, with comma or point, and ignores what
    // follows: "2x" gives 2. Text with no leading number gives 0, so a 0 can mean either a typed
    // zero or something unreadable.
    const struct
    {
        const char *testo;
        double valore;
    } fattori[] = {{"2", 2},   {"2.5", 2.5}, {"2,5", 2.5}, {"2x", 2},
                   {"abc", 0}, {"", 0},      {" 3 ", 3},   {"-4", -4}};
    for (const auto &f : fattori)
        EXPECT_DOUBLE_EQ(fattore(QLatin1String(f.testo)), f.valore) << f.testo;

    // Only a capital M multiplies: 1.5 × 6 = 9. Every other action tried, empty and small m
    // included, divides: 3 / 2 = 1.5. A factor of 0 gives a price of 0 when multiplying, but no
    // price at all when dividing, which the caller must handle apart from a price of zero.
    const struct
    {
        double listino, fattore;
        const char *azione;
        std::optional<double> prezzo;
    } prezzi[] = {{1.5, 6, "M", 9},      {1.5, 6, "D", 0.25}, {1.5, 0, "M", 0}, {1.5, 0, "D", std::nullopt},
                  {1.5, 2.5, "M", 3.75}, {3, 2, "", 1.5},     {3, 2, "m", 1.5}};
    for (const auto &p : prezzi)
        EXPECT_EQ(prezzoCalcolato(p.listino, p.fattore, QLatin1String(p.azione)), p.prezzo)
            << p.listino << " " << p.fattore << " " << p.azione;

    // Zeros go in front up to 13 digits, so a lone 0 becomes the all-zero code that marks an
    // unused alternative.
    EXPECT_EQ(tredici(QStringLiteral("12345")), QStringLiteral("0000000012345"));
    EXPECT_EQ(tredici(QStringLiteral("0")), QStringLiteral("0000000000000"));
    // Stricter than fattore: the whole text must be a number. This is what tells "2x" from 2, as
    // fattore alone reads both alike.
    EXPECT_TRUE(numero(QStringLiteral("2,5")));
    EXPECT_FALSE(numero(QStringLiteral("2x")));
}

TEST_F(ConversionCardTest, StoredRowShowsItsFactorsAndComputedPrices)
{
    // The second alternative multiplies, 1.5 × 3 = 4.5, while the first keeps riga's division. The
    // first and third are both all zeros, to show that they are treated differently: the first is
    // displayed, the third is not.
    riga({{"eanalternativo2", "8000000000309"},
          {"fatconv2", 3},
          {"azione2", "M"},
          {"eanalternativo3", "0000000000000"}});
    Scheda c = scheda(QStringLiteral("8000000000101"));
    EXPECT_EQ(c.b.desarw, QStringLiteral("LATTE INTERO"));
    EXPECT_EQ(c.b.prezzow, QStringLiteral("1,5"));
    EXPECT_EQ(c.b.codforw, QStringLiteral("1"));
    EXPECT_EQ(c.b.desfow, nomeDistributore);
    EXPECT_EQ(c.b.alt[0].eanalt, QStringLiteral("0000000000000"));
    EXPECT_EQ(c.b.alt[0].fatconv, QStringLiteral("6"));
    EXPECT_EQ(c.b.alt[0].modi, QStringLiteral("D"));
    EXPECT_EQ(c.b.alt[0].przc, QStringLiteral("0,25"));
    EXPECT_EQ(c.b.alt[1].przc, QStringLiteral("4,5"));
    EXPECT_TRUE(c.b.alt[2].eanalt.isEmpty()) << "a zero alternative 2-4 stays hidden";
    // The key of the row that was loaded, kept apart from the barcode box, which the clerk can
    // overwrite.
    EXPECT_EQ(c.rigaMostrata(), vb::fixed(QStringLiteral("8000000000101"), 13));

    // Enter shows factor 1, action M and the list price in row 1, whatever is stored.
    c.invioEan();
    EXPECT_EQ(c.b.alt[0].fatconv, QStringLiteral("1"));
    EXPECT_EQ(c.b.alt[0].modi, QStringLiteral("M"));
    EXPECT_EQ(c.b.alt[0].przc, QStringLiteral("1,5"));

    // Factor typed with a decimal comma counts as 2.5; dividing by 0 keeps the price shown.
    c.b.alt[1].fatconv = QStringLiteral("2,5");
    // The argument counts from 0, so this is the second alternative, still on M: 1.5 × 2.5 = 3.75.
    c.calcPrezzo(1);
    EXPECT_EQ(c.b.alt[1].przc, QStringLiteral("3,75"));
    // Changing the action also recomputes the price: 1.5 / 2.5 = 0.6. No box is checked for it
    // here, but it is the 0,6 that must survive the division by zero below.
    c.cambiaAzione(1);
    EXPECT_EQ(c.b.alt[1].modi, QStringLiteral("D"));
    c.b.alt[1].fatconv = QStringLiteral("0");
    c.calcPrezzo(1);
    EXPECT_EQ(c.b.alt[1].przc, QStringLiteral("0,6"));
}

TEST_F(ConversionCardTest, NewRowFromTheCatalogueIsSavedWithItsAlternatives)
{
    Scheda c = scheda();
    EXPECT_TRUE(c.b.eanw.isEmpty());
    // Enter on an empty box is answered as a wrong barcode; the message for a missing one belongs
    // to conferma.
    c.invioEan();
    EXPECT_EQ(ts.shown(), QStringList{conversioneDice::eanErrato});
    ts.messages().clear();

    // A short code is padded, not completed: 0000000000101 is a different barcode from
    // 8000000000101 and no article holds it. Any message about that is dropped before the full
    // barcode is entered.
    c.b.eanw = QStringLiteral("101");
    c.cambioEan();
    c.invioEan();
    EXPECT_EQ(c.b.eanw, QStringLiteral("0000000000101")) << "padded to 13 digits";
    ts.messages().clear();
    c.b.eanw = QStringLiteral("8000000000101");
    c.cambioEan();
    c.invioEan();
    EXPECT_TRUE(ts.shown().isEmpty());
    EXPECT_EQ(c.b.desarw, QStringLiteral("LATTE INTERO"));
    // With no row in eanconv, the article comes from the barcode's owner in codean and its
    // description and price from the catalogue.
    EXPECT_EQ(c.b.codartw, QStringLiteral("10"));
    EXPECT_EQ(c.b.alt[0].eanalt, QStringLiteral("8000000000101")) << "supplier 1: row 1";
    EXPECT_EQ(c.b.alt[0].przc, QStringLiteral("1,5"));
    EXPECT_EQ(conta(QStringLiteral("eanconv")), 0) << "nothing written before Conferma";

    // A barcode no article holds yet, so conferma can give it to article 10 without asking.
    // invioAlternativo fills in the description of the card's article.
    c.b.alt[1].eanalt = QStringLiteral("8000000000507");
    c.invioAlternativo();
    EXPECT_EQ(c.b.alt[1].des, QStringLiteral("LATTE INTERO"));
    c.b.alt[1].fatconv = QStringLiteral("6");
    // Typed short and with no factor: the save has to pad the code to 13 zeros and supply the
    // factor itself. The fourth alternative is left empty, which is stored as Null and not as
    // zeros.
    c.b.alt[2].eanalt = QStringLiteral("0");
    ASSERT_TRUE(c.conferma());
    const auto r = s.dati.first(QStringLiteral("SELECT * FROM eanconv"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->value("ean").toString(), QStringLiteral("8000000000101"));
    EXPECT_EQ(r->value("fatconv").toInt(), 1);
    EXPECT_EQ(r->value("fatconv2").toInt(), 6);
    EXPECT_EQ(r->value("fatconv3").toInt(), 1) << "a factor left at 0 becomes 1";
    EXPECT_EQ(r->value("eanalternativo3").toString(), QStringLiteral("0000000000000"));
    EXPECT_TRUE(r->value("eanalternativo4").isNull());
    EXPECT_FLOAT_EQ(r->value("przlis").toFloat(), 1.5f);
    EXPECT_EQ(r->value("codart").toString(), QStringLiteral("10"));
    // Saving also makes the alternative a barcode of the card's article. The all-zero one is kept
    // out of codean, or every article with an unused alternative would claim the same code.
    EXPECT_EQ(campo(QStringLiteral("SELECT codare FROM codean WHERE eanare = '8000000000507'")).toInt(), 10);
    EXPECT_FALSE(campo(QStringLiteral("SELECT 1 FROM codean WHERE eanare = '0000000000000'")).isValid());

    // Saving the same barcode again edits the row: the table keeps one row per supplier and barcode.
    Scheda d = scheda(QStringLiteral("8000000000101"));
    // Edited straight after loading, without invioEan, which would put the factor of row 1 back to
    // 1.
    d.b.alt[0].fatconv = QStringLiteral("12");
    ASSERT_TRUE(d.conferma());
    EXPECT_EQ(conta(QStringLiteral("eanconv")), 1);
    EXPECT_EQ(campo(QStringLiteral("SELECT fatconv FROM eanconv")).toInt(), 12);
}

TEST_F(ConversionCardTest, RefusedSavesWriteNothing)
{
    // Each case breaks one rule and names the message expected for it: the factor goes into row 1
    // and the last text into the substitute barcode. A fraction is refused whether typed with
    // comma or point, although calcPrezzo accepts it while the card is being filled in.
    const struct
    {
        const char *eanw, *fattore, *sostituto;
        QString messaggio;
    } casi[] = {
        {"", "1", "", conversioneDice::eanMancante},
        {"8000000000101", "2x", "", conversioneDice::fattore},
        {"8000000000101", "2,5", "", conversioneDice::fattoreIntero}, // once read as 2 and stored as 2
        {"8000000000101", "2.5", "", conversioneDice::fattoreIntero}, // once stored as a rounded 2
        {"8000000000101", "1", "80A", conversioneDice::sostitutivo},
        {"8000000000999", "1", "", conversioneDice::eanErrato}, // neither in the table nor in the catalogue
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.fattore);
        ts.messages().clear();
        Scheda sc = scheda();
        sc.b.eanw = QLatin1String(c.eanw);
        sc.cambioEan();
        if (!sc.b.eanw.isEmpty())
            sc.invioEan();
        // Looking up a barcode can give messages of its own; dropping them leaves the list below
        // to conferma alone.
        ts.messages().clear();
        // Set after invioEan, which writes 1 into this box: the other way round, "2x" would be
        // lost and the save would not be refused.
        sc.b.alt[0].fatconv = QLatin1String(c.fattore);
        sc.b.eansostiw = QLatin1String(c.sostituto);
        EXPECT_FALSE(sc.conferma());
        // Exactly one message: the save stops at the first rule broken.
        EXPECT_EQ(ts.shown(), QStringList{c.messaggio});
        EXPECT_EQ(conta(QStringLiteral("eanconv")), 0);
    }
}

TEST_F(ConversionCardTest, MovingAnotherArticlesBarcodeAsksFirst)
{
    Scheda c = scheda();
    c.b.eanw = QStringLiteral("8000000000101");
    c.invioEan();
    c.b.alt[1].eanalt = QStringLiteral("8000000000200"); // held by article 20
    // conferma asks during the save, so the answer has to be waiting. Only one question comes
    // although row 1 also holds a barcode known to codean: that one is already article 10's, and
    // moving nothing needs no consent.
    ts.messages().script(msg::Answer::No);
    EXPECT_FALSE(c.conferma());
    ASSERT_EQ(ts.shown().size(), 1);
    EXPECT_TRUE(ts.shown()[0].contains(QStringLiteral("ALTRO ARTICOLO"))) << ts.shown()[0].toStdString();
    // A No cancels the whole save, not just the contested alternative: the conversion row is
    // missing too.
    EXPECT_EQ(conta(QStringLiteral("eanconv")), 0);
    EXPECT_EQ(campo(QStringLiteral("SELECT codare FROM codean WHERE eanare = '8000000000200'")).toInt(), 20);

    // The card keeps its boxes after a No, so the same save can be tried again without typing
    // anything.
    ts.messages().script(msg::Answer::Yes);
    EXPECT_TRUE(c.conferma());
    EXPECT_EQ(campo(QStringLiteral("SELECT codare FROM codean WHERE eanare = '8000000000200'")).toInt(), 10);
    // The owner changes and no second row is added; with two rows, a look-up by barcode would have
    // to choose between articles.
    EXPECT_EQ(campo(QStringLiteral("SELECT COUNT(*) FROM codean WHERE eanare = '8000000000200'")).toInt(), 1);
}

TEST_F(ConversionCardTest, DeleteRemovesTheRowShownAndNamesIt)
{
    // Two rows, so that deleting by the barcode typed and deleting by the row loaded leave
    // different results.
    riga({});
    riga({{"ean", vb::fixed(QStringLiteral("8000000000200"), 13)}, {"desart", "ALTRO ARTICOLO"}});
    Scheda c = scheda(QStringLiteral("8000000000101"));
    // A barcode typed and looked up in the catalogue only: the row shown stays the loaded one.
    c.b.eanw = QStringLiteral("8000000000200");
    // Looks the typed barcode up in the catalogue, not in eanconv.
    c.dear();
    ts.messages().script(msg::Answer::No);
    EXPECT_FALSE(c.elimina());
    EXPECT_EQ(conta(QStringLiteral("eanconv")), 2);

    Scheda d = scheda(QStringLiteral("8000000000101"));
    d.b.eanw = QStringLiteral("8000000000200"); // typed, not looked up
    ts.messages().clear();
    ts.messages().script(msg::Answer::Yes);
    EXPECT_TRUE(d.elimina());
    ASSERT_EQ(ts.shown().size(), 2);
    EXPECT_TRUE(ts.shown()[0].startsWith(conversioneDice::domandaElimina));
    // The question names the loaded barcode and not the one in the box, so the clerk confirms the
    // row that really goes.
    EXPECT_TRUE(ts.shown()[0].contains(QStringLiteral("8000000000101")));
    EXPECT_EQ(ts.shown()[1], conversioneDice::eliminato);
    EXPECT_EQ(campo(QStringLiteral("SELECT trim(ean) FROM eanconv")).toString(),
              QStringLiteral("8000000000200"));

    // No row shown: nothing deleted, no success message, the card closes.
    Scheda e = scheda(QStringLiteral("8000000000999"));
    ts.messages().clear();
    ts.messages().script(msg::Answer::Yes);
    // True tells the caller to close the card, as after a real deletion; only the No above
    // returned false.
    EXPECT_TRUE(e.elimina());
    EXPECT_EQ(ts.shown().size(), 1);
    EXPECT_EQ(conta(QStringLiteral("eanconv")), 1);
}

TEST_F(ConversionCardTest, TypedBarcodesNeverReachTheStatement)
{
    // Gives the quoted texts below a row to match by mistake. Both are shorter than 13 characters,
    // so they reach the look-up uncut, and they must be compared as plain barcodes: no row found,
    // empty boxes, and the stored row still there.
    riga({});
    Scheda c = scheda(QStringLiteral("' OR '1'='1"));
    EXPECT_TRUE(c.b.desarw.isEmpty());
    EXPECT_TRUE(c.rigaMostrata().isEmpty());
    c.b.eanw = QStringLiteral("x' OR 1=1 --");
    c.invioEan();
    EXPECT_TRUE(c.b.desarw.isEmpty());
    EXPECT_EQ(conta(QStringLiteral("eanconv")), 1);
}

} // namespace
