/*
 * Drives the order editor's model through a real session and database: lines, headers, articles
 * and sites are written with fixture helpers, one model function runs, and the stored rows are
 * read back beside its return value. Totalling, header writing and header loading take the order
 * from the session, so the tests make it current before calling them. Changes to units and
 * quantities, paging, searches and deletions are given the year and order number directly.
 * Expected values are mostly hand-computed literals; one larger test instead derives them from the
 * line rule and compares hundreds of mixed lines.
 */
#include "orders/orders_fixture.h"

#include "database/unita.h"
#include "orders/editor/ordermodel.h"
#include "orders/intestazione.h"
#include "orders/linetotal.h"
#include "orders/quantita.h"

using namespace orders;

namespace {
// A NULL column, or a field name the record lacks, also comes back as 0 here, since an invalid or
// null QVariant converts to 0.0. An expected zero therefore does not tell a stored 0 from an
// absent value.
double campo(const QSqlRecord &r, const char *f)
{
    return r.value(QLatin1String(f)).toDouble();
}

// The editor's two totalling runs and its header writer, on the session's current order.
std::optional<OrderTotals> caltot(Session &s)
{
    return totalizza(s.dati, s.anno_ordine, s.numero_ordine, TotalMode::Full);
}
std::optional<OrderTotals> caltot2(Session &s)
{
    return totalizza(s.dati, s.anno_ordine, s.numero_ordine, TotalMode::GridChange);
}
// The header contents are gathered from the session at the moment of the call, so a test sets
// customer, site and price list beforehand; changing them afterwards has no effect until the next
// call.
void testata(Session &s)
{
    orders::testata(s.dati, s.chiave(), intestazione(s));
}
} // namespace

// Cartons total price x quantity x pack, pieces price x quantity, and the three other units keep
// the total they were stored with. All lines carry the catalogued article 100, because a line
// whose article is unknown would not be recomputed at all.
TEST_F(OrdersTest, CaltotRecomputesCartonAndPieceTotalsOnly)
{
    struct Case
    {
        const char *unitam;
        double prezzo, quantita, imballo, totrig, atteso;
    };
    // Halves go to the even cent: 0.125 gives 0.12 but 0.375 gives 0.38. The 1.015 case needs
    // decimal arithmetic, since the nearest binary double lies just under 1.015 and would round to
    // 1.01 instead of 1.02. For BS, 9.99 must survive although 2 x 3 x 4 is 24.
    const Case cases[] = {
        {"CT", 0.5, 3, 5, 0, 7.50},   {"PZ", 0.125, 1, 6, 0, 0.12}, {"PZ", 0.375, 1, 6, 0, 0.38},
        {"CT", 1.015, 1, 1, 0, 1.02}, {"BS", 2, 3, 4, 9.99, 9.99},  {"FR", 2, 3, 4, 1.11, 1.11},
        {"PD", 2, 3, 4, 5.55, 5.55},
    };
    articolo(100);
    qint16 bns = 0;
    for (const Case &c : cases)
        scrivi(riga(++bns, c.unitam, c.prezzo, c.quantita, c.imballo, c.totrig, 0, 100));
    testa(2024, 1);
    apri();
    ASSERT_TRUE(caltot(s));
    bns = 0;
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(campo(leggiRiga(++bns), "totrig"), c.atteso) << c.unitam << " " << c.prezzo;
}

// Article 999999 is not in the catalogue, so the stored 4.44 stays although 0.5 x 3 x 5 would give
// 7.50, and no group description is filled in. Leaving the line alone does not drop it from the
// sums or from the article count.
TEST_F(OrdersTest, CaltotLeavesLinesWithoutArticleAsTheyAre)
{
    scrivi(riga(1, "CT", 0.5, 3, 5, 4.44, 10, 999999));
    testa(2024, 1);
    apri();
    const auto t = caltot(s);
    ASSERT_TRUE(t);
    EXPECT_DOUBLE_EQ(campo(leggiRiga(1), "totrig"), 4.44);
    EXPECT_EQ(leggiRiga(1).value("desgru").toString(), "");
    EXPECT_EQ(t->imponibile, Currency::fromDouble(4.44)); // still counted
    EXPECT_EQ(t->numeroArticoli, 1);
}

// The barcode look-up has to come before the recalculation: once it yields article 555 the line
// counts as known, its code and descriptive fields are written back, and its total goes from 0 to
// 0.5 x 3 x 5 = 7.50.
TEST_F(OrdersTest, CaltotFindsTheArticleOfAnEmptyCodeByBarcode)
{
    articolo(555, QStringLiteral("L"), QStringLiteral("SURGELATI"));
    ean(QStringLiteral("8001234567890"), 555);
    auto l = riga(1, "CT", 0.5, 3, 5, 0, 10, 0);
    l.eanrig = QStringLiteral("8001234567890");
    scrivi(l);
    s.dati.exec(QStringLiteral("UPDATE movimenti SET articoli = NULL")); // empty, not 0
    testa(2024, 1);
    apri();
    ASSERT_TRUE(caltot(s));
    const QSqlRecord r = leggiRiga(1);
    EXPECT_EQ(r.value("articoli").toInt(), 555);
    EXPECT_EQ(r.value("desgru").toString(), "SURGELATI");
    EXPECT_EQ(r.value("tipoff").toString(), "L");
    EXPECT_EQ(r.value("dessot").toString(), "SOTTO");
    EXPECT_EQ(r.value("des50").toString(), "LUNGA");
    EXPECT_EQ(r.value("codgru").toInt(), 40);
    EXPECT_DOUBLE_EQ(campo(r, "totrig"), 7.5);
}

// The total tells whether a match happened: had the line been tied to article 555, it would have
// been recomputed to 7.50 rather than left at 1.
TEST_F(OrdersTest, EmptyBarcodeFindsNothing)
{
    articolo(555);
    ean(QString(), 555);
    auto l = riga(1, "CT", 0.5, 3, 5, 1, 10, 0);
    l.eanrig = QString();
    scrivi(l);
    testa(2024, 1);
    apri();
    ASSERT_TRUE(caltot(s));
    EXPECT_EQ(leggiRiga(1).value("articoli").toInt(), 0);
    EXPECT_DOUBLE_EQ(campo(leggiRiga(1), "totrig"), 1);
}

TEST_F(OrdersTest, HeaderTotalsAreSumsRoundedOnce)
{
    // VAT 0.004 on each line: the sum 0.008 is stored as 0.01, not 0 + 0.
    scrivi(riga(1, "BS", 0, 0, 0, 0.1, 4));
    scrivi(riga(2, "BS", 0, 0, 0, 0.1, 4));
    testa(2024, 1);
    apri();
    const auto t = caltot(s);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->iva, Currency::fromDouble(0.008));
    EXPECT_EQ(t->totale, Currency::fromDouble(0.208));
    const auto h = leggiTesta();
    EXPECT_FLOAT_EQ(float(campo(*h, "iva")), 0.01f);
    EXPECT_FLOAT_EQ(float(campo(*h, "impon")), 0.2f);
    EXPECT_FLOAT_EQ(float(campo(*h, "totale")), 0.21f);
    const TotalTexts texts = totalTexts(*t);
    EXPECT_EQ(texts.txtimp, "0,20");
    EXPECT_EQ(texts.txttiva, "0,01");
    EXPECT_EQ(texts.txttot, "0,21");
    EXPECT_EQ(texts.artiw, "2");
}

// The totalling of a table of lines whose stored fields are as odd as old databases hold them
// (unrounded totals and prices, fractional and missing quantities, units in any case, lines known
// only by barcode or by an article the catalogue lacks) gives, line by line and in its sums, what
// the line rule of orders/linetotal.h gives each line on its own.
TEST_F(OrdersTest, TotallingAgreesWithTheLineRuleOnEveryKindOfStoredLine)
{
    articolo(100, QStringLiteral("V"));
    // With an article stored under code 0, a barcode that finds nothing still ends at a known
    // article, so in Full mode such a line is recomputed instead of keeping its stored total.
    articolo(0, QStringLiteral("Z"), QStringLiteral("ZERO")); // what an unknown barcode finds
    articolo(200, QStringLiteral("s"), QStringLiteral("ALTRO"));
    ean(QStringLiteral("8001234567890"), 200);
    ean(QStringLiteral("12345"), 100); // a short barcode in its stored form, no blanks around it
    const QVariantList units{"CT", "PZ", "KG", "ct", "", QVariant()};
    const QVariantList quantities{3, 1.5, 0.333, QVariant(), 7};
    const QVariantList packs{6, 0.25, QVariant(), 12};
    const QVariantList prices{1.015, 0.12345, 2.5, 0.005, 0.375};
    const QVariantList stored{1.23456, 7.77, QVariant(), 0.00005};
    const QVariantList rates{4, 10, 22, QVariant()};
    const QVariantList codes{100, 0, QVariant(), 999, 200};
    const QVariantList barcodes{"8001234567890", "12345        ", "12345", QVariant(), "0000000000000"};

    // Both tables are emptied for each mode because a Full run rewrites codes and totals; reusing
    // its lines would hand GridChange data that is already recomputed.
    for (TotalMode mode : {TotalMode::Full, TotalMode::GridChange}) {
        s.dati.exec(QStringLiteral("DELETE FROM movimenti"));
        s.dati.exec(QStringLiteral("DELETE FROM testa"));
        testa(2024, 1);
        const int count = 240;
        for (int i = 0; i < count; ++i) {
            // Each column moves to its next value after its own number of lines, so the columns
            // drift apart and the values meet in many combinations. For i = 231 the code index is
            // 231 / 11 = 21, 21 % 5 = 1, giving code 0, and the barcode index is 231 / 13 = 17, 17
            // % 5 = 2, giving "12345".
            auto at = [i](const QVariantList &l, int step) { return l.at((i / step) % l.size()); };
            testdata::riga(s.dati, 2024, 1, i + 1,
                           {{"unitam", at(units, 1)},
                            {"quantita", at(quantities, 2)},
                            {"imballo", at(packs, 3)},
                            {"prezzo", at(prices, 1)},
                            {"totrig", at(stored, 5)},
                            {"iva", at(rates, 7)},
                            {"articoli", at(codes, 11)},
                            {"eanrig", at(barcodes, 13)}});
        }
        // The expectation: each line on its own, in line order.
        std::vector<Currency> totals;
        Currency imponibile, ivaPerCento;
        double quantita = 0;
        for (int i = 0; i < count; ++i) {
            const Line l = lineFromRecord(leggiRiga(i + 1));
            qint32 code = l.articoli;
            // Only Full mode resolves a missing code through the barcode. Blanks are trimmed
            // first, so the padded "12345" finds the same key as the bare one; no match converts
            // to 0.
            if (code == 0 && mode == TotalMode::Full)
                code = s.dati
                           .scalar(QStringLiteral("SELECT codare FROM codean WHERE eanare = ? LIMIT 1"),
                                   {l.eanrig.trimmed()})
                           .toInt();
            const bool known =
                s.dati.first(QStringLiteral("SELECT 1 FROM articolo WHERE codart = ?"), {code}).has_value();
            // A line is recomputed only when the mode is Full and its article exists. Code 999 is
            // not in the catalogue, so its lines keep the stored total in both modes.
            const Currency t = known && mode == TotalMode::Full
                                   ? totale::ricalcolo(l.unitam, l.quantita, l.imballo, l.prezzo, l.totrig)
                                   : l.totrig;
            totals.push_back(t);
            imponibile += t;
            // The rate is a whole percentage, so the products are summed first and multiplied by
            // 0.01 once at the end. Scaling line by line could lose small amounts at each step.
            ivaPerCento += t * qint64(l.iva);
            quantita += l.quantita;
        }

        const auto t = totalizza(s.dati, 2024, 1, mode);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->imponibile, imponibile);
        EXPECT_EQ(t->iva, ivaPerCento * 0.01);
        EXPECT_EQ(t->totale, imponibile + ivaPerCento * 0.01);
        // Exact equality of doubles holds only if both sides add the quantities in the same order,
        // as 0.333 has no exact binary form. Changing the order in which totalizza reads lines
        // could break this check without any wrong quantity.
        EXPECT_EQ(t->quantita, quantita);
        EXPECT_EQ(t->numeroArticoli, count);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(lineFromRecord(leggiRiga(i + 1)).totrig, totals.at(i)) << "line " << i + 1;
        const QSqlRecord barcodeOnly = leggiRiga(232); // code 0, barcode "12345" found by its key
        EXPECT_EQ(barcodeOnly.value("articoli").toInt(), mode == TotalMode::Full ? 100 : 0);
        EXPECT_EQ(barcodeOnly.value("tipoff").toString(), mode == TotalMode::Full ? "V" : "Z");
        EXPECT_FLOAT_EQ(float(campo(*leggiTesta(), "impon")), float(imponibile.roundTo(2).toDouble()));
    }
}

// The VAT amount is left unset on purpose of the check: it must show as "0,00", not as blank.
// Amounts carry two decimals, while the quantity 1500 shows none and takes just the thousands
// point.
TEST_F(OrdersTest, TotalTextsUseItalianSeparators)
{
    OrderTotals t;
    t.imponibile = Currency::fromDouble(1234567.5);
    t.totale = Currency::fromDouble(1234567.5);
    t.quantita = 1500;
    t.numeroArticoli = 7;
    const TotalTexts x = totalTexts(t);
    EXPECT_EQ(x.txtimp, "1.234.567,50");
    EXPECT_EQ(x.txttiva, "0,00");
    EXPECT_EQ(x.totcow, "1.500");
    EXPECT_EQ(x.artiw, "7");
}

TEST_F(OrdersTest, OrderWithoutLinesTotalsZero)
{
    testa(2024, 1);
    // Non-zero totals are planted so that the zeros read below prove the header was rewritten; the
    // empty result alone would not show that, as totalling resets the header even when there is
    // nothing to sum.
    s.dati.update(QStringLiteral("testa"), {{"impon", 5.0}, {"iva", 1.0}, {"totale", 6.0}}, "numero = 1");
    apri();
    EXPECT_FALSE(caltot(s));
    EXPECT_FALSE(caltot2(s));
    const auto h = leggiTesta();
    EXPECT_DOUBLE_EQ(campo(*h, "impon"), 0);
    EXPECT_DOUBLE_EQ(campo(*h, "iva"), 0);
    EXPECT_DOUBLE_EQ(campo(*h, "totale"), 0);
    EXPECT_EQ(totalTexts(OrderTotals{}).txttot, "0,00");
}

// The stored 11.988 differs from the 7.50 that price, quantity and pack would give, so an
// accidental recalculation would show up. The sum 11.988 + 2 = 13.988 is returned as it is and
// rounded to 13.99 in the header alone.
TEST_F(OrdersTest, Caltot2SumsStoredTotalsAndRefreshesFourFields)
{
    articolo(100, QStringLiteral("V"));
    ean(QStringLiteral("8001234567890"), 100);
    scrivi(riga(1, "CT", 0.5, 3, 5, 11.988, 10, 100)); // unrounded from a quantity change
    auto byEan = riga(2, "CT", 1, 1, 1, 2, 10, 0);
    byEan.eanrig = QStringLiteral("8001234567890");
    scrivi(byEan);
    testa(2024, 1);
    apri();
    const auto t = caltot2(s);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->imponibile, Currency::fromDouble(13.988));
    const QSqlRecord r1 = leggiRiga(1);
    EXPECT_DOUBLE_EQ(campo(r1, "totrig"), 11.988);
    EXPECT_EQ(r1.value("tipoff").toString(), "V");
    EXPECT_EQ(r1.value("desgru").toString(), "GRUPPO");
    EXPECT_EQ(r1.value("dessot").toString(), "");         // only caltot copies it
    EXPECT_EQ(leggiRiga(2).value("articoli").toInt(), 0); // no barcode look-up
    EXPECT_FLOAT_EQ(float(campo(*leggiTesta(), "impon")), 13.99f);
}

TEST_F(OrdersTest, TestataNeedsCustomerAndNumber)
{
    struct Case
    {
        qint32 cliente, numero;
    };
    // Each case leaves exactly one of the two at zero, so either one missing is enough to stop the
    // write. The year and number are set in separate steps, the second taking the year back from
    // the session.
    for (const Case c : {Case{0, 5}, Case{1, 0}}) {
        s.orderHandOver().makeCurrent(2024, s.numero_ordine, s.data_ordine);
        s.codice_cliente = c.cliente;
        s.orderHandOver().makeCurrent(s.anno_ordine, c.numero, s.data_ordine);
        testata(s);
    }
    EXPECT_FALSE(s.dati.first(QStringLiteral("SELECT * FROM testa")).has_value());
}

// Covers a header's three stages: created from the session, rewritten while still unsent, and
// frozen once sent. Names are stored padded with blanks to 35 characters, so comparisons need the
// same padding.
TEST_F(OrdersTest, TestataCreatesThenRewritesTheHeader)
{
    apri(2024, 12);
    s.nome_cliente = QStringLiteral("BOTTEGA");
    // The header names the site its code names.
    s.dati.insert(QStringLiteral("sedi"),
                  {{"codcliente", s.codice_cliente}, {"codsede", 3}, {"dscsede", "SEDE"}});
    s.codice_listino = QStringLiteral("02");
    s.codice_sede = 3;
    testata(s);
    auto h = leggiTesta(2024, 12);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->value("dataor").toString(), "2024-03-05 00:00:00");
    EXPECT_EQ(h->value("fl3ts").toString(), "I");
    EXPECT_EQ(h->value("fl1ts").toString(), "1");
    EXPECT_EQ(h->value("dsccliente").toString(), QString("BOTTEGA").leftJustified(35));
    EXPECT_EQ(h->value("dscsede").toString(), QString("SEDE").leftJustified(35));
    EXPECT_EQ(h->value("codlis").toString(), "02");
    EXPECT_EQ(h->value("codsede").toInt(), 3);

    s.dati.update(QStringLiteral("testa"), {{"dataor", "2020-01-01 00:00:00"}}, "numero = 12");
    s.nome_cliente = QStringLiteral("ALTRO");
    testata(s);
    h = leggiTesta(2024, 12);
    EXPECT_EQ(h->value("dsccliente").toString(), QString("ALTRO").leftJustified(35));
    EXPECT_EQ(h->value("fl3ts").toString(), "I"); // state and date are the creator's
    EXPECT_EQ(h->value("dataor").toString(), "2020-01-01 00:00:00");

    // A header that went to the distributor, whole or with one line, stays as it went.
    for (const char *caso : {"T", "riga"}) {
        SCOPED_TRACE(caso);
        if (QLatin1String(caso) == QLatin1String("T"))
            s.dati.update(QStringLiteral("testa"), {{"fl3ts", "T"}}, "numero = 12");
        else
            s.dati.exec(QStringLiteral(
                "INSERT INTO movimenti (bannoc, bnumer, bns, bflag3) VALUES (2024, 12, 1, 1)"));
        s.nome_cliente = QStringLiteral("TERZO");
        s.codice_sede = 5;
        testata(s);
        h = leggiTesta(2024, 12);
        EXPECT_EQ(h->value("dsccliente").toString(), QString("ALTRO").leftJustified(35));
        EXPECT_EQ(h->value("codsede").toInt(), 3);
        s.dati.update(QStringLiteral("testa"), {{"fl3ts", "I"}}, "numero = 12");
    }
}

// Loading overrides the session's customer code and site with the header's, and clears the
// surcharge and first line left from earlier work. A blank price list falls back to "01" and only
// the first character of "2x" counts. The customer name is merely shown: the session keeps
// "NUOVO", which the later rewrite stores.
TEST_F(OrdersTest, LoadTakesCustomerSiteAndListFromTheHeader)
{
    testa(2024, 1);
    s.dati.update(QStringLiteral("testa"),
                  {{"cliente", 7},
                   {"dsccliente", "VECCHIO"},
                   {"dscsede", ""},
                   {"codsede", 4},
                   {"codlis", "  "},
                   {"fl3ts", "T"},
                   {"fl1ts", "2x"}},
                  "numero = 1");
    apri();
    s.codice_sede = 9;
    s.ricarico_sede = 12;
    s.prima_riga = 38;
    s.nome_cliente = QStringLiteral("NUOVO");
    s.codice_listino = QStringLiteral("05");
    const HeaderView v = caricaTestata(s);
    EXPECT_TRUE(v.exists);
    EXPECT_EQ(v.cliente, "VECCHIO");
    EXPECT_EQ(v.codcliw, "7");
    EXPECT_EQ(v.stato, "T");
    EXPECT_EQ(v.tipoMerce, "2");
    EXPECT_EQ(s.codice_cliente, 7);
    // The site is the header's code, though its name is empty.
    EXPECT_EQ(s.codice_sede, 4);
    EXPECT_EQ(s.ricarico_sede, 0);
    EXPECT_EQ(s.prima_riga, 0);
    EXPECT_EQ(s.codice_listino.text(), "01");

    // ... so the rewrite of the load stores the shop's name and keeps the site, its name the
    // code's, once the order is to send again; a sent order's header stays as it went, and so
    // the site box shows it.
    testata(s);
    EXPECT_EQ(leggiTesta()->value("dsccliente").toString(), "VECCHIO");
    EXPECT_EQ(leggiTesta()->value("codsede").toInt(), 4);
    EXPECT_EQ(sedeDellaTestata(s, s.chiave()).nome, "");
    // The site is added under customer 7, the code taken over from the header by the load; the
    // name look-up goes by customer and site together. Before the state returns to "I", a rewrite
    // would leave the header untouched.
    s.dati.insert(QStringLiteral("sedi"), {{"codcliente", 7}, {"codsede", 4}, {"dscsede", "DEPOSITO"}});
    s.dati.update(QStringLiteral("testa"), {{"fl3ts", "I"}}, "numero = 1");
    testata(s);
    const auto h = leggiTesta();
    EXPECT_EQ(h->value("dsccliente").toString(), QString("NUOVO").leftJustified(35));
    EXPECT_EQ(h->value("codsede").toInt(), 4);
    EXPECT_EQ(h->value("dscsede").toString(), QString("DEPOSITO").leftJustified(35));
    EXPECT_EQ(h->value("cliente").toInt(), 7);
    const SedeTestata sede = sedeDellaTestata(s, s.chiave());
    EXPECT_EQ(sede.codsede, 4);
    EXPECT_EQ(sede.nome, QString("DEPOSITO").leftJustified(35));
    EXPECT_EQ(s.nome_sede.text(), sede.nome);
}

// Without a header the view is filled from the session, with names padded as a header would hold
// them. The leftover "FILIALE" must give way to the name of site 0 in the sites table, whereas
// price list "03" is kept, unlike a blank one from a header.
TEST_F(OrdersTest, LoadOfANewOrderShowsTheHandOver)
{
    apri(2024, 30);
    s.nome_cliente = QStringLiteral("BOTTEGA");
    s.dati.insert(QStringLiteral("sedi"), {{"codcliente", 1}, {"codsede", 0}, {"dscsede", "NEGOZIO"}});
    s.nome_sede = QStringLiteral("FILIALE"); // the order before's: never this one's
    s.codice_listino = QStringLiteral("03");
    const HeaderView v = caricaTestata(s);
    EXPECT_FALSE(v.exists);
    EXPECT_EQ(v.cliente, QString("BOTTEGA").leftJustified(35));
    EXPECT_EQ(v.codcliw, "1");
    EXPECT_EQ(s.codice_sede, 0);
    EXPECT_EQ(s.nome_sede.text(), QString("NEGOZIO").leftJustified(35));
    const SedeTestata sede = sedeDellaTestata(s, s.chiave()); // no header yet: the session's
    EXPECT_EQ(sede.codsede, 0);
    EXPECT_EQ(sede.nome, QString("NEGOZIO").leftJustified(35));
    EXPECT_EQ(s.codice_listino.text(), "03");
}

TEST_F(OrdersTest, UnitStepRecomputesTheLineTotal)
{
    scrivi(riga(1, "CT", 1.10, 2, 6, 13.2));
    scrivi(riga(2, "CT", 1.10, 2, 0, 4.0)); // no pack: total kept
    // From CT the next unit is charged by the piece: 1.10 x 2 = 2.20. The step after it, to BS,
    // brings the pack of 6 back in: 1.10 x 2 x 6 = 13.20.
    EXPECT_EQ(*cambiaUnita(s.dati, 2024, 1, 1, unita::seguente("CT")), Currency::fromDouble(2.20));
    EXPECT_EQ(*cambiaUnita(s.dati, 2024, 1, 1, unita::seguente("PZ")), Currency::fromDouble(13.20));
    EXPECT_EQ(leggiRiga(1).value("unitam").toString(), "BS");
    EXPECT_DOUBLE_EQ(campo(leggiRiga(1), "totrig"), 13.2);
    // With pack 0 the unit still changes but the total stays 4.00, even though pieces alone would
    // come to 2.20. A line that does not exist gives an empty optional, so the result must be
    // tested where the line may be missing.
    EXPECT_EQ(*cambiaUnita(s.dati, 2024, 1, 2, "PZ"), Currency::fromDouble(4.0));
    EXPECT_EQ(leggiRiga(2).value("unitam").toString(), "PZ");
    EXPECT_FALSE(cambiaUnita(s.dati, 2024, 1, 99, "PZ"));
}

TEST_F(OrdersTest, QuantityChangeKeepsUnroundedTotalIgnoresZeroAndRefusesAFraction)
{
    scrivi(riga(1, "CT", 0.333, 1, 12, 4.0));
    scrivi(riga(2, "PZ", 0.333, 1, 12, 0.33));
    EXPECT_EQ(*cambiaQuantita(s.dati, 2024, 1, 1, "3"), Currency::fromDouble(3 * 12 * 0.333));
    // The tolerance is far below a cent, so a total rounded to 11.99 would fail. The stored amount
    // has to stay unrounded after a quantity change.
    EXPECT_NEAR(campo(leggiRiga(1), "totrig"), 11.988, 1e-12);
    EXPECT_EQ(*cambiaQuantita(s.dati, 2024, 1, 2, "2"), Currency::fromDouble(2 * 0.333));
    // Only a whole quantity the order record carries is stored: 0 changes nothing, anything else is
    // refused with the one quantity rule's words (never cut to its whole part); the line stays.
    EXPECT_EQ(*cambiaQuantita(s.dati, 2024, 1, 2, "0"), Currency::fromDouble(2 * 0.333));
    for (const char *typed : {"a", "", ",5", "2.5abc", "2,5", "1,5", "-1", "123456"}) {
        try {
            cambiaQuantita(s.dati, 2024, 1, 2, typed);
            // Reached only when no exception was thrown; without it a quantity accepted by mistake
            // would pass this loop's message check unnoticed.
            ADD_FAILURE() << typed << " not refused";
        } catch (const Refused &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), msgQuantitaIntera) << typed;
        }
        EXPECT_DOUBLE_EQ(campo(leggiRiga(2), "quantita"), 2) << typed;
    }
    EXPECT_DOUBLE_EQ(campo(leggiRiga(1), "colli"), 36); // the pieces follow: 3 cartons of 12
    EXPECT_FALSE(cambiaQuantita(s.dati, 2024, 1, 7, "3"));
}

TEST_F(OrdersTest, PagingBy19Lines)
{
    for (qint16 b = 1; b <= 25; ++b)
        scrivi(riga(b, "CT", 1, 1, 1));
    qint32 p = paginaAvanti(s.dati, 2024, 1, 0);
    EXPECT_EQ(p, 19);
    auto rows = readLines(s.dati, LineQuery::fromLine(2024, 1, p));
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows.front().bns, 19);
    EXPECT_EQ(paginaAvanti(s.dati, 2024, 1, p), 19); // nothing from 38 on
    EXPECT_EQ(paginaIndietro(s.dati, 2024, 1, 19), 1);
    EXPECT_EQ(paginaIndietro(s.dati, 2024, 1, 1), 1);
    EXPECT_EQ(paginaAvanti(s.dati, 2024, 2, 0), 0); // an order without lines
    EXPECT_EQ(paginaIndietro(s.dati, 2024, 2, 0), 0);
}

TEST_F(OrdersTest, SearchesBindTheTypedText)
{
    const char *descr[] = {"PASTA 100%", "PASTA 1000", "O'NEIL", "pasta_fresca"};
    qint16 b = 0;
    for (const char *d : descr) {
        auto l = riga(++b, "CT", 1, 1, 1);
        l.descrizione = QString::fromUtf8(d);
        l.eanrig = QStringLiteral("80000000000%1").arg(10 - b);
        scrivi(l);
    }
    auto noDescr = riga(9, "CT", 1, 1, 1);
    scrivi(noDescr);
    s.dati.exec(QStringLiteral("UPDATE movimenti SET descrizione = NULL WHERE bns = 9"));

    auto bnsOf = [&](const LineQuery &q) {
        QList<qint32> out;
        for (const LineRow &r : readLines(s.dati, q))
            out << r.bns;
        return out;
    };
    using L = QList<qint32>;
    EXPECT_EQ(bnsOf(LineQuery::description(2024, 1, " 100% ")), L{1});
    EXPECT_EQ(bnsOf(LineQuery::description(2024, 1, "O'NEIL")), L{3});
    EXPECT_EQ(bnsOf(LineQuery::description(2024, 1, "a_f")), L{4});
    EXPECT_EQ(bnsOf(LineQuery::description(2024, 1, "")), (L{3, 1, 2, 4})); // lines with a description
    EXPECT_EQ(bnsOf(LineQuery::barcode(2024, 1, "800000000007")), (L{3, 2, 1}));
    EXPECT_EQ(bnsOf(LineQuery::barcode(2024, 1, "9' OR '1'='1")), L{});
    EXPECT_EQ(bnsOf(LineQuery::barcode(2024, 1, "")), (L{1, 2, 3, 4, 9}));
}

// More lines than one page of 19 are written, so a deletion limited to the visible page would
// leave some behind. Order 2 is there to show that its line and header survive the deletion of
// order 1.
TEST_F(OrdersTest, DeletingTheOrderTakesEveryLine)
{
    for (qint16 b = 1; b <= 25; ++b)
        scrivi(riga(b, "CT", 1, 1, 1));
    auto other = riga(1, "CT", 1, 1, 1);
    other.bnumer = 2;
    scrivi(other);
    testa(2024, 1);
    testa(2024, 2);
    // A header is removed this way only when its order has no lines left; the result says whether
    // it was. Order 2 shows the other side: once its single line is deleted, the same call
    // succeeds.
    EXPECT_FALSE(eliminaTestataVuota(s.dati, 2024, 1));
    EXPECT_TRUE(eliminaRiga(s.dati, 2024, 1, 25, Eliminazione::DallaGriglia));
    EXPECT_FALSE(eliminaRiga(s.dati, 2024, 1, 25, Eliminazione::DallaGriglia));
    eliminaOrdine(s.dati, 2024, 1);
    EXPECT_FALSE(leggiTesta(2024, 1));
    EXPECT_EQ(s.dati.scalar("SELECT COUNT(*) FROM movimenti WHERE bnumer = 1").toInt(), 0);
    EXPECT_TRUE(leggiTesta(2024, 2));
    eliminaRiga(s.dati, 2024, 2, 1, Eliminazione::DallaGriglia);
    EXPECT_TRUE(eliminaTestataVuota(s.dati, 2024, 2));
    EXPECT_FALSE(leggiTesta(2024, 2));
}

// One choice has to update the session and the stored header together, or the next header rewrite
// would put the old site back. The surcharge becomes a whole number in the session: 2.5 turns into
// 2.
TEST_F(OrdersTest, SiteChoiceSetsVariablesAndHeader)
{
    s.dati.insert(QStringLiteral("sedi"),
                  {{"codcliente", 1}, {"codsede", 2}, {"dscsede", "FILIALE"}, {"ric", 2.5}});
    testa(2024, 1);
    apri();
    sceltaSede(s, s.chiave(), 2);
    EXPECT_EQ(s.codice_sede, 2);
    EXPECT_EQ(s.nome_sede.text(), QString("FILIALE").leftJustified(35));
    EXPECT_EQ(s.ricarico_sede, 2); // halves to even
    EXPECT_EQ(leggiTesta()->value("codsede").toInt(), 2);
    EXPECT_EQ(leggiTesta()->value("dscsede").toString(), QString("FILIALE").leftJustified(35));

    // A site of an empty name is a site all the same: the header goes with the session.
    s.dati.insert(QStringLiteral("sedi"), {{"codcliente", 1}, {"codsede", 5}, {"dscsede", ""}, {"ric", 1}});
    sceltaSede(s, s.chiave(), 5);
    EXPECT_EQ(s.codice_sede, 5);
    EXPECT_EQ(leggiTesta()->value("codsede").toInt(), 5);
    EXPECT_EQ(leggiTesta()->value("dscsede").toString(), QString(35, u' '));
}
