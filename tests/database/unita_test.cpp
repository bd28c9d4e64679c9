#include "database/unita.h"

#include <gtest/gtest.h>

// The ring every grid steps a unit through with a click on its cell (the order editor, the price
// list, the article card's alternative unit, a promotion's lines): five steps bring a unit back;
// what is outside the ring stays as it is, case and blanks included.
TEST(Unita, TheRingAndWhatStaysOutsideIt)
{
    const struct
    {
        const char *da;
        const char *a;
    } casi[] = {{"CT", "PZ"}, {"PZ", "BS"},   {"BS", "FR"},   {"FR", "PD"}, {"PD", "CT"}, {"ct", "ct"},
                {"Pz", "Pz"}, {"CT ", "CT "}, {" CT", " CT"}, {"00", "00"}, {"  ", "  "}, {"", ""}};
    for (const auto &c : casi)
        EXPECT_EQ(unita::seguente(QString::fromLatin1(c.da)), QString::fromLatin1(c.a)) << '"' << c.da << '"';
    EXPECT_TRUE(unita::seguente(QString()).isNull());
}
