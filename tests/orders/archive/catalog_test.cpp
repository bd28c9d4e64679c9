/*
 * Registers three groups of windows on one session, then checks that each listed code opens a
 * visible window with its expected title and that a second show returns the same widget.
 */
#include "archive_fixture.h"

#include "orders/archive/catalog_archive.h"
#include "orders/catalog.h"
#include "orders/lists/catalog_lists.h"

TEST_F(ArchiveTest, RegistersTheArchiveAndListWindowsOnce)
{
    testa(2024, 1);
    s.orderHandOver().makeCurrent(2024, 1, s.data_ordine);
    registerOrd02(s.windows(), s);
    registerArchiveWindows(s.windows(), s);
    registerListWindows(s.windows(), s);
    const std::pair<const char *, const char *> finestre[] = {
        {"ord04", "Cancella Ordini"},
        {"arc03", "Controllo ordini"},
        {"arc04", "Acquisizione Ordini da altri Punti Vendita"},
        {"ord16", "Controlla ordine inviato DRAVONELLI"},
        {"Ord03", "Ricerca Ordini"},
        {"Ord01", "Gestione Ordini"},
        {"Ord01b", "Gestione Ordini"},
        {"art07", "Immissione Ordine"},
        {"art07b", "Immissione Ordine"},
    };
    for (const auto &[nome, titolo] : finestre) {
        // Adds the window code to failure messages, since all passes share the same assertions.
        SCOPED_TRACE(nome);
        const QString code = QString::fromLatin1(nome);
        ASSERT_TRUE(s.windows().isAvailable(code));
        QWidget *w = s.windows().show(code);
        // Fatal, because the following checks dereference w.
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(titolo));
        EXPECT_EQ(s.windows().show(code), w);
    }
    // Runs while the session still exists; the fixture destroys it after the test body.
    s.windows().unloadAll();
}
