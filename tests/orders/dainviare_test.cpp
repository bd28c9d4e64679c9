#include "orders/dainviare.h"
#include "support/core_testsession.h"
#include "support/testdata.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <QSqlQuery>

using namespace orders;

namespace {

struct Caso
{
    const char *caso;
    QString descrizione;
    QVariant iva;
    QString desart;
    QVariant ivart;
    QStringList atteso;
};

// The product a line still to send names against its article as the catalogue holds it now, as
// the writers of lines store it: the description whole (quick entry, lists) or cut and padded to
// 35 (terminals, other shops' orders) or 30 (promotions), the VAT rate a number (none is 0).
const std::vector<Caso> &casi()
{
    static const std::vector<Caso> tutti = [] {
        const QString lunga = QStringLiteral("PASSATA DI POMODORO BIOLOGICA IN BOTTIGLIA 700G");
        std::vector<Caso> c = {
            {"the same", "COLA ALPINA 500G", 22, "COLA ALPINA 500G", 22, {}},
            {"case and spacing", "COLA  alpina 500G", 22, " Cola Alpina   500g ", 22, {}},
            {"padded to 35",
             QStringLiteral("COLA ALPINA 500G").leftJustified(35),
             22,
             "COLA ALPINA 500G",
             22,
             {}},
            {"cut to 35", lunga.left(35), 4, lunga, 4, {}},
            {"cut to 30", lunga.left(30), 4, lunga, 4, {}},
            {"cut to 35, then the words after changed",
             lunga.left(35),
             4,
             lunga.left(35) + QStringLiteral(" ALTRO"),
             4,
             {}},
            {"cut to 35, the words inside changed",
             lunga.left(35),
             4,
             QStringLiteral("PASSATA DI POMODORO CLASSICA IN BOTTIGLIA 700G"),
             4,
             {"ora PASSATA DI POMODORO CLASSICA IN BOTTIGLIA 700G"}},
            {"a short description is no cut", "OLIO", 4, "OLIO DI SEMI", 4, {"ora OLIO DI SEMI"}},
            {"another product",
             "COLA ALPINA 500G",
             22,
             "DETERSIVO PIATTI LIMONE 1L",
             22,
             {"ora DETERSIVO PIATTI LIMONE 1L"}},
            {"another VAT rate", "OLIO", 4, "OLIO", 22, {"IVA da 4 a 22"}},
            {"both", "OLIO", 4, "SAPONE", 22, {"ora SAPONE", "IVA da 4 a 22"}},
            {"no rate is 0, as the line stores it", "OLIO", 0, "OLIO", QVariant(), {}},
            {"a line written without a rate", "OLIO", 0, "OLIO", 22, {}},
            {"a line written without a description", "", 4, "OLIO", 4, {}},
            {"a rate gone", "OLIO", 4, "OLIO", QVariant(), {"IVA da 4 a 0"}},
            // Letters beyond ASCII, and the blanks a text may hold.
            {"accented, in small letters", "caffè  moka", 22, "CAFFÈ MOKA", 22, {}},
            {"an accent gone", "CAFFÈ MOKA", 22, "CAFFE MOKA", 22, {"ora CAFFE MOKA"}},
            {"a tab and a no-break space", "COLA\tALPINA\u00A0500G", 22, "COLA ALPINA 500G", 22, {}},
            {"cut to 30, accented",
             QStringLiteral("PASSATA DI POMODORO ÈCCELLENTE BIO").left(30),
             4,
             QStringLiteral("PASSATA DI POMODORO ÈCCELLENTE BIO"),
             4,
             {}},
            {"cut to 29 is no cut", lunga.left(29), 4, lunga, 4, {"ora " + lunga}},
            {"a line of blanks", "   ", 4, "OLIO", 4, {}},
        };
        return c;
    }();
    return tutti;
}

} // namespace

TEST(AltroProdotto, ALineNamesAnotherProductOnlyWhenItsWordsOrVatChanged)
{
    for (const Caso &c : casi()) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(cambiDellaRiga(c.descrizione, c.iva, c.desart, c.ivart), c.atteso);
    }
    // An article gone from the catalogue is another rule's.
    EXPECT_TRUE(cambiDellaRiga(QStringLiteral("OLIO"), 4, QVariant(), QVariant()).isEmpty());
}

// The check at an import's end picks in SQL, through the index of the unsent lines, exactly the
// lines the rule names: each case is an unsent line of an order still to send, beside the same
// line sent, and in an order sent; by order and line, with and without the progress it tells.
TEST(AltroProdotto, TheCheckPicksTheLinesTheRuleNamesThroughTheIndexOfUnsentLines)
{
    CoreTestSession t;
    ASSERT_TRUE(t.creaDatabase());
    Database &db = t.session().dati;
    testdata::testa(db, 2024, 1);                                                   // still to send
    testdata::testa(db, 2024, 2, {{QStringLiteral("fl3ts"), QStringLiteral("T")}}); // sent
    QList<RigaDiAltroProdotto> attese;
    qint32 bns = 0;
    for (const Caso &c : casi()) {
        const qint32 codart = 100 + bns;
        testdata::articolo(db, codart,
                           {{QStringLiteral("desart"), c.desart}, {QStringLiteral("ivart"), c.ivart}});
        for (const auto &[numero, inviata] : {std::pair{1, false}, std::pair{1, true}, std::pair{2, false}}) {
            ++bns;
            testdata::riga(db, 2024, numero, bns,
                           {{QStringLiteral("articoli"), codart},
                            {QStringLiteral("descrizione"), c.descrizione},
                            {QStringLiteral("iva"), c.iva},
                            {QStringLiteral("bflag3"), inviata ? 1 : 0}});
            if (numero == 1 && !inviata && !c.atteso.isEmpty())
                attese.append({{2024, 1}, bns, codart, c.descrizione.trimmed(), c.atteso});
        }
    }
    const auto uguali = [](const QList<RigaDiAltroProdotto> &a, const QList<RigaDiAltroProdotto> &b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto &x, const auto &y) {
            return x.ordine == y.ordine && x.bns == y.bns && x.articolo == y.articolo &&
                   x.descrizione == y.descrizione && x.cambi == y.cambi;
        });
    };
    ASSERT_GT(attese.size(), 5);
    const QList<RigaDiAltroProdotto> senza = righeDiAltroProdotto(db);
    EXPECT_TRUE(uguali(senza, attese)) << messaggioAltroProdotto(senza).toStdString();
    std::vector<int> avanzamento;
    const QList<RigaDiAltroProdotto> con = righeDiAltroProdotto(db, [&](int v) { avanzamento.push_back(v); });
    EXPECT_TRUE(uguali(con, attese)) << messaggioAltroProdotto(con).toStdString();
    ASSERT_GT(avanzamento.size(), 10u);
    EXPECT_EQ(avanzamento.front(), 0);
    EXPECT_EQ(avanzamento.back(), 1000);
    EXPECT_TRUE(std::is_sorted(avanzamento.begin(), avanzamento.end()));

    // Its statement reads the unsent lines through their index, each article and order by its key.
    QSqlQuery piano =
        db.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + righeDiAltroProdottoSql(db), {0, 1000000});
    QStringList passi;
    while (piano.next())
        passi << piano.value(3).toString();
    EXPECT_TRUE(passi.join(u'|').contains(
        QStringLiteral("USING INDEX movimenti_daInviare (articoli>? AND articoli<?)")))
        << passi.join(u'|').toStdString();
    EXPECT_FALSE(passi.join(u'|').contains(QStringLiteral("SCAN a"))) << passi.join(u'|').toStdString();
    EXPECT_FALSE(passi.join(u'|').contains(QStringLiteral("SCAN t"))) << passi.join(u'|').toStdString();
    // The offers' words of a line that differs from its article are sought by the article's code.
    EXPECT_TRUE(passi.join(u'|').contains(QStringLiteral("USING INDEX locmo_articolo")))
        << passi.join(u'|').toStdString();
    EXPECT_FALSE(passi.join(u'|').contains(QStringLiteral("SCAN lp"))) << passi.join(u'|').toStdString();
}

// The rule over a line and its sources: the list's article ("OLIO", VAT 10, barcode ...001) and a
// promotion line of the offers for its code, as each road writes them (the offers' words padded to
// 35, their VAT rate as text), in an order of no promotion, of a promotion by its number, or of the
// previous version by its kind. The line is no other product while it names either source; a
// promotion's order is never held for a VAT rate; a promotion line counts only with one of the
// article's barcodes.
TEST(AltroProdotto, ALinesProductIsItsCodeWithTheWordsAndVatOfTheListOrOfTheOffers)
{
    struct Caso
    {
        const char *caso;
        const char *parole; // the line's words
        int iva;            // the line's VAT rate
        // "": no promotion, "numero": of a promotion by its number, else its kind as written
        const char *ordine;
        const char *offerta; // the offers' words for the code; none: no promotion line
        const char *ivaOfferta;
        const char *barcodeOfferta;
        bool ferma;
    } casi[] = {
        {"the list's words and rate", "OLIO", 10, "", nullptr, "", "", false},
        {"the list's rate changed, no promotion", "OLIO", 4, "", nullptr, "", "", true},
        {"the list's rate changed, a promotion's order", "OLIO", 4, "numero", nullptr, "", "", false},
        {"the list's rate changed, an order of the previous version", "OLIO", 4, "VOLANTINO CASH", nullptr,
         "", "", false},
        {"the list's rate changed, a GR order of the previous version", "OLIO", 4, "VUDU ZEZOZUDEV", nullptr,
         "", "", false},
        // The kind is read as the rest of the program reads it: case and blanks aside.
        {"the list's rate changed, a kind written in other case", "OLIO", 4, " Volantino Cash ", nullptr, "",
         "", false},
        {"the list's rate changed, a kind of no promotion", "OLIO", 4, "NORMALE", nullptr, "", "", true},
        {"the offers' words and rate", "PISELLI FINI SURG. 450G", 4, "numero", "PISELLI FINI SURG. 450G",
         "04", "8000000000001", false},
        {"the offers' words, padded", "PISELLI FINI SURG. 450G            ", 4, "", "PISELLI FINI SURG. 450G",
         "04", "8000000000001", false},
        {"the offers' words on another of the article's barcodes", "PISELLI FINI SURG. 450G", 10, "",
         "PISELLI FINI SURG. 450G", "10", "8000000000002", false},
        {"the offers' words on a barcode that is not the article's", "PISELLI FINI SURG. 450G", 10, "numero",
         "PISELLI FINI SURG. 450G", "10", "8000000000999", true},
        {"the offers' words, another rate, no promotion", "PISELLI FINI SURG. 450G", 22, "",
         "PISELLI FINI SURG. 450G", "04", "8000000000001", true},
        {"the offers' words, another rate, a promotion's order", "PISELLI FINI SURG. 450G", 22, "numero",
         "PISELLI FINI SURG. 450G", "04", "8000000000001", false},
        {"neither the list's words nor the offers'", "DETERSIVO", 10, "numero", "PISELLI FINI SURG. 450G",
         "10", "8000000000001", true},
        {"a line without words", "", 10, "", "PISELLI FINI SURG. 450G", "10", "8000000000001", false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.caso);
        CoreTestSession t;
        ASSERT_TRUE(t.creaDatabase());
        Database &db = t.session().dati;
        testdata::articolo(db, testdata::Articolo{100, "OLIO", "CT", 6, 2.0, 10});
        testdata::ean(db, QStringLiteral("8000000000001"), 100);
        testdata::ean(db, QStringLiteral("8000000000002"), 100);
        testdata::ean(db, QStringLiteral("8000000000999"), 999);
        QVariantMap testata;
        if (qstrcmp(c.ordine, "numero") == 0)
            testata = {{QStringLiteral("anno_promozione"), 2024}, {QStringLiteral("numero_promozione"), 46}};
        else if (*c.ordine)
            testata = {{QStringLiteral("ordine_tipo"), QString::fromLatin1(c.ordine)}};
        testdata::testa(db, 2024, 1, testata);
        testdata::riga(db, 2024, 1, 1,
                       {{QStringLiteral("articoli"), 100},
                        {QStringLiteral("eanrig"), QStringLiteral("8000000000001")},
                        {QStringLiteral("descrizione"), QString::fromLatin1(c.parole)},
                        {QStringLiteral("iva"), c.iva}});
        if (c.offerta)
            db.insert(QStringLiteral("locmo"),
                      {{QStringLiteral("bannoc"), 2024},
                       {QStringLiteral("bnumer"), 46},
                       {QStringLiteral("articoli"), QStringLiteral("100")},
                       {QStringLiteral("eanrig"), QString::fromLatin1(c.barcodeOfferta)},
                       {QStringLiteral("descrizione"), QString::fromLatin1(c.offerta).leftJustified(35)},
                       {QStringLiteral("iva"), QString::fromLatin1(c.ivaOfferta)}});
        EXPECT_EQ(righeDiAltroProdotto(db).size(), c.ferma ? 1 : 0);
        EXPECT_EQ(articoloOra(db, {2024, 1}, 1).has_value(), c.ferma);
    }
}
