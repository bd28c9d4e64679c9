#include "promotions/offerte.h"

#include <gtest/gtest.h>

using namespace promozioni;

namespace {

// A record written field by field at the widths of the layout (positions 1-4, 6-10, 12-19 ...).
QString record(const QString &ean = QStringLiteral("8001234567890"),
               const QString &pubblico = QStringLiteral("000001650"))
{
    const QStringList campi = {
        "2023", "00045", "15/03/23", "000012345", ean,
        QStringLiteral("PASTA DI SEMOLA 500G").leftJustified(30), "0012", "CT", "10", "000000", "0000000",
        "000001000", "  20/03/23", "  02/04/23", "L", pubblico, "     ",
        QStringLiteral("VOLANTINO DI PRIMAVERA").leftJustified(50),
        QStringLiteral("NORMALE").leftJustified(15),
        // Characters 18 to 20 of the long description are the department (positions 236-238).
        QStringLiteral("PASTA DI SEMOLA  007 GRANO DURO").leftJustified(100), "  15/03/23", "  31/03/23",
        QStringLiteral("ALIMENTARI").leftJustified(25), "0012", "S"};
    return campi.join(u';') + u';';
}

} // namespace

TEST(OfferteFile, ReadsEveryFieldAtItsPosition)
{
    const QString line = record();
    ASSERT_EQ(line.mid(113, 8), QStringLiteral("20/03/23")); // the layout's position 114
    const auto r = leggiOfferta(line);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->anno, 2023);
    EXPECT_EQ(r->numero, 45);
    EXPECT_EQ(r->dataPromozione, QStringLiteral("15/03/23"));
    EXPECT_EQ(r->codice, QStringLiteral("000012345"));
    EXPECT_EQ(r->eanTesto(), QStringLiteral("8001234567890"));
    EXPECT_EQ(r->descrizione.trimmed(), QStringLiteral("PASTA DI SEMOLA 500G"));
    EXPECT_EQ(r->imballo, 12);
    EXPECT_EQ(r->unita, QStringLiteral("CT"));
    EXPECT_EQ(r->iva, QStringLiteral("10"));
    EXPECT_EQ(r->costo, 1000);
    EXPECT_EQ(r->inizio, QStringLiteral("20/03/23"));
    EXPECT_EQ(r->fine, QStringLiteral("02/04/23"));
    EXPECT_EQ(r->tipo, QStringLiteral("L"));
    EXPECT_EQ(r->pubblico, 1650);
    EXPECT_EQ(r->nome.trimmed(), QStringLiteral("VOLANTINO DI PRIMAVERA"));
    EXPECT_EQ(r->stato.trimmed(), QStringLiteral("NORMALE"));
    EXPECT_EQ(r->reparto(), 7);
    EXPECT_EQ(r->inizioSellIn.trimmed(), QStringLiteral("15/03/23"));
    EXPECT_EQ(r->desgru.trimmed(), QStringLiteral("ALIMENTARI"));
    EXPECT_EQ(r->gruppo, QStringLiteral("0012"));
    EXPECT_EQ(r->mostra, QStringLiteral("S"));

    // Leading blanks of the barcode are zeros.
    EXPECT_EQ(leggiOfferta(record(QStringLiteral("     12345678")))->eanTesto(),
              QStringLiteral("0000012345678"));
    // The writer puts every field back where the reader takes it.
    EXPECT_EQ(scriviOfferta(*r), line);

    // A department read the Val way but beyond an int is held to the largest one.
    const auto h = leggiOfferta(QString(line).replace(235, 3, QStringLiteral("9E9")));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->reparto(), 2147483647);
}

TEST(OfferteFile, MalformedRecordsAreRefusedWithTheirReason)
{
    const QString buona = record();
    struct Caso
    {
        QString line;
        const char *motivo;
    };
    const Caso casi[] = {
        {QString(), "meno di 25 campi"},
        {buona.left(buona.lastIndexOf(u';', -2)), "meno di 25 campi"},
        {QStringLiteral("23;") + buona.mid(5), "anno o numero della promozione di lunghezza errata"},
        {record(QStringLiteral("80012345ABC90")), "EAN non numerico"},
        {record(QStringLiteral("8001234567890"), QStringLiteral("00000A650")),
         "prezzo al pubblico non numerico"},
        {QString(buona).replace(20, 9, QStringLiteral("ABC000001")), "codice articolo non numerico"},
        {QString(buona).replace(101, 9, QStringLiteral("000001,00")), "costo non numerico"},
        // A ";" inside the description would shift every later field.
        {QString(buona).replace(59, 1, QStringLiteral(";")), "più di 25 campi"},
        {QString(buona).replace(59, 1, QStringLiteral(";")).remove(150, 1), "campo 6 di lunghezza errata"},
        {QString(buona).insert(112, u'\t'), "campo 13 di lunghezza errata"},
        {QString(buona).replace(75, 4, QStringLiteral("12 A")), "pezzi per confezione non numerici"},
    };
    for (const Caso &c : casi) {
        QString why;
        EXPECT_FALSE(leggiOfferta(c.line, &why)) << c.line.toStdString();
        EXPECT_EQ(why, QString::fromUtf8(c.motivo)) << c.line.toStdString();
    }
}

TEST(OfferteFile, ParticipationNeedsTheFlagBelowPromotion30)
{
    const Adesioni a({QStringLiteral("202300005012345N"), QStringLiteral("202300035012345N"),
                      QStringLiteral("202300003012345S"), QStringLiteral("202300007012345"),
                      QStringLiteral("202300008ABCDEFS"), QStringLiteral("202300009099999S")});
    EXPECT_FALSE(a.ammette(12345, 2023, 5)); // flag N below 30
    EXPECT_TRUE(a.ammette(12345, 2023, 35)); // from 30 on the record is enough
    EXPECT_TRUE(a.ammette(12345, 2023, 3));  // flag S
    EXPECT_FALSE(a.ammette(12345, 2024, 3)); // another year
    EXPECT_FALSE(a.ammette(12345, 2023, 7)); // a short line has a blank flag
    EXPECT_FALSE(a.ammette(12345, 2023, 8)); // a shop code that is no number
    EXPECT_FALSE(a.ammette(12345, 2023, 9)); // another shop
    EXPECT_TRUE(a.ammette(99999, 2023, 9));
}
