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
}
