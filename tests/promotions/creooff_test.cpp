#include "orders/orderstore.h"
#include "orders/ordertotals.h"
#include "promo_fixture.h"
#include "promotions/creooff.h"
#include "promotions/importofferte.h"
#include "promotions/righe.h"

using namespace promozioni;

namespace {

class CreoOffTest : public PromoTest
{
protected:
    void SetUp() override
    {
        PromoTest::SetUp();
        // Promotion 45 (kind L): articles 1 (CT, pack 12, cost 1.005), 2 (missing from the
        // catalogue) and 3 (PZ, cost 2.345); promotion 46 with article 1 again.
        auto r1 = offerta(2023, 45, 1, 8000000000011LL, 1005);
        auto r2 = offerta(2023, 45, 2, 0);
        auto r3 = offerta(2023, 45, 3, 8000000000033LL, 2345);
        r3.unita = QStringLiteral("PZ");
        scriviOfferte({r1, r2, r3, offerta(2023, 46, 1, 8000000000011LL)});
        scriviAdesioni({});
        double ricarico = 0;
        elabora(s.dati, fileOfferte(), fileAdesioni(), ricarico, s.today());
    }

    void scegli(qint32 numero, int bns, double sel)
    {
        ASSERT_TRUE(salvaQuantita(s.dati, {2023, numero}, bns, sel));
    }

    const Promozione p45{2023, 45, numeroGiorno(QDate(2023, 3, 20)), numeroGiorno(QDate(2023, 4, 2))};
    const ClienteOrdine negozio{QStringLiteral("BOTTEGA"), 1, QStringLiteral("01")};
};

} // namespace

TEST_F(CreoOffTest, ChosenLinesBecomeOneOrderOfToday)
{
    testdata::testa(s.dati, 2024, 7);
    testdata::testa(s.dati, 2022, 30); // a stale order year plays no part
    scegli(45, 1, 3);
    scegli(45, 2, 5); // article missing from the catalogue: skipped
    scegli(45, 3, 5);
    scegli(46, 1, 9); // another promotion: stays chosen

    const auto o = creo_off(s.dati, p45, negozio, s.today());
    ASSERT_TRUE(o);
    EXPECT_EQ(o->anno, 2024);
    EXPECT_EQ(o->numero, 8);
    EXPECT_EQ(o->righe, 2);

    const auto h = s.dati.first(QStringLiteral("SELECT * FROM testa WHERE anno = 2024 AND numero = 8"));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->value("ordine_tipo").toString(), QStringLiteral("VOLANTINO CASH"));
    EXPECT_EQ(h->value("data1").toString(), QStringLiteral("20/03/2023"));
    EXPECT_EQ(h->value("data2").toString(), QStringLiteral("02/04/2023"));
    EXPECT_EQ(h->value("fl3ts").toString(), QStringLiteral("I"));
    EXPECT_EQ(h->value("codlis").toString(), QStringLiteral("01"));
    EXPECT_TRUE(h->value("dataor").toString().startsWith(QStringLiteral("2024-03-05")));

    QSqlQuery q =
        s.dati.exec(QStringLiteral("SELECT bns, articoli, quantita, colli, prezzo, totrig, unitam "
                                   "FROM movimenti WHERE bannoc = 2024 AND bnumer = 8 ORDER BY bns"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toInt(), 1);
    EXPECT_EQ(q.value(2).toDouble(), 3);
    EXPECT_EQ(q.value(3).toDouble(), 36);          // CT: pack x quantity
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 1.0);  // 1.005 to the cent, half to even
    EXPECT_DOUBLE_EQ(q.value(5).toDouble(), 36.0); // from the stored price, not 1.005 x 36 = 36.18
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    EXPECT_EQ(q.value(1).toInt(), 3);
    EXPECT_EQ(q.value(3).toDouble(), 5); // PZ: the quantity
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 2.34);
    EXPECT_DOUBLE_EQ(q.value(5).toDouble(), 11.7);
    EXPECT_FALSE(q.next());

    // Every chosen line of the promotion is cleared, found or not; the other promotion keeps its own.
    EXPECT_EQ(conta("SELECT count(*) FROM locmo WHERE bnumer = 45 AND sel > 0"), 0);
    EXPECT_EQ(conta("SELECT sel FROM locmo WHERE bnumer = 46"), 9);
}

TEST_F(CreoOffTest, NothingIsWrittenWithoutAnOrderableLine)
{
    scegli(46, 1, 9);
    scegli(45, 2, 4); // only a line whose article is missing
    EXPECT_FALSE(creo_off(s.dati, p45, negozio, s.today()));
    EXPECT_EQ(conta("SELECT count(*) FROM testa"), 0);
    EXPECT_EQ(conta("SELECT sel FROM locmo WHERE bnumer = 45 AND bns = 2"), 4);
    // The selection test counts the promotion in hand only, and lines with a barcode.
    EXPECT_EQ(righeScelte(s.dati, p45), 0);
    EXPECT_EQ(righeScelte(s.dati, {2023, 46}), 1);
}

TEST_F(CreoOffTest, AFailureLeavesNeitherOrderNorClearedLines)
{
    scegli(45, 1, 3);
    s.dati.exec(QStringLiteral(
        "CREATE TRIGGER rifiuta BEFORE UPDATE OF sel ON locmo BEGIN SELECT RAISE(ABORT, 'no'); END"));
    EXPECT_THROW(creo_off(s.dati, p45, negozio, s.today()), DbError);
    EXPECT_EQ(conta("SELECT count(*) FROM testa"), 0);
    EXPECT_EQ(conta("SELECT count(*) FROM movimenti"), 0);
}

TEST(TipoOrdine, FromThePromotionKind)
{
    EXPECT_EQ(tipoOrdine(QStringLiteral("L")), QStringLiteral("VOLANTINO CASH"));
    EXPECT_EQ(tipoOrdine(QStringLiteral("V")), QStringLiteral("VUDU ZEZOZUDEV"));
    EXPECT_EQ(tipoOrdine(QStringLiteral("X")), QString());
}

// A line of a unit other than "CT" and "PZ" keeps the cost as offered times its pieces, unrounded
// (GRANA 3 FR at 11,105: 33,315, not 3 x 11,10 = 33,30); "CT" and "PZ" take the rounded price's
// total, as the editor's totalling gives them. The header's totals are those of the lines, and the
// editor's totalling, opening the order, changes none of them. The order keeps its promotion's number.
TEST_F(CreoOffTest, EachUnitIsTotalledAsThePromotionsOrderWritesIt)
{
    struct Caso
    {
        const char *unita;
        qint64 costo; // thousandths
        double quantita;
        int iva;
        double prezzo, totale;
    } casi[] = {
        {"FR", 11105, 3, 10, 11.10, 33.315},   // GRANA
        {"PD", 93955, 50, 22, 93.96, 4697.75}, // PIATTI
        {"BS", 1237, 4, 4, 1.24, 4.948},       // another unit
        {"CT", 2345, 2, 10, 2.34, 2.34 * 24},  // 2 cartons of 12 at the rounded price
        {"PZ", 375, 5, 10, 0.38, 1.90},
    };
    std::vector<RigaOfferta> offerte;
    for (size_t i = 0; i < std::size(casi); ++i) {
        RigaOfferta r = offerta(2024, 83, qint32(10 + i), 8000000000100LL + qint64(i), casi[i].costo);
        r.unita = QString::fromLatin1(casi[i].unita);
        r.iva = QString::number(casi[i].iva);
        r.tipo = QStringLiteral("V");
        offerte.push_back(r);
    }
    scriviOfferte(offerte);
    scriviAdesioni({});
    double ricarico = 0;
    ASSERT_EQ(elabora(s.dati, fileOfferte(), fileAdesioni(), ricarico, s.today()).importate, 5);
    for (size_t i = 0; i < std::size(casi); ++i)
        ASSERT_TRUE(salvaQuantita(s.dati, {2024, 83}, int(i) + 1, casi[i].quantita));

    const auto o = creo_off(s.dati, {2024, 83, 0, 0}, negozio, s.today());
    ASSERT_TRUE(o);
    ASSERT_EQ(o->righe, 5);
    for (size_t i = 0; i < std::size(casi); ++i) {
        const Caso &c = casi[i];
        SCOPED_TRACE(c.unita);
        const auto l = orders::rigaIntera(s.dati, o->anno, o->numero, qint32(i) + 1);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->unitam, QString::fromLatin1(c.unita));
        EXPECT_EQ(l->prezzo, Currency::fromDouble(c.prezzo));
        EXPECT_EQ(l->totrig, Currency::fromDouble(c.totale));
    }
    const auto testata = [this, &o] {
        return s.dati.first(QStringLiteral("SELECT impon, iva, totale, anno_promozione, numero_promozione "
                                           "FROM testa WHERE anno = ? AND numero = ?"),
                            {o->anno, o->numero});
    };
    // 4.794,073 taxable; VAT 1.042,84042 (PIATTI's 4.697,75 at 22% is 1.033,505 of it, where
    // 4.698,00 made 1.033,56); each rounded once, halves to the even cent.
    const auto scritta = testata();
    ASSERT_TRUE(scritta);
    EXPECT_DOUBLE_EQ(scritta->value(0).toDouble(), 4794.07);
    EXPECT_DOUBLE_EQ(scritta->value(1).toDouble(), 1042.84);
    EXPECT_DOUBLE_EQ(scritta->value(2).toDouble(), 5836.91);
    EXPECT_EQ(scritta->value(3).toInt(), 2024);
    EXPECT_EQ(scritta->value(4).toInt(), 83);

    orders::totalizza(s.dati, o->anno, o->numero, orders::TotalMode::Full);
    const auto aperta = testata();
    ASSERT_TRUE(aperta);
    for (int c = 0; c < 3; ++c)
        EXPECT_DOUBLE_EQ(aperta->value(c).toDouble(), scritta->value(c).toDouble()) << c;
    for (size_t i = 0; i < std::size(casi); ++i)
        EXPECT_EQ(orders::rigaIntera(s.dati, o->anno, o->numero, qint32(i) + 1)->totrig,
                  Currency::fromDouble(casi[i].totale))
            << casi[i].unita;
}
