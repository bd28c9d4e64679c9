#include "download/aggiornasoftware.h"
#include "download/controlloordini.h"
#include "ftp_support.h"

// The program update, the manual download and the order-server check against a loopback server.

using namespace download;
using namespace ftptest;

namespace {

class SoftwareTest : public FtpDownloadTest
{
protected:
    void SetUp() override
    {
        FtpDownloadTest::SetUp();
        programma = t.root() + QStringLiteral("/programma");
        QDir().mkpath(programma);
        scrivi(programma + QStringLiteral("/tarvek"), "vecchio programma");
        scrivi(programma + QStringLiteral("/LEGGIMI.TXT"), "vecchio leggimi");
        remoto(QStringLiteral("tarvek.it/download/client.mdb"), "Standard Jet DB");
    }
    static void scrivi(const QString &path, const QByteArray &content)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    static QByteArray contenuto(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<manca>");
    }
    QStringList programmaFile() const { return QDir(programma).entryList(QDir::Files, QDir::Name); }

    QString programma;
};

} // namespace

// Yes, then Yes once the release is checked: its files land in the program's folder without
// their folders, each replaced file copied aside first; the settings database stays staged.
TEST_F(SoftwareTest, UpdateStagesChecksAsksAndKeepsCopies)
{
    remoto(QStringLiteral("tarvek.it/download/tarvek.rar"),
           archivio({{QStringLiteral("bin/tarvek"), "nuovo programma"},
                     {QStringLiteral("leggimi.txt"), "nuovo leggimi"}}));
    t.messages().script(msg::Answer::Yes);
    t.messages().script(msg::Answer::Yes);
    bool attesa = false;
    const AggiornamentoSoftware esito = aggiornaSoftware(t.session(), programma, [&] { attesa = true; });
    ASSERT_EQ(esito.esito, EsitoSoftware::Aggiornato) << qPrintable(t.shown().join(u'\n'));
    EXPECT_TRUE(attesa);
    EXPECT_EQ(programmaFile(), QStringList({"LEGGIMI.TXT", "tarvek"}));
    EXPECT_EQ(contenuto(programma + QStringLiteral("/tarvek")), "nuovo programma");
    EXPECT_EQ(contenuto(programma + QStringLiteral("/LEGGIMI.TXT")), "nuovo leggimi");
    EXPECT_EQ(contenuto(esito.copie + QStringLiteral("/tarvek")), "vecchio programma");
    EXPECT_EQ(contenuto(esito.copie + QStringLiteral("/LEGGIMI.TXT")), "vecchio leggimi");
    EXPECT_EQ(contenuto(cartellaAggiornamento(t.session()) + QStringLiteral("/client.mdb")),
              "Standard Jet DB");
    EXPECT_FALSE(t.esiste(QStringLiteral("C:\\tarvek\\aggiorna.bat")));
    ASSERT_EQ(t.messages().shown().size(), 3u);
    EXPECT_EQ(t.messages().shown().at(0).text, QStringLiteral("Sei sicuro di voler procedere?"));
    EXPECT_EQ(t.messages().shown().at(0).defaultButton, msg::Answer::No);
    EXPECT_EQ(t.messages().shown().at(0).title, QStringLiteral("Aggiornamento software"));
}

// Answers No, archives that are damaged or reach outside the folder: the program's folder is
// left exactly as it was, and nothing is written outside it.
TEST_F(SoftwareTest, RefusalsLeaveTheProgramAsItWas)
{
    const QStringList prima = programmaFile();
    t.messages().script(msg::Answer::No);
    EXPECT_EQ(aggiornaSoftware(t.session(), programma).esito, EsitoSoftware::Annullato);
    EXPECT_FALSE(QFileInfo::exists(cartellaAggiornamento(t.session())));

    const struct
    {
        const char *caso;
        QByteArray rar;
        int risposte;
        EsitoSoftware esito;
    } casi[] = {
        {"fuori dalla cartella",
         archivio({{QStringLiteral("tarvek"), "x"}, {QStringLiteral("../fuori.txt"), "x"}}), 1,
         EsitoSoftware::Fallito},
        {"danneggiato", QByteArray("PK\x03\x04 troncato", 14), 1, EsitoSoftware::Fallito},
        {"no alla seconda domanda", archivio({{QStringLiteral("tarvek"), "nuovo"}}), 2,
         EsitoSoftware::Annullato},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        remoto(QStringLiteral("tarvek.it/download/tarvek.rar"), c.rar);
        t.messages().clear();
        t.messages().script(msg::Answer::Yes);
        if (c.risposte == 2)
            t.messages().script(msg::Answer::No);
        EXPECT_EQ(aggiornaSoftware(t.session(), programma).esito, c.esito);
        EXPECT_EQ(programmaFile(), prima);
        EXPECT_EQ(contenuto(programma + QStringLiteral("/tarvek")), "vecchio programma");
        EXPECT_FALSE(QFileInfo::exists(t.root() + QStringLiteral("/fuori.txt")));
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(programma).absolutePath() + QStringLiteral("/fuori.txt")));
    }

    // Without the release on the server the server's words are shown; no server at all, the host.
    t.messages().clear();
    QFile::remove(server.folder() + QStringLiteral("/tarvek.it/download/tarvek.rar"));
    t.messages().script(msg::Answer::Yes);
    EXPECT_EQ(aggiornaSoftware(t.session(), programma).esito, EsitoSoftware::Fallito);
    EXPECT_EQ(t.messages().shown().size(), 2u);
    t.messages().clear();
    punta(servers::aggiornamenti(), closedPort());
    t.messages().script(msg::Answer::Yes);
    EXPECT_EQ(aggiornaSoftware(t.session(), programma).esito, EsitoSoftware::Fallito);
    EXPECT_EQ(t.shown().last(),
              QStringLiteral("Impossibile connettersi al server 127.0.0.1. Riprovare più tardi0"));
}

TEST_F(SoftwareTest, ManualDownload)
{
    t.messages().script(msg::Answer::Yes);
    EXPECT_FALSE(scaricaManuale(t.session()));
    EXPECT_EQ(t.shown().last(), QStringLiteral("La Directory 'manuali' non esiste sul server "));
    EXPECT_EQ(t.messages().shown().back().title, QStringLiteral("Attenzione"));

    remoto(QStringLiteral("tarvek.it/download/manuali/Manuale_VUND.pdf"), "%PDF-1.4");
    t.messages().clear();
    t.messages().script(msg::Answer::Yes);
    EXPECT_TRUE(scaricaManuale(t.session()));
    EXPECT_EQ(leggi(QStringLiteral("C:\\Programmi\\Vund\\Manuale_VUND.pdf")), "%PDF-1.4");
    EXPECT_EQ(t.messages().shown().back().title, QStringLiteral("Avviso"));
    EXPECT_EQ(t.messages().shown().back().icon, msg::Icon::Information);

    t.messages().clear();
    t.messages().script(msg::Answer::No);
    EXPECT_FALSE(scaricaManuale(t.session()));
    EXPECT_EQ(t.messages().shown().size(), 1u);
}

TEST(ControlloOrdini, LineOfAReceivedOrder)
{
    EXPECT_EQ(rigaOrdineRicevuto(QStringLiteral("00000000012320240304101530.txt"), QStringLiteral("000123")),
              QStringLiteral("Ordine Codice Cliente 000123   <RICEVUTO> il 20240304  alle ore 1015"));
    EXPECT_EQ(rigaOrdineRicevuto(QStringLiteral("00000000099920240304101530.txt"), QStringLiteral("000123")),
              QString());
    EXPECT_EQ(rigaOrdineRicevuto(QStringLiteral("10000000012320240304101530.txt"), QStringLiteral("000123")),
              QString());
    EXPECT_EQ(rigaOrdineRicevuto(QStringLiteral("000000"), QStringLiteral("000123")), QString());
}

// More files than the window once had boxes for: every one is listed, in the server's order.
TEST_F(SoftwareTest, OrderServerCheckListsEveryFileOfTheShop)
{
    for (int i = 0; i < 20; ++i)
        remoto(QStringLiteral("000000000123202403%1%2.txt").arg(10 + i).arg(1000 + i), "o");
    remoto(QStringLiteral("000000000999202403010000.txt"), "o");
    net::FtpSession ftp;
    QStringList righe;
    ASSERT_TRUE(via_ftp(t.session(), ftp, &righe));
    EXPECT_EQ(righe.size(), 20);
    EXPECT_TRUE(ftp.isConnected());
    for (const QString &r : righe)
        EXPECT_TRUE(r.startsWith(QStringLiteral("Ordine Codice Cliente 000123   <RICEVUTO> il 202403")));

    punta(servers::consorzio(), closedPort());
    net::FtpSession altro;
    EXPECT_FALSE(via_ftp(t.session(), altro, &righe));
    EXPECT_TRUE(t.shown().last().startsWith(QStringLiteral("Collegamento non riuscito,riprovare .... \n"
                                                           "Il server 127.0.0.1 non risponde")))
        << t.shown().last().toStdString();
    EXPECT_TRUE(righe.isEmpty());
}
