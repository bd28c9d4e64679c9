#include "readings/readings.h"
#include "readings/tracciato.h"
#include "support/terminals_support.h"
#include "terminals/engine/importprofile.h"

#include <gtest/gtest.h>

using namespace terminals;
using namespace readings;

namespace {

const Tracciato &row(const char *name)
{
    const Tracciato *t = tracciato(QString::fromLatin1(name));
    EXPECT_NE(t, nullptr) << name;
    return *t;
}

} // namespace

TEST(CodeRules, CutAtBlankMovesTheDigitsRight)
{
    const struct
    {
        const char *text, *barcode;
    } cases[] = {
        {"12345        ", "0000000012345"}, {"20123456     ", "0000020123456"},
        {"8001234567890", "8001234567890"}, // no blank
        {"             ", "             "}, // first character a blank: as it stands
        {" 1234        ", " 1234        "}, {"123456789012 ", "0123456789012"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cutAtBlank(QString::fromLatin1(c.text)), QString::fromLatin1(c.barcode)) << c.text;
}

TEST(CodeRules, ShortArticleCodes)
{
    const struct
    {
        const char *barcode;
        qint32 code;
    } cases[] = {
        {"0000000012345", 12345},     // fewer than 8 significant characters
        {"0000020123456", 12345},     // in-store EAN-8: digits 2-7
        {"0001234567890", 123456789}, // ten significant characters: the first nine
        {"0000012345678", 0},         // eight not beginning with 2
        {"0000123456789", 0},         // nine
        {"8001234567890", 0},         // thirteen
        {"             ", 0},         {"0000000000000", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shortArticleCode(QString::fromLatin1(c.barcode)), c.code) << c.barcode;
}

TEST(CodeRules, ZeroPaddedTakesOnlyNumbers)
{
    EXPECT_EQ(zeroPadded(QStringLiteral("12345678     ")), QStringLiteral("0000012345678"));
    EXPECT_EQ(zeroPadded(QStringLiteral("  12345      ")), QStringLiteral("0000000012345"));
    EXPECT_EQ(zeroPadded(QStringLiteral("0008001234567")), QStringLiteral("0008001234567"));
    EXPECT_EQ(zeroPadded(QStringLiteral("00012345678901234")), QStringLiteral("12345678901234"));
    for (const char *bad : {"             ", "80012A4567890", "12 45", "\"8001234567890\"", "-5", "1.5", ""})
        EXPECT_FALSE(zeroPadded(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(Readings, FixedLayoutsTakeTheirFields)
{
    const QString pdt = terminalstest::zadoRecord(QStringLiteral("8001234567890"), QStringLiteral("000012"));
    const struct
    {
        const char *layout;
        QString line;
        const char *barcode;
        qint32 articleCode;
        double quantity;
    } cases[] = {
        {"Tipo Zado", pdt, "8001234567890", 0, 12},
        // The same record read as "Tipo Rode": the last 11 digits of the barcode and 2 of the quantity.
        {"Tipo Rode", pdt, "0123456789000", 0, 1200},
        {"Tipo Zado", terminalstest::zadoRecord(QStringLiteral("12345"), QStringLiteral("3")),
         "0000000012345", 12345, 3},
        {"Tipo Zado", terminalstest::zadoRecord(QStringLiteral("20123456"), QStringLiteral("1")),
         "0000020123456", 12345, 1},
        // Whole quantity: no cut to four characters.
        {"Tipo Zado", terminalstest::zadoRecord(QStringLiteral("8001234567890"), QStringLiteral("012345")),
         "8001234567890", 0, 12345},
        // MOTOC: the article code lies at 21-29, inside the barcode field.
        {"MOTOC", terminalstest::zadoRecord(QStringLiteral("  12345"), QStringLiteral("000002")),
         "0000000012345", 2345, 2},
        {"MOTOC", pdt, "8001234567890", 123456789, 12},
        {"Top Sistemi", QStringLiteral("2  12345678     1234567000050"), "0000012345678", 0, 5},
        {"Top Sistemi", QStringLiteral("2                      00003"), "", 0, 3},
        // Dori Rovu's pieces: one that ends after its code, or a lead character and five digits,
        // has quantity 0 (a found article still gives a line).
        {"Dori Rovu", QStringLiteral("+X8001234567890"), "8001234567890", 0, 0},
        {"Dori Rovu", QStringLiteral("+X12345"), "0000000012345", 0, 0},
    };
    // A line that ends before its quantity has a blank one: a reading of 0, which the run passes
    // over; one that ends inside its zeros was cut, and is listed.
    std::vector<Record> cut;
    const std::vector<Reading> blank = readingsOf(
        row("Tipo Zado"), {{1, QStringLiteral("0001001230320   08001234567890"), {}}}, nullptr, &cut);
    ASSERT_EQ(blank.size(), 1u);
    EXPECT_EQ(blank[0].quantity, 0);
    EXPECT_TRUE(cut.empty());
    EXPECT_TRUE(readingsOf(row("Tipo Zado"), {{1, QStringLiteral("0001001230320   0800123456789000001"), {}}},
                           nullptr, &cut)
                    .empty());
    EXPECT_EQ(cut.size(), 1u);
    for (const auto &c : cases) {
        const std::vector<Reading> r = readingsOf(row(c.layout), {c.line});
        ASSERT_EQ(r.size(), 1u) << c.layout << " " << c.line.toStdString();
        EXPECT_EQ(r[0].barcode, QString::fromLatin1(c.barcode)) << c.layout << " " << c.line.toStdString();
        EXPECT_EQ(r[0].articleCode, c.articleCode) << c.layout << " " << c.line.toStdString();
        EXPECT_EQ(r[0].quantity, c.quantity) << c.layout << " " << c.line.toStdString();
        EXPECT_EQ(r[0].line, 1);
    }
}

// What the record check lists of a PDT3100 record and a DENSO line: a quantity one digit short or
// long moves the record's closing "000"; after DENSO's fields a code written whole, with its
// quantity, is a second reading wherever it stands, a code written shorter (an EAN-8) and its
// quantity where a second record begins (right after its fields, or past its 40th character).
TEST(Readings, AQuantityOneDigitShortAndASecondReadingAreListedAndTheRestRead)
{
    const QString head = QStringLiteral("0001001230320   08001234567890");
    const QString code = QStringLiteral("8001234567890");
    const struct
    {
        const char *name;
        const char *layout;
        QString line;
        readings::Damage damage; // None: read, with quantity 12
    } cases[] = {
        {"whole", "Tipo Zado", head + QStringLiteral("000012000"), readings::Damage::None},
        {"its closing 000 not written", "Tipo Zado", head + QStringLiteral("000012"), readings::Damage::None},
        {"filled with blanks after its quantity", "Tipo Zado",
         (head + QStringLiteral("000012")).leftJustified(40), readings::Damage::None},
        {"one zero short", "Tipo Zado", head + QStringLiteral("00012000"), readings::Damage::Cut},
        // Told in the words of the field the byte stands in.
        {"one digit more", "Tipo Zado", head + QStringLiteral("0000012000"), readings::Damage::Tail},
        {"its closing 000 written ABC", "Tipo Zado", head + QStringLiteral("000012ABC"),
         readings::Damage::Tail},
        {"a letter in its article code", "MOTOC", QString(17, u' ') + QStringLiteral("800A234567890000012"),
         readings::Damage::CodeByte},
        {"a point among its quantity's zeros", "MOTOC", QString(17, u' ') + code + QStringLiteral("0001.0"),
         readings::Damage::NotANumber},
        {"a blank in the last place of its quantity", "DENSO", code + QStringLiteral("   0001 "),
         readings::Damage::Unfilled},
        {"a letter in place of its first zero", "DENSO", code + QStringLiteral("   A0012"),
         readings::Damage::Unfilled},
        {"a blank among the digits of its quantity", "DENSO", code + QStringLiteral("   00 12"),
         readings::Damage::NotANumber},
        {"ten digits past its 40th character", "DENSO",
         (code + QStringLiteral("   00012")).leftJustified(40) + QStringLiteral("9999999999"),
         readings::Damage::None},
        {"an EAN-8 and its quantity past its 40th character", "DENSO",
         (code + QStringLiteral("   00012")).leftJustified(40) + QStringLiteral("20123456        00003"),
         readings::Damage::Joined},
        {"an EAN-8 reading right after its fields", "DENSO",
         code + QStringLiteral("   00012") + QStringLiteral("20123456        00003"),
         readings::Damage::Joined},
        {"an EAN-8 reading in its unread columns, apart from where a record begins", "DENSO",
         code + QStringLiteral("   00012   20123456        00003"), readings::Damage::None},
        {"two digits in its unread columns", "DENSO", code + QStringLiteral("   00012   99"),
         readings::Damage::None},
        // Blanks after the first record's fields, where its terminal writes them, then an EAN-8's.
        {"an EAN-8 reading after a record and its blanks", "DL734",
         QStringLiteral("80012345678900012").leftJustified(30) + QStringLiteral("20123456     0003"),
         readings::Damage::Joined},
        {"an EAN-8 reading after a COOP record and its blanks", "COOP",
         QStringLiteral("       800123456789000012").leftJustified(40) +
             QStringLiteral("       20123456     00003"),
         readings::Damage::Joined},
        {"a whole second reading in its unread columns", "DENSO",
         code + QStringLiteral("   00012") + code + QStringLiteral("   0"), readings::Damage::Joined},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Record> cut;
        const std::vector<Reading> r = readingsOf(row(c.layout), {{1, c.line, {}}}, nullptr, &cut);
        if (c.damage == readings::Damage::None) {
            ASSERT_EQ(r.size(), 1u);
            EXPECT_EQ(r[0].quantity, 12);
            EXPECT_TRUE(cut.empty());
        } else {
            EXPECT_TRUE(r.empty());
            ASSERT_EQ(cut.size(), 1u);
            EXPECT_EQ(cut[0].damage, c.damage);
        }
    }
}

TEST(Readings, TopSistemiTakesOnlyRecordsOfTypeTwoAndReportsNonNumbers)
{
    const std::vector<Reading> r =
        readingsOf(row("Top Sistemi"),
                   {QStringLiteral("1  8001234567890       00001"), QString(),
                    QStringLiteral("2  80012A4567890       00004"), QStringLiteral(" 2 8001234567890")});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].line, 3);
    EXPECT_FALSE(r[0].codeValid);
    EXPECT_EQ(r[0].shown, QStringLiteral("80012A4567890"));
}

TEST(Readings, DoriRovuPiecesAfterTheFirstPlus)
{
    const Tracciato &coop = row("Dori Rovu");
    const std::vector<Reading> r =
        readingsOf(coop, {QStringLiteral("X8001234567890000002+X4006381333931000010"), // head is no reading
                          QStringLiteral("+X8001234567890000003+X4006381333931000004++  +"),
                          QStringLiteral("+X12345        000000"), QStringLiteral("+X80012A4567890000001"),
                          QStringLiteral("no plus at all")});
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].barcode, QStringLiteral("4006381333931"));
    EXPECT_EQ(r[0].quantity, 10);
    EXPECT_EQ(r[0].line, 1);
    EXPECT_EQ(r[1].barcode, QStringLiteral("8001234567890"));
    EXPECT_EQ(r[1].line, 2);
    EXPECT_EQ(r[2].barcode, QStringLiteral("4006381333931"));
    EXPECT_EQ(r[2].quantity, 4);
    EXPECT_EQ(r[3].barcode, QStringLiteral("0000000012345"));
    EXPECT_EQ(r[3].quantity, 0);
    EXPECT_FALSE(r[4].codeValid);
    EXPECT_EQ(r[4].shown, QStringLiteral("80012A4567890"));
}

TEST(Readings, DoriRovuTakesEveryPieceOfALongLine)
{
    QString line;
    for (int i = 0; i < 10001; ++i)
        line += QStringLiteral("+X8001234567890000001");
    EXPECT_EQ(readingsOf(*tracciato(QStringLiteral("Dori Rovu")), {line}).size(), 10001u);
}

TEST(Progress, StepsAndWrap)
{
    const struct
    {
        int scale;
        int count;
        std::vector<int> positions;
    } cases[] = {
        {1200, 3, {400, 800, 400}}, // past 1190 the bar starts again at one step
        {1200, 7, {171, 342, 513, 684, 855, 1026, 171}},
        {1200, 2400, {0, 0}},
        {1000, 3, {333, 666, 999}},
        {1200, 10, {120, 240, 360, 480}}, // Top Sistemi: 10 lines, 4 readings move the bar
    };
    for (const auto &c : cases) {
        ProgressCounter p({c.scale, ProgressRule::Base::Lines}, c.count, 0);
        for (int expected : c.positions)
            EXPECT_EQ(p.advance(), expected) << c.scale << "/" << c.count;
    }
    ProgressCounter motoc({1000, ProgressRule::Base::Lines}, 1500, 0);
    for (int i = 1; i <= 1190; ++i)
        motoc.advance();
    EXPECT_EQ(motoc.position(), 1190);
    EXPECT_EQ(motoc.advance(), 1);
    ProgressCounter empty({1200, ProgressRule::Base::Lines}, 0, 0);
    EXPECT_EQ(empty.step(), 0);
}
