#include "orders/lists/lists_fixture.h"

#include "catalogue/art06b.h"
#include "catalogue/art06blogic.h"
#include "catalogue/catalog_art06b.h"
#include "orders/catalog.h"
#include "orders/lists/art07.h"
#include "orders/lists/art07logic.h"
#include "orders/lists/catalog_lists.h"
#include "platform/ui/sqlgridmodel.h"
#include "support/controls.h"

// The quantities typed on the catalogue are shown by two windows, the price list and the editor's
// article list: when one of them orders them (and clears them), the other one open beside it shows
// them gone at once, not the old quantities until it is read again.

namespace {

class QuantitaOrdinateTest : public ListsTest
{
protected:
    void SetUp() override
    {
        ListsTest::SetUp();
        testa(2024, 1);
        s.tipo_gestione = QStringLiteral("M");
        articolo(1, {{QStringLiteral("colli"), 2}, {QStringLiteral("desart"), QStringLiteral("ACQUA")}});
        articolo(2, {{QStringLiteral("desart"), QStringLiteral("BISCOTTI")}});
        registerOrd02(s.windows(), s);
        registerListWindows(s.windows(), s);
        registerPriceListWindows(s.windows(), s);
        ASSERT_TRUE(s.windows().show(QStringLiteral("ord02")));
    }
    void TearDown() override { s.windows().unloadAll(); }

    // The quantity a window's grid shows for the article, as the clerk reads it.
    static QString colli(const ui::SqlGridModel &g, int codiceColonna, int colliColonna, qint32 codart)
    {
        for (int r = 0; r < g.rowCount(); ++r)
            if (g.value(r, codiceColonna).toInt() == codart)
                return g.text(r, colliColonna).trimmed();
        return QStringLiteral("<assente>");
    }
    QString nelListino(qint32 codart)
    {
        auto *w = s.windows().find<art06b>(QStringLiteral("art06b"));
        return w ? colli(*w->griglia(), catalogue::listino::ColCodice, catalogue::listino::ColColli, codart)
                 : QStringLiteral("<chiuso>");
    }
    QString nellaLista(qint32 codart)
    {
        auto *w = s.windows().find<art07>(QStringLiteral("art07"));
        return w ? colli(*w->griglia(), orders::articoli::ColCodice, orders::articoli::ColColli, codart)
                 : QStringLiteral("<chiusa>");
    }
    qint64 righe() { return s.dati.scalar(QStringLiteral("SELECT count(*) FROM movimenti")).toLongLong(); }
};

TEST_F(QuantitaOrdinateTest, TheArticleListsConfirmationClearsThePriceListsQuantities)
{
    ASSERT_TRUE(s.windows().show(QStringLiteral("art06b")));
    ASSERT_TRUE(s.windows().show(QStringLiteral("art07")));
    ASSERT_EQ(nelListino(1), QStringLiteral("2"));
    ASSERT_EQ(nellaLista(1), QStringLiteral("2"));

    controls::click(*s.windows().find(QStringLiteral("art07")), "Command1");
    EXPECT_EQ(righe(), 1);
    EXPECT_EQ(nelListino(1).toStdString(), "") << "the price list still shows what was ordered";
    EXPECT_EQ(nelListino(2).toStdString(), "");
}

TEST_F(QuantitaOrdinateTest, ThePriceListsConfirmationClearsTheArticleListsQuantities)
{
    ASSERT_TRUE(s.windows().show(QStringLiteral("art07")));
    ASSERT_TRUE(s.windows().show(QStringLiteral("art06b")));
    ASSERT_EQ(nellaLista(1), QStringLiteral("2"));

    ts.messages().script(msg::Answer::Yes);
    controls::click(*s.windows().find(QStringLiteral("art06b")), "Command1");
    EXPECT_EQ(righe(), 1);
    if (s.windows().isOpen(QStringLiteral("art07"))) {
        EXPECT_EQ(nellaLista(1).toStdString(), "") << "the article list still shows what was ordered";
    }
}

} // namespace
