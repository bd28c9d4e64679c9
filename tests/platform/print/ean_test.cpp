/*
 * Checks the EAN-13 and EAN-8 encoders against fixed tables. On good input an encoder returns the
 * text for the barcode font and also rewrites its argument with the check digit appended; on bad
 * input it returns an empty text and leaves the argument alone.
 */
#include "platform/print/ean.h"

#include <gtest/gtest.h>

namespace {

struct ValidCase
{
    const char *input;
    int check;
    const char *digits;
    const char *fontText;
};

TEST(Ean, Ean13AppendsCheckDigitAndBuildsFontText)
{
    const ValidCase cases[] = {
        {"800123456789", 7, "8001234567897", "8AKBMNE*fghijh+"},
        {"400638133393", 1, "4006381333931", "4AKGDSL*dddjdb+"},
        {"000000000000", 0, "0000000000000", "0AAAAAA*aaaaaa+"},
        // First digits 1, 5, 9 exercise other rows of the parity table.
        {"123456789012", 8, "1234567890128", "1CDOFQR*ijabci+"},
        {"590123412345", 7, "5901234123457", "5JKLCDO*bcdefh+"},
        {"978020137962", 4, "9780201379624", "9HSKCKB*dhjgce+"},
    };
    for (const ValidCase &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(ean13CheckDigit(QString::fromLatin1(c.input)), c.check);
        // A fresh string for each case: ean13 writes the thirteenth digit into its argument, so
        // the same string could not be passed twice.
        QString chaine = QString::fromLatin1(c.input);
        EXPECT_EQ(ean13(chaine), QString::fromLatin1(c.fontText));
        EXPECT_EQ(chaine, QString::fromLatin1(c.digits));
    }
}

TEST(Ean, Ean8AppendsCheckDigitAndBuildsFontText)
{
    // Here the first digit weighs 3, where EAN-13 starts with 1: 9638507 gives 27+6+9+8+15+0+21 =
    // 86, and 4 more reach 90.
    const ValidCase cases[] = {
        {"9638507", 4, "96385074", ":JGDI*fahe+"},
        {"2012345", 1, "20123451", ":CABC*defb+"},
        {"5512345", 7, "55123457", ":FFBC*defh+"},
    };
    for (const ValidCase &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(ean8CheckDigit(QString::fromLatin1(c.input)), c.check);
        QString chaine = QString::fromLatin1(c.input);
        EXPECT_EQ(ean8(chaine), QString::fromLatin1(c.fontText));
        EXPECT_EQ(chaine, QString::fromLatin1(c.digits));
    }
}

TEST(Ean, InvalidInputGivesEmptyTextAndLeavesItUnchanged)
{
    // Wrong lengths come first (11 and 13 digits), then strings with a blank, a letter or a sign
    // among the digits.
    const QString ean13Inputs[] = {
        QStringLiteral("80012345678"),
        QStringLiteral("8001234567890"),
        QStringLiteral("80012345 789"),
        QStringLiteral("80012345A789"),
        QStringLiteral(""),
        QStringLiteral("-00123456789"),
        QString::fromUtf8("80012345678\u0663"), // an Arabic-Indic three is no "0"-"9"
    };
    for (const QString &input : ean13Inputs) {
        SCOPED_TRACE(input.toStdString());
        QString chaine = input;
        // In Qt a null and an empty QString compare equal, so this accepts either.
        EXPECT_EQ(ean13(chaine), QString());
        EXPECT_EQ(chaine, input);
        EXPECT_EQ(ean13CheckDigit(input), -1);
    }
    const QString ean8Inputs[] = {QStringLiteral("963850"), QStringLiteral("96385074"),
                                  QStringLiteral("963 507")};
    for (const QString &input : ean8Inputs) {
        SCOPED_TRACE(input.toStdString());
        QString chaine = input;
        EXPECT_EQ(ean8(chaine), QString());
        EXPECT_EQ(chaine, input);
        EXPECT_EQ(ean8CheckDigit(input), -1);
    }
}

} // namespace
