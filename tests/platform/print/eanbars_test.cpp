#include "platform/print/ean.h"
#include "platform/print/eanbars.h"

#include <gtest/gtest.h>

namespace {

// Module patterns written out from the published EAN tables (L, G and R codes).
const QString ean13Modules8001234567897 = QStringLiteral("101"
                                                         "0001101" // 0 L
                                                         "0100111" // 0 G
                                                         "0011001" // 1 L
                                                         "0011011" // 2 G
                                                         "0100001" // 3 G
                                                         "0100011" // 4 L
                                                         "01010"
                                                         "1001110" // 5 R
                                                         "1010000" // 6 R
                                                         "1000100" // 7 R
                                                         "1001000" // 8 R
                                                         "1110100" // 9 R
                                                         "1000100" // 7 R
                                                         "101");

const QString ean8Modules96385074 = QStringLiteral("101"
                                                   "0001011" // 9 L
                                                   "0101111" // 6 L
                                                   "0111101" // 3 L
                                                   "0110111" // 8 L
                                                   "01010"
                                                   "1001110" // 5 R
                                                   "1110010" // 0 R
                                                   "1000100" // 7 R
                                                   "1011100" // 4 R
                                                   "101");

// The bars printed for 12 (EAN-13) or 7 (EAN-8) digits: the font string the program writes for
// them, with its check digit, read back as the printer reads it.
eanbars::Pattern drawn(const char *digits)
{
    QString chaine = QString::fromLatin1(digits);
    return eanbars::fromFontText(chaine.size() == 7 ? ean8(chaine) : ean13(chaine));
}

TEST(EanBars, Ean13PatternTakesLeftParityFromFirstDigit)
{
    const eanbars::Pattern p = drawn("800123456789");
    ASSERT_TRUE(p.isValid());
    EXPECT_EQ(p.digits, QStringLiteral("8001234567897"));
    EXPECT_EQ(p.modules.size(), 95);
    EXPECT_EQ(p.modules, ean13Modules8001234567897);
    EXPECT_EQ(p.guard.size(), 95);
    EXPECT_EQ(p.guard.count(true), 11); // 3 + 5 + 3
    EXPECT_TRUE(p.guard.at(45) && p.guard.at(49) && !p.guard.at(44) && !p.guard.at(50));

    // 30 bars, of which 6 are guard bars.
    const QList<eanbars::Bar> bars = eanbars::bars(p);
    EXPECT_EQ(bars.size(), 30);
    EXPECT_EQ(std::count_if(bars.begin(), bars.end(), [](const eanbars::Bar &b) { return b.guard; }), 6);
    EXPECT_EQ(bars.first(), (eanbars::Bar{0, 1, true}));
    EXPECT_EQ(bars.at(1), (eanbars::Bar{2, 1, true}));
    EXPECT_EQ(bars.at(2), (eanbars::Bar{6, 2, false})); // "0001101": "11" at modules 6-7
}

TEST(EanBars, Ean8PatternHas67Modules)
{
    const eanbars::Pattern p = drawn("9638507");
    ASSERT_TRUE(p.isValid());
    EXPECT_TRUE(p.isEan8());
    EXPECT_EQ(p.digits, QStringLiteral("96385074"));
    EXPECT_EQ(p.modules.size(), 67);
    EXPECT_EQ(p.modules, ean8Modules96385074);
    EXPECT_EQ(eanbars::bars(p).size(), 22);
}

// A font string reads back as the digits it was written for, and is the one the program writes
// for them.
TEST(EanBars, FontTextReadsBackAsTheDigitsItWasWrittenFor)
{
    const struct
    {
        const char *fontText;
        const char *digits;
    } cases[] = {
        {"8AKBMNE*fghijh+", "8001234567897"},
        {"4AKGDSL*dddjdb+", "4006381333931"},
        {"0AAAAAA*aaaaaa+", "0000000000000"},
        {":JGDI*fahe+", "96385074"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fontText);
        const eanbars::Pattern fromFont = eanbars::fromFontText(QString::fromLatin1(c.fontText));
        ASSERT_TRUE(fromFont.isValid());
        EXPECT_EQ(fromFont.digits, QString::fromLatin1(c.digits));
        QString chaine = QString::fromLatin1(c.digits).chopped(1);
        EXPECT_EQ(chaine.size() == 7 ? ean8(chaine) : ean13(chaine), QString::fromLatin1(c.fontText));
    }
}

TEST(EanBars, RejectsWhatIsNoBarcodeString)
{
    const char *texts[] = {
        "",
        "8AKBMNE*fghijh",  // end guard missing
        "8AKBMNEfghijh++", // centre guard missing
        "8aKBMNE*fghijh+", // set C on the left
        "8AKBMNE*FGHIJH+", // set A on the right
        "XAKBMNE*fghijh+", // no first digit
        ":JGDI*fahe",
        "JGDI*fahe+!",
        "8AKBMNE*fghijk+", // "k" is past set C
    };
    for (const char *t : texts) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(eanbars::fromFontText(QString::fromLatin1(t)).isValid());
    }
    EXPECT_FALSE(drawn("80012345678").isValid());
    EXPECT_FALSE(drawn("80012345678A").isValid());
}

TEST(EanBars, LayoutPlacesBarsAfterQuietZoneWithLongerGuardsAndDigitsBelow)
{
    const eanbars::Pattern p = drawn("800123456789");
    const eanbars::Layout l = eanbars::layout(p, 10, 400);
    EXPECT_EQ(l.size, QSizeF(1020, 400));
    ASSERT_EQ(l.bars.size(), 30);
    EXPECT_DOUBLE_EQ(l.bars.first().left(), 70);                    // after 7 quiet modules
    EXPECT_GT(l.bars.first().height(), l.bars.at(2).height());      // guard longer than a digit bar
    EXPECT_GT(l.bars.first().bottom(), l.digitBoxes.first().top()); // guards reach among the digits
    EXPECT_LE(l.bars.at(2).bottom(), l.digitBoxes.first().top());   // digit bars stop above them
    double dark = 0;
    for (const QRectF &bar : l.bars)
        dark += bar.width();
    EXPECT_DOUBLE_EQ(dark, 10.0 * p.modules.count(u'1'));
    EXPECT_EQ(l.digitTexts, QStringLiteral("8001234567897"));
    EXPECT_DOUBLE_EQ(l.digitBoxes.at(0).left(), 0);   // first digit in the quiet zone
    EXPECT_DOUBLE_EQ(l.digitBoxes.at(1).left(), 100); // under the first left-half digit
    EXPECT_DOUBLE_EQ(l.digitBoxes.at(7).left(), 570); // under the first right-half digit

    const eanbars::Layout l8 = eanbars::layout(drawn("9638507"), 10, 400);
    EXPECT_EQ(l8.size.width(), 740);
    EXPECT_EQ(l8.digitTexts, QStringLiteral("96385074"));
}

} // namespace
