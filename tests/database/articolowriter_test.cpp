#include "database/articolowriter.h"
#include "platform/db/database.h"
#include "support/maindatabase.h"

#include <gtest/gtest.h>
#include <QSqlQuery>

namespace {

using catalogo::ArticoloWriter;
namespace quantitaDigitata = catalogo::quantitaDigitata;

class ArticoloWriterTest : public MainDatabaseTest
{
protected:
    // The article's row as "codart desart|umart|imbart|ea1art|tipges|colli", nulls as "-"; "none"
    // when the catalogue lacks it.
    QString riga(qint32 codart)
    {
        QSqlQuery q =
            db.exec(QStringLiteral("SELECT desart, umart, imbart, ea1art, tipges, colli FROM articolo "
                                   "WHERE codart = ?"),
                    {codart});
        if (!q.next())
            return QStringLiteral("none");
        QStringList campi;
        for (int i = 0; i < 6; ++i)
            campi << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString());
        return QStringLiteral("%1 %2").arg(codart).arg(campi.join(u'|'));
    }
};

// A door's form of the row: the values it hands and the constants it sets, the main barcode stored
// as its key whatever form the door read it in (the blanks after it dropped, those in front kept);
// a rewrite says whether the catalogue held the article and adds none.
TEST_F(ArticoloWriterTest, EachFormWritesItsRowAndTheMainBarcodeAsItsKey)
{
    const ArticoloWriter::Forma nuovo{
        {QStringLiteral("desart"), QStringLiteral("ea1art"), QStringLiteral("imbart")},
        {{QStringLiteral("tipges"), QStringLiteral("'M'")},
         {QStringLiteral("colli"), QStringLiteral("NULL")}}};
    const ArticoloWriter::Forma esistente{{QStringLiteral("umart"), QStringLiteral("ea1art")},
                                          {{QStringLiteral("tipges"), QStringLiteral("'D'")}}};
    db.exec(QStringLiteral("INSERT INTO articolo (codart, desart, colli) VALUES (3, 'VECCHIO', 4)"));
    ArticoloWriter w(db, nuovo, esistente);
    w.aggiungi(1, {QStringLiteral("PASTA"), QStringLiteral("8000000000034   "), qint64(12)});
    w.aggiungi(2, {QStringLiteral("RISO"), QStringLiteral(" 12345678 "), QVariant()});
    EXPECT_TRUE(w.riscrivi(3, {QStringLiteral("CT"), QStringLiteral("80001234")}));
    EXPECT_FALSE(w.riscrivi(4, {QStringLiteral("PZ"), QStringLiteral("8000000000041")}));
    EXPECT_EQ(riga(1), QStringLiteral("1 PASTA|-|12|8000000000034|M|-"));
    EXPECT_EQ(riga(2), QStringLiteral("2 RISO|-|-| 12345678|M|-"));
    EXPECT_EQ(riga(3), QStringLiteral("3 VECCHIO|CT|-|80001234|D|4"));
    EXPECT_EQ(riga(4), QStringLiteral("none"));
}

// The quantity typed in the lists: written only to an article the catalogue holds, put back, taken
// by an order one article at a time or, at the price list's "Confermi", every one above zero.
TEST_F(ArticoloWriterTest, TheTypedQuantityFromTypingToTheOrder)
{
    for (const int codart : {1, 2, 3})
        db.exec(QStringLiteral("INSERT INTO articolo (codart, desart) VALUES (?, 'A')"), {codart});
    EXPECT_TRUE(quantitaDigitata::scrivi(db, 1, 5));
    EXPECT_TRUE(quantitaDigitata::scrivi(db, 2, -2));
    EXPECT_FALSE(quantitaDigitata::scrivi(db, 9, 5));
    quantitaDigitata::riporta(db, 3, 7);
    EXPECT_EQ(riga(3), QStringLiteral("3 A|-|-|-|-|7"));
    quantitaDigitata::togli(db, 3);
    EXPECT_EQ(riga(3), QStringLiteral("3 A|-|-|-|-|-"));
    quantitaDigitata::togliOrdinate(db);
    EXPECT_EQ(riga(1), QStringLiteral("1 A|-|-|-|-|-"));
    EXPECT_EQ(riga(2), QStringLiteral("2 A|-|-|-|-|-2"));
    EXPECT_EQ(riga(9), QStringLiteral("none"));
}

} // namespace
