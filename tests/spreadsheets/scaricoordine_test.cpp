#include "download/ftp_support.h"
#include "spreadsheets/lis06.h"
#include "spreadsheets/scaricoordine.h"

#include <QLabel>
#include <QSettings>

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
    EXPECT_TRUE(stati.last().startsWith(
        QStringLiteral("Connessione al server non riuscita.Rprovare più tardi....\n")))
        << stati.last().toStdString();
    EXPECT_EQ(leggi(QStringLiteral("C:\\tarvek\\000123ordexc.xlsx")), "nuovo");
}

// The window that downloads the pending order says why it could not connect, under its generic
// label: a server without TLS that the settings do not allow in plain, a password refused.
TEST_F(ScaricoOrdineTest, TheWindowSaysWhyTheServerFailed)
{
    const QString ini = t.local(QStringLiteral("C:\\tarvek\\server.ini"));
    const QString generico = QStringLiteral("Connessione al server non riuscita.Rprovare più tardi....");
    const auto etichetta = [this] {
        fogli::Lis06 w(t.session(), *fogli::finestra(QStringLiteral("lis06b")));
        return w.findChild<QLabel *>(QStringLiteral("Label3"))->text();
    };
    {
        QSettings settings(ini, QSettings::IniFormat);
        settings.remove(servers::aggiornamenti().name + QStringLiteral("/allow_plain"));
    }
    QString testo = etichetta();
    EXPECT_EQ(testo.section(u'\n', 0, 0), generico);
    EXPECT_TRUE(testo.section(u'\n', 1).contains(QStringLiteral("allow_plain=true"))) << testo.toStdString();

    punta(servers::aggiornamenti(), server.port());
    net::ServerRole ruolo = servers::aggiornamenti();
    ruolo.host = QStringLiteral("127.0.0.1");
    ruolo.port = server.port();
    ruolo.user = FtpTestServer::user();
    QString error;
    ASSERT_TRUE(servers::settings(t.session()).storePassword(ruolo, QStringLiteral("sbagliata"), &error));
    testo = etichetta();
    EXPECT_EQ(testo.section(u'\n', 0, 0), generico);
    const QString motivo = testo.section(u'\n', 1);
    EXPECT_FALSE(motivo.trimmed().isEmpty()) << testo.toStdString();
    EXPECT_TRUE(motivo.contains(QStringLiteral("password"), Qt::CaseInsensitive)) << testo.toStdString();
}

// A folder missing on the server is named in the window with where it is set, and the workbook is
// not looked for elsewhere; each reason the window can show fits its label.
TEST_F(ScaricoOrdineTest, AMissingServerFolderIsNamedAndEveryReasonFits)
{
    remoto(QStringLiteral("000123ordexc.xlsx"), "in cima al server"); // not the shop's folder
    const QString ini = t.local(QStringLiteral("C:\\tarvek\\server.ini"));
    net::ServerRole ruolo = servers::settings(t.session()).value(servers::aggiornamenti());
    ruolo.folder = QStringLiteral("manca");
    ASSERT_TRUE(servers::settings(t.session()).store(ruolo));
    const auto etichetta = [this] {
        fogli::Lis06 w(t.session(), *fogli::finestra(QStringLiteral("lis06b")));
        const QLabel *l = w.findChild<QLabel *>(QStringLiteral("Label3"));
        // Laid out as shown: every line of the reason within the label.
        EXPECT_LE(l->heightForWidth(l->width()), l->height()) << l->text().toStdString();
        return l->text();
    };
    const QString testo = etichetta();
    EXPECT_TRUE(testo.contains(QStringLiteral("\"manca\"")) &&
                testo.contains(QStringLiteral("[server_aggiornamenti]")) &&
                testo.contains(QDir::toNativeSeparators(ini)))
        << testo.toStdString();
    EXPECT_FALSE(t.esiste(QStringLiteral("C:\\tarvek\\000123ordexc.xlsx")));

    // The server without TLS that the settings do not allow in plain: the longest reason.
    {
        QSettings settings(ini, QSettings::IniFormat);
        settings.remove(servers::aggiornamenti().name + QStringLiteral("/allow_plain"));
    }
    EXPECT_TRUE(etichetta().contains(QStringLiteral("allow_plain=true")));
}
