/*
 * Checks how supplier invoice files turn into prices, invoice lists and rows of variatil. The
 * plain tests call the arithmetic and the line readers on built values. The tests on InvoicesTest
 * write a file into the supplier's folder, run scansiona or importa on the fixture's database and
 * read fatsorv or variatil back. Expected changes, notes and article codes there follow from the
 * small catalogue the fixture sets up, so the two must be changed together.
 */
#include "invoices/prezzi.h"
#include "invoices_fixture.h"

using namespace invoices;

namespace {
// The session's today: it places the files' two-digit years.
const QDate oggi(2024, 3, 5);
} // namespace

// The two price functions use their percentage differently. For a cost of 1.00 with VAT 22,
// prezzoPubblico divides 1.22 by 0.70 and gives 1.74, while ricalcolo with 30 multiplies 1.22 by
// 1.30 and gives 1.59.
TEST(Prezzi, SalePriceChangeAndRecompute)
{
    struct Case
    {
        double costo;
        int iva;
        double prezzo;
    };
    // 12.345 with VAT 10 is 13.5795, and divided by 0.70 it is 19.399, rounded to 19.40. The cost
    // has to keep its four decimals: 1.2345 gives 2.15, but cut to 1.23 first it would give 2.14.
    for (const Case &c :
         {Case{12.345, 10, 19.40}, Case{1.2345, 22, 2.15}, Case{1.40, 10, 2.20}, Case{1, 22, 1.74}})
        EXPECT_DOUBLE_EQ(prezzoPubblico(Currency::fromDouble(c.costo), c.iva).toDouble(), c.prezzo)
            << c.costo;

    // The change is measured on the old cost, the second argument: 0.845 / 11.5 is 7.35 percent.
    // With the arguments swapped in the division it would be 6.84.
    EXPECT_DOUBLE_EQ(variazione(Currency::fromDouble(12.345), Currency::fromDouble(11.5)), 7.35);
    EXPECT_DOUBLE_EQ(variazione(Currency::fromDouble(1.10), Currency::fromDouble(1.00)), 10);
    EXPECT_DOUBLE_EQ(variazione(Currency::fromDouble(1.2345), Currency::fromDouble(1.2345)), 0);
    // Without an old cost there is nothing to divide by, and the change is given as 100.
    EXPECT_DOUBLE_EQ(variazione(Currency::fromDouble(3), Currency()), 100);

    struct Ric
    {
        double costo;
        int iva;
        double markup, prezzo;
    };
    // VAT 50 counts as no VAT here: 2.00 x 1.30 is 2.60, not 3.90. In the last case the result
    // falls exactly on 1.125, and the half goes to the even cent, 1.12.
    for (const Ric &r :
         {Ric{2.00, 0, 30, 2.60}, Ric{1.00, 22, 30, 1.59}, Ric{2.00, 50, 30, 2.60}, Ric{1.00, 0, 12.5, 1.12}})
        EXPECT_DOUBLE_EQ(ricalcolo(Currency::fromDouble(r.costo), r.iva, r.markup).toDouble(), r.prezzo)
            << r.iva;
}

TEST(Prezzi, ItalianAwareNumberReader)
{
    // "12,5" was read as 12 by a point-only reader.
    const std::pair<const char *, double> cases[] = {{"12,5", 12.5}, {"12.5", 12.5}, {"12,5     ", 12.5},
                                                     {" 1 2", 12},   {"12a", 12},    {"abc", 0},
                                                     {"", 0},        {"-5", -5},     {"5,5,1", 5.5}};
    // Comma and point both start the decimals, blanks are passed over even between digits, and
    // reading ends at the first character that does not fit, so "5,5,1" gives 5.5. Text without a
    // number gives 0, which a caller cannot tell from a written 0 by the value alone.
    for (const auto &[text, value] : cases)
        EXPECT_DOUBLE_EQ(leggiNumero(QString::fromLatin1(text)), value) << text;
}

TEST(Prezzi, TotalsAndMargins)
{
    // On offer, the price 1.50 is used in place of 2.00. It includes VAT, so the net sale is 4 x
    // 1.50 / 1.22 = 4.92; the cost is 4.00 and the tax on it 0.88.
    RigaTotali offerta{
        true, 4, Currency::fromDouble(1.00), 22, Currency::fromDouble(2.00), Currency::fromDouble(1.50)};
    // The line with VAT 50 adds 6.00 to the cost and 2 to the quantity, but nothing to the tax or
    // to the net sale, although it has a sale price.
    RigaTotali senzaIva{true, 2, Currency::fromDouble(3.00), 50, Currency::fromDouble(9.00), Currency()};
    RigaTotali senzaQuantita{false,     0, Currency::fromDouble(3.00), 22, Currency::fromDouble(9.00),
                             Currency()};
    const Totali t = totali({offerta, senzaIva, senzaQuantita});
    EXPECT_EQ(t.costo.format(QStringLiteral("0.00")), QStringLiteral("10,00"));
    EXPECT_EQ(t.imposta.format(QStringLiteral("0.00")), QStringLiteral("0,88"));
    EXPECT_EQ(t.totale().format(QStringLiteral("0.00")), QStringLiteral("10,88"));
    EXPECT_EQ(t.venditaNetta.format(QStringLiteral("0.00")), QStringLiteral("4,92"));
    EXPECT_DOUBLE_EQ(t.quantita, 6);
    // There is one margin per line in the order given, also where it is 0, so an index here is the
    // index of the line. For the first, 1.50 / 1.22 is rounded to 1.23 and 0.23 / 1.23 gives
    // 18.70; without that rounding it would be 18.67.
    EXPECT_EQ(t.margini, (std::vector<double>{18.70, 0, 0}));
    // The total margin is (4.92 - 10.00) / 4.92. It is this low because the cost of the VAT 50
    // line is counted while its sale is not.
    EXPECT_DOUBLE_EQ(t.margine, -103.25);
}

TEST(FattureParser, BothLayouts)
{
    // The numbers have no separator in the file: the last two digits of the quantity and the last
    // four of the cost are decimals, so 000001200 is 12 and 00000123450 is 12.345.
    const LetturaRiga d = leggiRigaDrave(InvoicesTest::drave(
        QStringLiteral("15032023"), QStringLiteral("8001234567890"), QStringLiteral("000001200"),
        QStringLiteral("00000123450"), QStringLiteral("10")));
    ASSERT_TRUE(d.riga);
    EXPECT_DOUBLE_EQ(d.riga->quantita, 12);
    EXPECT_EQ(d.riga->costo, Currency::fromDouble(12.345));
    EXPECT_EQ(d.riga->iva, 10);
    // The supplier's code keeps its full width of nine columns; comparing it with a bare "A1"
    // would fail.
    EXPECT_EQ(d.riga->codiceFornitore, vb::fixed(QStringLiteral("A1"), 9));
    EXPECT_FALSE(leggiRigaDrave(QStringLiteral("          rest")).riga);
    // One wrong character in the quantity has to give an error, not a number made from the digits
    // around it.
    EXPECT_FALSE(leggiRigaDrave(InvoicesTest::drave(QStringLiteral("15032023"), QStringLiteral("1"),
                                                    QStringLiteral("0000x1200"),
                                                    QStringLiteral("00000123450"), QStringLiteral("10")))
                     .errore.isEmpty());
    // The date starts at the second column, after the leading blank, as day, month and four-digit
    // year.
    EXPECT_EQ(*dataDrave(QStringLiteral(" 15032023"), oggi), QDate(2023, 3, 15));
    EXPECT_FALSE(dataDrave(QStringLiteral("         x"), oggi));
    // The lines of this layout hold no invoice number, so it is taken from the file name, and a
    // name starting with letters gives none.
    EXPECT_EQ(numeroDaNomeFile(QStringLiteral("0012345.txt")), 12345);
    EXPECT_FALSE(numeroDaNomeFile(QStringLiteral("ABC1234.txt")));

    struct Ean
    {
        const char *codice, *ean, *atteso;
    };
    // A barcode field that only repeats the supplier's code is no barcode and becomes thirteen
    // zeros. Otherwise the blanks around it go and it is filled with zeros on the left to thirteen
    // digits, the form in which the import looks it up.
    for (const Ean &e : {Ean{"C1", "C1", "0000000000000"}, Ean{"C1", " 8001234567890 ", "8001234567890"},
                         Ean{"C1", "12345", "0000000012345"}})
        EXPECT_EQ(
            leggiRigaVermot(InvoicesTest::vermot(QStringLiteral("12345"), QStringLiteral("230315"),
                                                 QString::fromLatin1(e.codice), QString::fromLatin1(e.ean)),
                            oggi)
                .riga->ean,
            QString::fromLatin1(e.atteso))
            << e.ean;
    // This layout has two implied decimals in the quantity as well: 000350 is 3.5. The pack size
    // of 6 is the fixed one that vermot() writes.
    const LetturaRiga v = leggiRigaVermot(InvoicesTest::vermot(QStringLiteral("12345"),
                                                               QStringLiteral("230315"), QStringLiteral("C1"),
                                                               QStringLiteral("1"), QStringLiteral("000350")),
                                          oggi);
    EXPECT_DOUBLE_EQ(v.riga->quantita, 3.5);
    EXPECT_EQ(v.riga->numero, 12345);
    EXPECT_EQ(v.riga->imballo, 6);
    // This line ends after the barcode. Fields that are not there at all are refused, unlike a VAT
    // or pack field that is there but blank.
    EXPECT_FALSE(leggiRigaVermot(QStringLiteral("FT0001;12345;XX230315;C1;E"), oggi).errore.isEmpty());
    // A blank VAT or pack reads 0; a blank quantity or cost is still refused.
    const LetturaRiga senzaIva = leggiRigaDrave(
        InvoicesTest::drave(QStringLiteral("15032023"), QStringLiteral("1"), QStringLiteral("000001200"),
                            QStringLiteral("00000123450"), QString()));
    ASSERT_TRUE(senzaIva.riga) << senzaIva.errore.toStdString();
    EXPECT_EQ(senzaIva.riga->iva, 0);
    QString vuoti = InvoicesTest::vermot(QStringLiteral("12345"), QStringLiteral("230315"),
                                         QStringLiteral("C1"), QStringLiteral("1"), QStringLiteral("000350"),
                                         QStringLiteral("00012345"), QString());
    // vermot() has no parameter for the pack, so its blank is put in afterwards. The text ";6;"
    // occurs once in this line, so no other field changes.
    vuoti.replace(QStringLiteral(";6;"), QStringLiteral("; ;"));
    const LetturaRiga v0 = leggiRigaVermot(vuoti, oggi);
    ASSERT_TRUE(v0.riga) << v0.errore.toStdString();
    EXPECT_EQ(v0.riga->iva, 0);
    EXPECT_EQ(v0.riga->imballo, 0);
    EXPECT_FALSE(leggiRigaVermot(InvoicesTest::vermot(QStringLiteral("12345"), QStringLiteral("230315"),
                                                      QStringLiteral("C1"), QStringLiteral("1"), QString()),
                                 oggi)
                     .errore.isEmpty());
    // 230231 has the right shape but would be 31 February. The reader has to check the calendar,
    // and it names the field at fault through the pointer.
    QString why;
    EXPECT_FALSE(testataVermot(InvoicesTest::vermot(QStringLiteral("12345"), QStringLiteral("230231"),
                                                    QStringLiteral("C"), QStringLiteral("E")),
                               oggi, &why));
    EXPECT_EQ(why, QStringLiteral("data"));
    // The number is filled with zeros to seven digits in the output name, so 7 becomes FA0000007,
    // and each supplier has its own folder.
    EXPECT_EQ(fileUscita(Fornitore::Dravonelli, 12345), QStringLiteral("C:\\rode\\extra\\FA0012345.TXT"));
    EXPECT_EQ(fileUscita(Fornitore::Vermot, 7), QStringLiteral("C:\\vermot\\fatture\\FA0000007.TXT"));
}

TEST_F(InvoicesTest, ScansListEachInvoiceOnceAndStartAfresh)
{
    // Two articles of the same invoice: one file of this supplier is one invoice, so both lines
    // together must give a single entry.
    const QStringList lines = {
        drave(QStringLiteral("15032023"), QStringLiteral("8001234567890"), QStringLiteral("000001200"),
              QStringLiteral("00000123450"), QStringLiteral("10")),
        drave(QStringLiteral("15032023"), QStringLiteral("8000000000017"), QStringLiteral("000000100"),
              QStringLiteral("00000012345"), QStringLiteral("22"))};
    const QString path = scrivi(Fornitore::Dravonelli, QStringLiteral("0012345.txt"), lines);
    for (int run = 0; run < 2; ++run) { // choosing the same file again lists it again
        const EsitoScansione e =
            scansiona(db(), Fornitore::Dravonelli, path, QStringLiteral("0012345.txt"), oggi);
        EXPECT_TRUE(e.errore.isEmpty());
        ASSERT_EQ(e.fatture.size(), 1u);
        // The year stored is that of the invoice date, 2023, not the 2024 of oggi.
        const auto row = db().first(QStringLiteral("SELECT anno, numero, dataor, tipo FROM fatsorv"));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->value(0).toInt(), 2023);
        EXPECT_EQ(row->value(1).toInt(), 12345);
        EXPECT_EQ(row->value(2).toString(), QStringLiteral("2023-03-15 00:00:00"));
        EXPECT_EQ(row->value(3).toString(), QStringLiteral("F"));
    }
    const QString letters = scrivi(Fornitore::Dravonelli, QStringLiteral("ABCDEFG.txt"), lines);
    EXPECT_EQ(scansiona(db(), Fornitore::Dravonelli, letters, QStringLiteral("ABCDEFG.txt"), oggi).errore,
              QStringLiteral("Attenzione .... File non corretto"));
    // The runs above left a row in fatsorv. A count of 0 shows that a scan empties the table even
    // when it then refuses the file name.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM fatsorv")).toInt(), 0);
    // The second line has blank date columns but is not blank as a whole, because of the x behind
    // them. It is therefore an error and not a line to skip.
    const QString blankDate = scrivi(Fornitore::Dravonelli, QStringLiteral("0000001.txt"),
                                     {lines[0], QStringLiteral("          x")});
    const EsitoScansione e =
        scansiona(db(), Fornitore::Dravonelli, blankDate, QStringLiteral("0000001.txt"), oggi);
    EXPECT_EQ(e.errore, QStringLiteral("Attenzione !!! Data fattura non corretta ..."));
    EXPECT_EQ(e.fatture.size(), 1u); // the rows before stay

    // Invoice 1 comes up again after invoice 2, so comparing each line with the one before it
    // would not be enough to list it once.
    const QString v = scrivi(
        Fornitore::Vermot, QStringLiteral("v.txt"),
        {vermot(QStringLiteral("00001"), QStringLiteral("230315"), QStringLiteral("C"), QStringLiteral("E")),
         vermot(QStringLiteral("00002"), QStringLiteral("230316"), QStringLiteral("C"), QStringLiteral("E")),
         vermot(QStringLiteral("00001"), QStringLiteral("230315"), QStringLiteral("C"),
                QStringLiteral("E"))});
    EXPECT_EQ(scansiona(db(), Fornitore::Vermot, v, QStringLiteral("v.txt"), oggi).fatture.size(), 2u);
    const QString bad = scrivi(Fornitore::Vermot, QStringLiteral("b.txt"),
                               {vermot(QStringLiteral("00001"), QStringLiteral("230231"), QStringLiteral("C"),
                                       QStringLiteral("E"))});
    EXPECT_EQ(scansiona(db(), Fornitore::Vermot, bad, QStringLiteral("b.txt"), oggi).errore,
              QStringLiteral("Attenzione !!! Data fattura non corretta ..."));
}

TEST_F(InvoicesTest, FirstSupplierImportLooksEachLineUpAfresh)
{
    const QString path =
        scrivi(Fornitore::Dravonelli, QStringLiteral("0012345.txt"),
               {drave(QStringLiteral("15032023"), QStringLiteral("8001234567890"),
                      QStringLiteral("000001200"), QStringLiteral("00000123450"), QStringLiteral("10")),
                QStringLiteral("          "),
                drave(QStringLiteral("15032023"), QStringLiteral("9999999999999"),
                      QStringLiteral("000000100"), QStringLiteral("00000012345"), QStringLiteral("22")),
                drave(QStringLiteral("15032023"), QStringLiteral("8000000000017"),
                      QStringLiteral("000000250"), QStringLiteral("00000012345"), QStringLiteral("22")),
                drave(QStringLiteral("15032023"), QStringLiteral("8000000000024"),
                      QStringLiteral("000000100"), QStringLiteral("00000000000"), QStringLiteral("04"))});
    FatturaInMano f;
    f.numero = 12345;
    const EsitoImport e = importa(db(), path, f, oggi);
    ASSERT_TRUE(e.ok) << e.errore.toStdString();
    EXPECT_EQ(e.righe, 4);
    const auto r = righe(
        QStringLiteral("codart, przart, prezpub, colli, \"quantità\", perc, rica, offerta, prezoff, desgru, "
                       "dessot, przvec, bns, numero, umart, fl3art, desfor, ricart"));
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[0][0].toInt(), 100);
    EXPECT_NEAR(r[0][1].toDouble(), 12.345, 1e-6);
    EXPECT_NEAR(r[0][2].toDouble(), 19.40, 1e-6);
    EXPECT_EQ(r[0][3].toInt(), 12);
    // The catalogue's cost for article 100 is 11.5, and the change from it to 12.345 is 7.35
    // percent.
    EXPECT_NEAR(r[0][5].toDouble(), 7.35, 1e-6);
    EXPECT_EQ(r[0][6].toInt(), 30);
    EXPECT_EQ(r[0][9].toString(), QStringLiteral("PASTA E RISO"));
    EXPECT_EQ(r[0][16].toString(), vb::fixed(QStringLiteral("tarvek"), 35));
    // Not in the catalogue, right after a found line: no article of the line before.
    EXPECT_EQ(r[1][0].toInt(), 0);
    EXPECT_EQ(r[1][7].toString(), QStringLiteral("NUOVO***"));
    EXPECT_EQ(r[1][9].toString(), QStringLiteral("."));
    // An article that is not in the catalogue has no old cost, so the change is 100, as in
    // variazione.
    EXPECT_NEAR(r[1][5].toDouble(), 100, 1e-6);
    EXPECT_EQ(r[1][17].toInt(), 0);
    // On offer, the quantity with its decimals.
    EXPECT_EQ(r[2][7].toString(), QStringLiteral("IN OFFERTA"));
    EXPECT_NEAR(r[2][8].toDouble(), 2.5, 1e-6);
    EXPECT_NEAR(r[2][4].toDouble(), 2.5, 1e-6);
    // colli holds whole numbers, so 2.5 becomes 2 there while the quantity column next to it keeps
    // the fraction.
    EXPECT_EQ(r[2][3].toInt(), 2);
    EXPECT_NEAR(r[2][2].toDouble(), 2.15, 1e-6);
    // The invoice cost equals the catalogue's 1.2345, so there is no change.
    EXPECT_NEAR(r[2][5].toDouble(), 0, 1e-6);
    // This article exists but its desgru is empty, and that is stored as "." just as for an
    // unknown article.
    EXPECT_EQ(r[2][9].toString(), QStringLiteral("."));
    // A cost of 0 stays 0 and the line is marked; the barcode's article is gone.
    EXPECT_EQ(r[3][0].toInt(), 999);
    EXPECT_DOUBLE_EQ(r[3][1].toDouble(), 0);
    EXPECT_EQ(r[3][7].toString(), QStringLiteral("COSTO 0"));
    EXPECT_EQ(e.costiZero, QList<int>{5});
    EXPECT_EQ(r[3][12].toInt(), 4);
    EXPECT_EQ(r[3][13].toInt(), 12345);
    // The note and the second barcode are empty text where there is nothing to say.
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT COUNT(*) FROM variatil WHERE offerta IS NULL OR ea2art IS NULL"))
            .toInt(),
        0);
    // The one row without a note is the first; the other three say NUOVO***, IN OFFERTA and COSTO
    // 0.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM variatil WHERE offerta = '' AND ea2art = ''"))
                  .toInt(),
              1);
}

TEST_F(InvoicesTest, SecondSupplierImportTakesOnlyTheChosenInvoiceInOneTransaction)
{
    const QString path =
        scrivi(Fornitore::Vermot, QStringLiteral("v.txt"),
               {vermot(QStringLiteral("00001"), QStringLiteral("230315"), QStringLiteral("C1"),
                       QStringLiteral("12345")),
                vermot(QStringLiteral("00002"), QStringLiteral("230316"), QStringLiteral("C2"),
                       QStringLiteral("C2")),
                QString(),
                vermot(QStringLiteral("00001"), QStringLiteral("230315"), QStringLiteral("C3"),
                       QStringLiteral("1"), QStringLiteral("000100"), QStringLiteral("00000000"))});
    FatturaInMano f;
    f.fornitore = Fornitore::Vermot;
    f.descrizioneFornitore = QStringLiteral("VERMOT");
    f.numero = 1;
    const EsitoImport e = importa(db(), path, f, oggi);
    ASSERT_TRUE(e.ok);
    const auto r = righe(QStringLiteral("codart, ea1art, przart, imbart, codafo, bns, ea2art, offerta"));
    ASSERT_EQ(r.size(), 2); // invoice 2's line is not part of invoice 1
    // The file holds 12345; only after it is filled to thirteen digits does it match the barcode
    // of article 300.
    EXPECT_EQ(r[0][0].toInt(), 300);
    EXPECT_EQ(r[0][1].toString(), QStringLiteral("0000000012345"));
    EXPECT_EQ(r[0][3].toInt(), 6);
    // For this supplier the second barcode stays NULL while the note is empty text. Both read as
    // an empty string, so isNull is what tells them apart.
    EXPECT_TRUE(r[0][6].isNull());
    EXPECT_FALSE(r[0][7].isNull());
    EXPECT_EQ(r[0][7].toString(), QString());
    EXPECT_EQ(r[1][4].toString(), QStringLiteral("C3"));
    EXPECT_DOUBLE_EQ(r[1][2].toDouble(), 0); // not 0.1
    // The cost is 0 here too, yet the note stays NUOVO***; the zero cost is reported through
    // costiZero instead.
    EXPECT_EQ(r[1][7].toString(), QStringLiteral("NUOVO***"));
    // The line number counts the other invoice's line and the blank line as well.
    EXPECT_EQ(e.costiZero, QList<int>{4});

    // A line that cannot be read refuses the import and leaves variatil as it was.
    const QString bad = scrivi(
        Fornitore::Vermot, QStringLiteral("b.txt"),
        {vermot(QStringLiteral("00001"), QStringLiteral("230315"), QStringLiteral("C1"), QStringLiteral("1")),
         vermot(QStringLiteral("00001"), QStringLiteral("230315"), QStringLiteral("C1"), QStringLiteral("1"),
                QStringLiteral("00x250"))});
    // The first line of this file is good. The two rows found afterwards are those of the earlier
    // import, so a refusal neither adds the good line nor removes the old rows.
    const EsitoImport refused = importa(db(), bad, f, oggi);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.errore.contains(QStringLiteral("riga 2"))) << refused.errore.toStdString();
    EXPECT_EQ(righe(QStringLiteral("codafo")).size(), 2);

    // A line whose invoice date or number cannot be read is not left out unseen: the file is refused.
    for (const auto &[numero, data] : {std::pair{QStringLiteral("00001"), QStringLiteral("231399")},
                                       std::pair{QStringLiteral("0x001"), QStringLiteral("230315")}}) {
        // The bad line cannot be matched to invoice 1 with certainty: one has month 13, the other
        // a number with a letter in it. Skipping it as belonging to another invoice could lose an
        // article unnoticed.
        const QString illeggibile = scrivi(Fornitore::Vermot, QStringLiteral("d.txt"),
                                           {vermot(QStringLiteral("00001"), QStringLiteral("230315"),
                                                   QStringLiteral("C1"), QStringLiteral("1")),
                                            vermot(numero, data, QStringLiteral("C4"), QStringLiteral("1"))});
        const EsitoImport e2 = importa(db(), illeggibile, f, oggi);
        EXPECT_FALSE(e2.ok) << numero.toStdString();
        EXPECT_TRUE(e2.errore.contains(QStringLiteral("riga 2"))) << e2.errore.toStdString();
        EXPECT_EQ(righe(QStringLiteral("codafo")).size(), 2);
    }

    f.numero = 0;
    EXPECT_EQ(importa(db(), path, f, oggi).errore,
              QStringLiteral("ATTENZIONE !!!. Selezionare il Numero Fattura Fornitore..."));
    // The number is valid again, so the refusal below can only come from the path, which is a
    // folder.
    f.numero = 1;
    EXPECT_FALSE(importa(db(), t.local(QStringLiteral("C:\\vermot\\fatture\\")), f, oggi).ok); // an empty box
}
