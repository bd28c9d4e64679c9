#include "download/ftp_support.h"
#include "spreadsheets/scaricoordine.h"

namespace {

class ScaricoOrdineTest : public ftptest::FtpDownloadTest
{
protected:
    bool scarica()
    {
        stati.clear();
        return fogli::scarico_ordine(t.session(), [this](const QString &s) { stati << s; });
    }
};

} // namespace

// The pending order replaces the local copy only when it came; then the shop's other workbooks
// of that name go, other shops' stay.
TEST_F(ScaricoOrdineTest, ReplacesTheLocalCopyOnlyOnSuccess)
{
    EXPECT_EQ(fogli::nomeOrdinePendente(0), QStringLiteral("000000ordexc.xlsx"));
    t.scriviFile(QStringLiteral("C:\\tarvek\\000123ordexc.xlsx"), "vecchio");
    t.scriviFile(QStringLiteral("C:\\tarvek\\000123altro.xlsx"), "altro");
    t.scriviFile(QStringLiteral("C:\\tarvek\\000999ordexc.xlsx"), "d'altri");

    EXPECT_FALSE(scarica());
    EXPECT_EQ(stati, QStringList({"Mi sto connettendo al server per l'ordine ....", "Server Connesso....",
                                  "Scarico Ordine....",
                                  "Non ci sono documenti da scaricare.Riprovare più tardi...."}));
    EXPECT_EQ(leggi(QStringLiteral("C:\\tarvek\\000123ordexc.xlsx")), "vecchio");
    EXPECT_TRUE(t.esiste(QStringLiteral("C:\\tarvek\\000123altro.xlsx")));

    remoto(QStringLiteral("tarvek.it/000123ordexc.xlsx"), "nuovo");
    EXPECT_TRUE(scarica());
    EXPECT_EQ(stati.last(), QStringLiteral("Files ricevuti....."));
    EXPECT_EQ(leggi(QStringLiteral("C:\\tarvek\\000123ordexc.xlsx")), "nuovo");
    EXPECT_FALSE(t.esiste(QStringLiteral("C:\\tarvek\\000123altro.xlsx")));
    EXPECT_EQ(leggi(QStringLiteral("C:\\tarvek\\000999ordexc.xlsx")), "d'altri");

    punta(servers::aggiornamenti(), closedPort());
    EXPECT_FALSE(scarica());
    EXPECT_EQ(stati.last(), QStringLiteral("Connessione al server non riuscita.Rprovare più tardi...."));
    EXPECT_EQ(leggi(QStringLiteral("C:\\tarvek\\000123ordexc.xlsx")), "nuovo");
}
