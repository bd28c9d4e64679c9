#include "archive_fixture.h"

#include "orders/catalog_archive.h"

TEST_F(ArchiveTest, RegistersTheArchiveWindowsOnce)
{
    registerArchiveWindows(s.windows(), s);
    const std::pair<const char *, const char *> finestre[] = {
        {"ord04", "Cancella Ordini"},
        {"arc03", "Controllo ordini"},
        {"arc04", "Acquisizione Ordini da altri Punti Vendita"},
        {"ord16", "Controlla ordine inviato DRAVONELLI"},
    };
    for (const auto &[nome, titolo] : finestre) {
        SCOPED_TRACE(nome);
        const QString code = QString::fromLatin1(nome);
        ASSERT_TRUE(s.windows().isAvailable(code));
        QWidget *w = s.windows().show(code);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(titolo));
        EXPECT_EQ(s.windows().show(code), w);
    }
    s.windows().unloadAll();
}
