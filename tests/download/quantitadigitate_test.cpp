#include "catalogue/importcatalogo.h"
#include "database/schema.h"
#include "platform/db/database.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

// A typed quantity stays on the article it was typed on: the code's description read as the
// clerk reads it (case, accents' case and spacing aside) and its VAT rate decide whether the list
// still gives the same article.
TEST(QuantitaDigitate, AQuantityStaysOnlyOnTheArticleItWasTypedOn)
{
    const struct
    {
        const char *prima, *dopo;
        int ivaPrima, ivaDopo;
        const char *tolta; // the line naming the dropped quantity; none when it stays
    } casi[] = {
        {"DETERSIVO PIATTI", "DETERSIVO PIATTI", 22, 22, nullptr},
        {"DETERSIVO PIATTI", " Detersivo  piatti", 22, 22, nullptr},
        {"CAFFÈ MOKA 250G", "caffè moka 250g", 22, 22, nullptr},
        {"DETERSIVO PIATTI", "AMMORBIDENTE LAVANDA 3L", 22, 22,
         "DETERSIVO PIATTI (cod. 7): quantità 5, ora AMMORBIDENTE LAVANDA 3L"},
        {"OLIO", "OLIO", 4, 22, "OLIO (cod. 7): quantità 5, IVA da 4 a 22"},
        {"OLIO", "ACETO", 4, 22, "OLIO (cod. 7): quantità 5, ora ACETO, IVA da 4 a 22"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.dopo);
        QTemporaryDir dir;
        Database db;
        ASSERT_TRUE(schema::createDatabase(dir.filePath(QStringLiteral("dati.db")), schema::Kind::Main));
        ASSERT_TRUE(db.open(dir.filePath(QStringLiteral("dati.db"))));
        db.exec(QStringLiteral("INSERT INTO articolo (codart, desart, ivart, przart, imbart, umart, colli) "
                               "VALUES (7, ?, ?, 2.5, 6, 'CT', 5)"),
                {QString::fromUtf8(c.prima), c.ivaPrima});
        EXPECT_TRUE(catalogo::prendiQuantita(db).vuoto());
        // The import rewrites the article; its quantity stays in the row, as the list import keeps it.
        db.exec(QStringLiteral("UPDATE articolo SET desart = ?, ivart = ? WHERE codart = 7"),
                {QString::fromUtf8(c.dopo), c.ivaDopo});
        const catalogo::EffettoSulleQuantita effetto = catalogo::riportaQuantita(db);
        const QVariant colli = db.scalar(QStringLiteral("SELECT colli FROM articolo WHERE codart = 7"));
        if (c.tolta) {
            EXPECT_EQ(effetto.altre, QStringList{QString::fromUtf8(c.tolta)});
            EXPECT_TRUE(colli.isNull()) << colli.toString().toStdString();
        } else {
            EXPECT_TRUE(effetto.vuoto()) << effetto.messaggio().toStdString();
            EXPECT_EQ(colli.toInt(), 5);
        }
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM quantita_sospese")).toInt(), 0);
    }
}
