#include "download/ftp_support.h"
#include "spreadsheets/scaricoordine.h"
#include "support/boundfile.h"

#include <QDir>

// After the pending order came, the shop's earlier workbooks go; one that cannot be removed is
// named, since it would stay listed beside the new order and could be imported in its place.

namespace {

class FogliVecchiTest : public ftptest::FtpDownloadTest
{
};

TEST_F(FogliVecchiTest, AnEarlierWorkbookThatCannotGoIsNamed)
{
    t.scriviFile(QStringLiteral("C:\\tarvek\\000123ordexc.xlsx"), "vecchio");
    t.scriviFile(QStringLiteral("C:\\tarvek\\000123altro.xlsx"), "altro");
    t.scriviFile(QStringLiteral("C:\\tarvek\\000123bloccato.xlsx"), "bloccato");
    const QString bloccato = t.local(QStringLiteral("C:\\tarvek\\000123bloccato.xlsx"));
    remoto(QStringLiteral("tarvek.it/000123ordexc.xlsx"), "nuovo");
    QStringList stati;
    {
        const BoundFile held(bloccato);
        if (!held.held())
            GTEST_SKIP() << held.error().toStdString();
        EXPECT_TRUE(fogli::scarico_ordine(t.session(), [&](const QString &s) { stati << s; }));
    }
    EXPECT_EQ(stati.last(), QStringLiteral("Files ricevuti....."));
    EXPECT_EQ(leggi(QStringLiteral("C:\\tarvek\\000123ordexc.xlsx")), "nuovo");
    EXPECT_FALSE(t.esiste(QStringLiteral("C:\\tarvek\\000123altro.xlsx")));
    ASSERT_EQ(t.shown().size(), 1) << t.shown().join(u'|').toStdString();
    EXPECT_TRUE(t.shown().first().contains(QDir::toNativeSeparators(bloccato)))
        << t.shown().first().toStdString();
    EXPECT_FALSE(t.shown().first().contains(QStringLiteral("altro.xlsx")));
    EXPECT_TRUE(t.shown().first().contains(QStringLiteral("non si possono eliminare")));

    // Once it can go, the next download removes it without a word.
    t.messages().clear();
    EXPECT_TRUE(fogli::scarico_ordine(t.session(), [&](const QString &s) { stati << s; }));
    EXPECT_FALSE(t.esiste(QStringLiteral("C:\\tarvek\\000123bloccato.xlsx")));
    EXPECT_TRUE(t.shown().isEmpty()) << t.shown().join(u'|').toStdString();
}

} // namespace
