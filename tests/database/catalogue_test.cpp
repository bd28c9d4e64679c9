#include "database/catalogue.h"
#include "platform/db/database.h"
#include "support/maindatabase.h"

#include <gtest/gtest.h>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

using CatalogueTest = MainDatabaseTest;

TEST_F(CatalogueTest, BarcodeLookUpsTakeTheFirstRowAdded)
{
    for (const qint32 codart : {10, 30})
        db.exec(QStringLiteral("INSERT INTO articolo (codart) VALUES (?)"), {codart});
    // Equal barcodes in index order: by row id (the order rows were added, here moved on purpose).
    ean(QStringLiteral("8001234567890"), 30);
    ean(QStringLiteral("8001234567890"), 10);
    ean(QStringLiteral("8009999999999"), 10);
    db.exec(QStringLiteral("UPDATE codean SET rowid = rowid + 100 WHERE codare = 30"));
    catalogo::Catalogo c(db);
    EXPECT_EQ(c.articoloDelBarcode(QStringLiteral("8001234567890")), 10);
    EXPECT_EQ(c.barcodeDellArticolo(10), QStringLiteral("8001234567890"));
    EXPECT_EQ(c.barcodeDellArticolo(30), QStringLiteral("8001234567890"));
    EXPECT_FALSE(c.articoloDelBarcode(QStringLiteral("1111111111111")));
    EXPECT_FALSE(c.barcodeDellArticolo(99));
    // Every barcode of an article, in the same order.
    EXPECT_EQ(c.barcodesDellArticolo(10),
              QStringList({QStringLiteral("8001234567890"), QStringLiteral("8009999999999")}));
    EXPECT_EQ(c.barcodesDellArticolo(30), QStringList{QStringLiteral("8001234567890")});
    EXPECT_TRUE(c.barcodesDellArticolo(99).isEmpty());
    // The one-off look-ups and the seek on the named index agree.
    EXPECT_EQ(catalogo::articoloDelBarcode(db, QStringLiteral("8001234567890")), 10);
    EXPECT_EQ(db.seek(QStringLiteral("codean"), QStringLiteral("keyean"), {QStringLiteral("8001234567890")})
                  ->value(QStringLiteral("codare"))
                  .toInt(),
              10);
}

TEST_F(CatalogueTest, ArticleFieldsAndTheirAbsence)
{
    db.exec(
        QStringLiteral("INSERT INTO articolo (codart, desart, umart, imbart, przart, przoff, ivart, ea1art) "
                       "VALUES (501, 'PASTA', 'CT', 12, 0.75, NULL, 4, '8001234567890')"));
    db.exec(QStringLiteral("INSERT INTO articolo (codart, desart, imbart) VALUES (502, NULL, 'molti')"));
    catalogo::Catalogo c(db);
    const auto a = c.articolo(501);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->desart, QStringLiteral("PASTA"));
    EXPECT_EQ(a->umart, QStringLiteral("CT"));
    EXPECT_EQ(a->imbart, 12);
    EXPECT_EQ(a->przart, 0.75);
    EXPECT_FALSE(a->przoff);
    EXPECT_EQ(a->ivart, 4);
    EXPECT_EQ(a->ea1art, QStringLiteral("8001234567890"));
    const auto b = c.articolo(502);
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->desart);
    EXPECT_FALSE(b->imbart); // a text where a number belongs is no number
    EXPECT_FALSE(c.articolo(503));
}

TEST_F(CatalogueTest, ALineTakesTheArticleAsItStandsAfterTheBarcodeLookUp)
{
    db.exec(QStringLiteral("INSERT INTO articolo (codart, desart, umart, imbart, przart, ivart, tipart) "
                           "VALUES (10, 'PASTA', 'CT', 12, 0.75, 4, 'X')"));
    ean(QStringLiteral("8001234567890"), 10);
    const auto line = [](const std::optional<catalogo::Articolo> &a) {
        return a ? QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(a->codart)
                       .arg(a->desart.value_or(QStringLiteral("-")), a->umart.value_or(QStringLiteral("-")))
                       .arg(a->imbart.value_or(-1))
                       .arg(a->przart.value_or(-1))
                       .arg(a->ivart.value_or(-1))
                 : QStringLiteral("none");
    };
    catalogo::Catalogo c(db);
    // What the look-up read, field by field as a read of its own; what the line takes of it.
    catalogo::ArticoloLetto letto;
    ASSERT_EQ(c.articoloDelBarcode(QStringLiteral("8001234567890"), &letto), 10);
    EXPECT_EQ(letto.codart, 10);
    EXPECT_EQ(letto.tenuto, true);
    EXPECT_EQ(line(letto.perRiga), QStringLiteral("10 PASTA CT 12 0.75 4"));
    EXPECT_EQ(line(c.perRiga(10, letto)), line(c.articolo(10)));
    EXPECT_FALSE(c.perRiga(10, letto)->tipart); // a line takes no more than it needs
    // The line's read answers by what its caller holds, never by which look-up ran last: without
    // it, or with another article's, the article as it stands.
    db.exec(QStringLiteral("UPDATE articolo SET umart = 'PZ' WHERE codart = 10"));
    EXPECT_EQ(line(c.perRiga(10)), QStringLiteral("10 PASTA PZ 12 0.75 4"));
    ASSERT_EQ(c.articoloDelBarcode(QStringLiteral("8001234567890")), 10);
    db.exec(QStringLiteral("UPDATE articolo SET przart = 0.8 WHERE codart = 10"));
    EXPECT_EQ(line(c.perRiga(10)), QStringLiteral("10 PASTA PZ 12 0.8 4"));
    EXPECT_EQ(line(c.perRiga(11, letto)), QStringLiteral("none"));
    db.exec(QStringLiteral("DELETE FROM articolo WHERE codart = 10"));
    EXPECT_EQ(line(c.perRiga(10)), QStringLiteral("none"));
    // A barcode whose article the catalogue lacks: its article, not held, nothing read.
    ASSERT_EQ(c.articoloDelBarcode(QStringLiteral("8001234567890"), &letto), 10);
    EXPECT_EQ(letto.tenuto, false);
    EXPECT_FALSE(letto.perRiga);
    EXPECT_FALSE(c.articoloDelBarcode(QStringLiteral("8009999999999"), &letto));
    EXPECT_FALSE(letto.codart);
}

// What another look-up read of the barcode's first row answers the barcode's article while the
// catalogue holds that row's article, as read or read now; else the barcode's own walk answers.
// What it read of the article for a line answers the line's read.
TEST_F(CatalogueTest, WhatALookUpReadOfTheFirstRowAnswersTheArticle)
{
    db.exec(QStringLiteral("INSERT INTO articolo (codart, desart, umart, imbart, przart, ivart) VALUES "
                           "(10, 'PASTA', 'CT', 12, 0.75, 4)"));
    ean(QStringLiteral("8001234567890"), 30); // its article gone
    ean(QStringLiteral("8001234567890"), 10);
    catalogo::Articolo read;
    read.codart = 10;
    read.desart = QStringLiteral("COME LETTO");
    const struct
    {
        const char *what;
        catalogo::ArticoloLetto firstRow;
        qint32 article;
        const char *line; // the description the line's read then gives
    } cases[] = {
        {"nothing read", {}, 10, "PASTA"},
        {"the article only, held", {10, std::nullopt, std::nullopt}, 10, "PASTA"},
        {"the article only, gone", {30, std::nullopt, std::nullopt}, 10, "PASTA"},
        {"the article gone, as read", {30, false, std::nullopt}, 10, "PASTA"},
        {"the article held, as read", {10, true, std::nullopt}, 10, "PASTA"},
        {"the article held and what a line takes", {10, true, read}, 10, "COME LETTO"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        catalogo::Catalogo catalogue(db);
        catalogo::ArticoloLetto letto;
        EXPECT_EQ(catalogue.articoloDelBarcode(QStringLiteral("8001234567890"), c.firstRow, &letto),
                  c.article);
        EXPECT_EQ(catalogue.perRiga(10, letto)->desart, QString::fromLatin1(c.line));
    }
    // Whether the catalogue holds an article: as read, else read now; what was read of another
    // article says nothing of this one.
    catalogo::Catalogo catalogue(db);
    EXPECT_TRUE(catalogue.haArticolo(10, {}));
    EXPECT_FALSE(catalogue.haArticolo(30, {}));
    EXPECT_TRUE(catalogue.haArticolo(30, {.tenuto = true}));
    EXPECT_FALSE(catalogue.haArticolo(10, {.tenuto = false}));
    EXPECT_TRUE(catalogue.haArticolo(10, {30, false, std::nullopt}));
    EXPECT_FALSE(catalogue.haArticolo(30, {10, true, read}));
}

} // namespace

TEST_F(CatalogueTest, TheBarcodeLookUpSeeksByIndexOnly)
{
    // A run that looks up every line of a large order must not read the catalogue's tables whole.
    QSqlQuery plan = db.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT ") +
                             catalogo::articoloDelBarcodeSql(QStringLiteral("'8001234567890'")));
    QStringList steps;
    while (plan.next())
        steps << plan.value(3).toString();
    // The barcode's rows walked in the index's order, each article sought by its key: no sort.
    const QStringList seeks = steps.filter(QRegularExpression(QStringLiteral("^SEARCH (bc|ba) ")));
    EXPECT_EQ(seeks.filter(QStringLiteral("USING INDEX codean_keyean (eanare=?)")).size() +
                  seeks.filter(QStringLiteral("USING INTEGER PRIMARY KEY (rowid=?)")).size(),
              seeks.size())
        << steps.join(u'\n').toStdString();
    EXPECT_FALSE(seeks.filter(QStringLiteral("codean_keyean")).isEmpty()) << steps.join(u'\n').toStdString();
    EXPECT_TRUE(steps.filter(QRegularExpression(QStringLiteral("^SCAN (bc|ba)\\b|TEMP B-TREE"))).isEmpty())
        << steps.join(u'\n').toStdString();
}
