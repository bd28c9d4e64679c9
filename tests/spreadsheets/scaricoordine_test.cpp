#include "download/ftp_support.h"
#include "spreadsheets/lis06.h"
#include "spreadsheets/scaricoordine.h"
#include "support/fulldisk.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <QLabel>
#include <QListWidget>
#include <QSettings>
#include <sys/mount.h>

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

    // No pending order, the usual case: the last word empties the window's label.
    EXPECT_FALSE(scarica());
    EXPECT_EQ(stati, QStringList({"Mi sto connettendo al server per l'ordine ....", "Server Connesso....",
                                  "Scarico Ordine....", ""}));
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
    EXPECT_TRUE(testo.contains(QStringLiteral("la cartella non esiste")) &&
                testo.contains(QStringLiteral("\"manca\"")) &&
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

// A failed download names its cause in the window, the server's or the disk's, and the pending
// order already here stays as it was, listed; only a workbook the server says it does not hold is
// nothing to download, left unsaid: busy, not allowed or refused, the server's reply is quoted. Nothing
// half-written is left beside it.
TEST_F(ScaricoOrdineTest, AFailedDownloadNamesItsCauseAndKeepsTheOrder)
{
    const QString nome = QStringLiteral("C:\\tarvek\\000123ordexc.xlsx");
    const QString locale = t.local(nome);
    const QString generico = QStringLiteral("Ordine non scaricato.Riprovare più tardi....");
    // A workbook far longer than the cut and the disk's room.
    const QByteArray nuovo(200000, 'n');
    // A server of its own for each way of refusing, the workbook on it.
    std::map<int, std::unique_ptr<FtpTestServer>> rifiuti;
    for (const int limiti : {int(FtpTestServer::TaglioInLettura), int(FtpTestServer::LetturaOccupata),
                             int(FtpTestServer::SenzaLettura), int(FtpTestServer::LetturaVaga)}) {
        auto &altro = rifiuti[limiti] = std::make_unique<FtpTestServer>(false, 0, true, 0, limiti);
        ASSERT_GT(altro->port(), 0) << altro->error().toStdString();
        QDir(altro->folder()).mkpath(QStringLiteral("tarvek.it"));
        QFile f(altro->folder() + QStringLiteral("/tarvek.it/000123ordexc.xlsx"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(nuovo);
    }
    enum class Copia
    {
        File,
        Cartella
    };
    const struct
    {
        const char *caso;
        Copia copia;
        bool sulServer;     // the workbook is on the test server
        int rifiuto;        // the server's way of refusing (FtpTestServer::Limite), 0: none
        qint64 discoPieno;  // the largest file this process may write; 0: no limit
        QStringList motivo; // words of the reason's line; empty: nothing to download
    } casi[] = {
        {"absent on the server", Copia::File, false, 0, 0, {}},
        {"transfer cut",
         Copia::File,
         true,
         FtpTestServer::TaglioInLettura,
         0,
         {QStringLiteral("127.0.0.1"), QStringLiteral("interrotto")}},
        {"busy (450)",
         Copia::File,
         true,
         FtpTestServer::LetturaOccupata,
         0,
         {QStringLiteral("occupato"), QStringLiteral("\"450 File busy.\"")}},
        {"no permission (550)",
         Copia::File,
         true,
         FtpTestServer::SenzaLettura,
         0,
         {QStringLiteral("non permette"), QStringLiteral("\"550 Not enough privileges.\"")}},
        {"refused in other words (550), listed",
         Copia::File,
         true,
         FtpTestServer::LetturaVaga,
         0,
         {QStringLiteral("ha rifiutato"), QStringLiteral("\"550 Failed to open file.\"")}},
        {"a folder in the file's place",
         Copia::Cartella,
         true,
         0,
         0,
         {QDir::toNativeSeparators(locale), QStringLiteral("c'è una cartella con quel nome")}},
        {"full disk",
         Copia::File,
         true,
         0,
         65536,
         {QDir::toNativeSeparators(locale), QStringLiteral("disco pieno")}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        QFile::remove(server.folder() + QStringLiteral("/tarvek.it/000123ordexc.xlsx"));
        if (c.sulServer && !c.rifiuto)
            remoto(QStringLiteral("tarvek.it/000123ordexc.xlsx"), nuovo);
        punta(servers::aggiornamenti(), c.rifiuto ? rifiuti.at(c.rifiuto)->port() : server.port());
        QDir(locale).removeRecursively();
        QFile::remove(locale);
        if (c.copia == Copia::File) {
            t.scriviFile(nome, "vecchio");
        } else {
            ASSERT_TRUE(QDir().mkpath(locale));
            t.scriviFile(nome + QStringLiteral("\\dentro.txt"), "dentro");
        }

        QString etichetta;
        QStringList elencati;
        {
            std::optional<FileSizeLimit> pieno;
            if (c.discoPieno)
                pieno.emplace(c.discoPieno);
            fogli::Lis06 w(t.session(), *fogli::finestra(QStringLiteral("lis06b")));
            const QLabel *l = w.findChild<QLabel *>(QStringLiteral("Label3"));
            etichetta = l->text();
            EXPECT_LE(l->heightForWidth(l->width()), l->height()) << etichetta.toStdString();
            const auto *elenco = w.findChild<QListWidget *>(QStringLiteral("File1"));
            for (int i = 0; elenco && i < elenco->count(); ++i)
                elencati << elenco->item(i)->text();
        }
        if (c.motivo.isEmpty()) {
            // No pending order: the opening says nothing.
            EXPECT_EQ(etichetta, QString());
        } else {
            EXPECT_EQ(etichetta.section(u'\n', 0, 0), generico);
            for (const QString &parola : c.motivo)
                EXPECT_TRUE(etichetta.section(u'\n', 1).contains(parola))
                    << etichetta.toStdString() << " | " << parola.toStdString();
        }
        if (c.copia == Copia::File) {
            EXPECT_EQ(leggi(nome), "vecchio");
            EXPECT_TRUE(elencati.contains(QStringLiteral("000123ordexc.xlsx")))
                << elencati.join(u' ').toStdString();
        } else {
            EXPECT_TRUE(QFileInfo(locale).isDir());
            EXPECT_EQ(leggi(nome + QStringLiteral("\\dentro.txt")), "dentro");
        }
        const QStringList rimasti =
            QDir(QFileInfo(locale).absolutePath())
                .entryList({QStringLiteral(".000123ordexc*")}, QDir::Files | QDir::Hidden);
        EXPECT_TRUE(rimasti.isEmpty()) << rimasti.join(u' ').toStdString();
    }
}

// A workbook the server does not hold is nothing to download in errori.log, and nothing on the
// screen, whatever words the server says it in ("550 Failed to open file." for a name it does not
// list).
TEST_F(ScaricoOrdineTest, NothingToDownloadIsLoggedAsTheScreenSaysIt)
{
    FtpTestServer vago(false, 0, true, 0, FtpTestServer::LetturaVaga);
    ASSERT_GT(vago.port(), 0) << vago.error().toStdString();
    QDir(vago.folder()).mkpath(QStringLiteral("tarvek.it"));
    punta(servers::aggiornamenti(), vago.port());
    const QString log = t.session().dati.logFile();
    QFile::remove(log);
    EXPECT_FALSE(scarica());
    EXPECT_EQ(stati.last(), QString());
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << log.toStdString();
    const QString scritto = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(scritto.contains(QStringLiteral("non esiste sul server"))) << scritto.toStdString();
    EXPECT_TRUE(scritto.contains(QStringLiteral("550 Failed to open file."))) << scritto.toStdString();
    EXPECT_FALSE(scritto.contains(QStringLiteral("rifiutato"))) << scritto.toStdString();
}

// A copy the system holds in place (here another file mounted over it) cannot be replaced: the
// window says so, and the copy stays.
TEST_F(ScaricoOrdineTest, ACopyThatCannotBeReplacedIsNamed)
{
    const QString nome = QStringLiteral("C:\\tarvek\\000123ordexc.xlsx");
    t.scriviFile(nome, "vecchio");
    t.scriviFile(QStringLiteral("C:\\altrove.xlsx"), "tenuto");
    const QByteArray sopra = QFile::encodeName(t.local(QStringLiteral("C:\\altrove.xlsx")));
    const QByteArray sotto = QFile::encodeName(t.local(nome));
    if (::mount(sopra.constData(), sotto.constData(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "a file cannot be mounted here (needs root): " << std::strerror(errno);
    remoto(QStringLiteral("tarvek.it/000123ordexc.xlsx"), "nuovo");
    EXPECT_FALSE(scarica());
    ::umount2(sotto.constData(), MNT_DETACH);
    EXPECT_EQ(stati.last().section(u'\n', 0, 0),
              QStringLiteral("Ordine non scaricato.Riprovare più tardi...."));
    EXPECT_TRUE(stati.last().contains(QDir::toNativeSeparators(t.local(nome))) &&
                stati.last().contains(QStringLiteral("in uso")))
        << stati.last().toStdString();
    EXPECT_EQ(leggi(nome), "vecchio");
}
