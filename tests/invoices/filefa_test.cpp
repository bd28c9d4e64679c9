/*
 * Checks the fixed-width invoice file that fileFA builds from one header and its lines, and the
 * partner settings that supply part of that header. Two small builders make the input, and the
 * tests compare the returned bytes or expect no result together with a message in errore. The last
 * test instead saves and reads partners through the fixture's session.
 */
#include "invoices/filefa.h"
#include "invoices_fixture.h"

using namespace invoices;

namespace {

// ByteExact spells these values out in its expected bytes, so change both together: numero 12345
// becomes 0012345 and data becomes 230315.
TestataFA testata()
{
    TestataFA t;
    t.numero = 12345;
    t.data = QDate(2023, 3, 15);
    t.codiceCedi = 1234;
    t.partitaIva = QStringLiteral("01234567890");
    t.scritto = QDate(2024, 3, 5);
    // Sender code first, then VAT number; both are strings, so swapping them would still compile.
    t.partner = {QStringLiteral("ABCDEFGHIJKLMNOPQR"), QStringLiteral("99988877766")};
    return t;
}

RigaFA riga(int bns, const char *codice, const char *ean, const char *descrizione, double q, double costo,
            int iva, double prezzo)
{
    RigaFA r;
    r.numero = 12345;
    r.bns = bns;
    r.codiceFornitore = QString::fromLatin1(codice);
    r.ean = QString::fromLatin1(ean);
    r.descrizione = QString::fromLatin1(descrizione);
    r.quantita = q;
    r.costo = costo;
    r.iva = iva;
    r.prezzo = prezzo;
    return r;
}

} // namespace

// The whole file byte for byte: blanks (not NULs) in record A, records B by line number,
// the quantity itself x 100 (2.5 -> 250), halves away from zero.
TEST(FileFA, ByteExact)
{
    QString errore;
    const auto bytes =
        fileFA(testata(),
               {riga(2, "000123", "8001234567890", "DESCRIZIONE DI TRENTA CARATTER", 2.5, 1.234, 10, 0.125),
                riga(1, "AB-12", "0000000000000", "PASTA", 3, 12.345, 4, 19.4)},
               &errore);
    ASSERT_TRUE(bytes) << errore.toStdString();
    // The code "000123" loses its leading zeros while "AB-12" stays as it is, and the 30-character
    // description is cut to 25. Costs 12.345 and 1.234 become 1235 and 123; the price 0.125 is
    // exactly 12.5 hundredths and gives 13, where rounding halves to even would give 12.
    const QByteArray expected =
        "A001234523031500001234B9998887776601234567890          240305100ABCDEFGHIJKLMNOPQR"
        "                                    \r\n"
        "B0012345AB-12          000000000000000000000300000000100000000300000000012350400000000019401PASTA"
        "                     \r\n"
        "B0012345123            "
        "800123456789000000000250000000100000000250000000001231000000000000131DESCRIZIONE DI "
        "TRENTA CAR \r\n"
        "C0012345" +
        QByteArray(110, '0') + "\r\n";
    EXPECT_EQ(*bytes, expected);
    for (const QByteArray &record : bytes->split('\n')) {
        // The last record also ends in a newline, so split leaves an empty piece after it.
        if (!record.isEmpty()) {
            EXPECT_EQ(record.size(), 119) << record.constData(); // 118 and the CR
        }
    }
    EXPECT_FALSE(bytes->contains('\0'));

    // The other partner changes only its two fields.
    TestataFA due = testata();
    due.partner = {QStringLiteral("ZZZZZZZZZZZZZZZZZZ"), QStringLiteral("11111111111")};
    const auto other = fileFA(due, {riga(1, "1", "1", "X", 1, 1, 4, 1)}, &errore);
    const auto first = fileFA(testata(), {riga(1, "1", "1", "X", 1, 1, 4, 1)}, &errore);
    QList<int> differ;
    // Positions are collected from 1, as columns of record A: 24 to 34 hold the partner's VAT
    // number, and the sender code starts at 65.
    for (int i = 0; i < first->size(); ++i)
        if (first->at(i) != other->at(i))
            differ << i + 1;
    for (int pos : differ)
        EXPECT_TRUE((pos >= 24 && pos <= 34) || (pos >= 65 && pos <= 118)) << pos;
}

TEST(FileFA, CreditOrOversizedLineRefusesTheFile)
{
    QString errore;
    EXPECT_FALSE(fileFA(testata(),
                        {riga(1, "1", "1", "X", 1, 1, 4, 1), riga(3, "1", "8000000000017", "X", -2, 1, 4, 1)},
                        &errore));
    EXPECT_TRUE(errore.contains(QStringLiteral("riga 3"))) << errore.toStdString();
    EXPECT_TRUE(errore.contains(QStringLiteral("8000000000017")));
    EXPECT_FALSE(fileFA(testata(), {riga(1, "1", "1", "X", 1, 1e10, 4, 1)}, &errore));
    // VAT takes two digits in record B, so 100 does not fit.
    EXPECT_FALSE(fileFA(testata(), {riga(1, "1", "1", "X", 1, 1, 100, 1)}, &errore));
    TestataFA grande = testata();
    // The invoice number has seven digits; this is the first value with eight.
    grande.numero = 10000000;
    EXPECT_FALSE(fileFA(grande, {riga(1, "1", "1", "X", 1, 1, 4, 1)}, &errore));
}

TEST_F(InvoicesTest, PartnersAreSettingsEmptyUntilSet)
{
    EXPECT_FALSE(partner(t.session(), 1).impostato());
    EXPECT_FALSE(partner(t.session(), 2).impostato());
    salvaPartner(t.session(), 2, {QStringLiteral("NUOVOCODICE0000001"), QStringLiteral("12345678901")});
    EXPECT_EQ(partner(t.session(), 2).partitaIva, QStringLiteral("12345678901"));
    EXPECT_TRUE(partner(t.session(), 2).impostato());
    // Saving partner 2 must leave partner 1 unset.
    EXPECT_FALSE(partner(t.session(), 1).impostato());
}
