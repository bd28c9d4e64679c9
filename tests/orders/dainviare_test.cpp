#include "orders/dainviare.h"

#include <gtest/gtest.h>

using namespace orders;

// The product a line still to send names against its article as the catalogue holds it now, as
// the writers of lines store it: the description whole (quick entry, lists) or cut and padded to
// 35 (terminals, other shops' orders) or 30 (promotions), the VAT rate a number (none is 0).
TEST(AltroProdotto, ALineNamesAnotherProductOnlyWhenItsWordsOrVatChanged)
{
    const QString lunga = QStringLiteral("PASSATA DI POMODORO BIOLOGICA IN BOTTIGLIA 700G");
    const struct
    {
        const char *caso;
        QString descrizione;
        QVariant iva;
        QString desart;
        QVariant ivart;
        QStringList atteso;
    } casi[] = {
        {"the same", "COLA ALPINA 500G", 22, "COLA ALPINA 500G", 22, {}},
        {"case and spacing", "COLA  alpina 500G", 22, " Cola Alpina   500g ", 22, {}},
        {"padded to 35",
         QStringLiteral("COLA ALPINA 500G").leftJustified(35),
         22,
         "COLA ALPINA 500G",
         22,
         {}},
        {"cut to 35", lunga.left(35), 4, lunga, 4, {}},
        {"cut to 30", lunga.left(30), 4, lunga, 4, {}},
        {"cut to 35, then the words after changed",
         lunga.left(35),
         4,
         lunga.left(35) + QStringLiteral(" ALTRO"),
         4,
         {}},
        {"cut to 35, the words inside changed",
         lunga.left(35),
         4,
         QStringLiteral("PASSATA DI POMODORO CLASSICA IN BOTTIGLIA 700G"),
         4,
         {"ora PASSATA DI POMODORO CLASSICA IN BOTTIGLIA 700G"}},
        {"a short description is no cut", "OLIO", 4, "OLIO DI SEMI", 4, {"ora OLIO DI SEMI"}},
        {"another product",
         "COLA ALPINA 500G",
         22,
         "DETERSIVO PIATTI LIMONE 1L",
         22,
         {"ora DETERSIVO PIATTI LIMONE 1L"}},
        {"another VAT rate", "OLIO", 4, "OLIO", 22, {"IVA da 4 a 22"}},
        {"both", "OLIO", 4, "SAPONE", 22, {"ora SAPONE", "IVA da 4 a 22"}},
        {"no rate is 0, as the line stores it", "OLIO", 0, "OLIO", QVariant(), {}},
        {"a line written without a rate", "OLIO", 0, "OLIO", 22, {}},
        {"a line written without a description", "", 4, "OLIO", 4, {}},
        {"a rate gone", "OLIO", 4, "OLIO", QVariant(), {"IVA da 4 a 0"}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(cambiDellaRiga(c.descrizione, c.iva, c.desart, c.ivart), c.atteso);
    }
    // An article gone from the catalogue is another rule's.
    EXPECT_TRUE(cambiDellaRiga(QStringLiteral("OLIO"), 4, QVariant(), QVariant()).isEmpty());
}
