#include "download/aggiornamento.h"
#include "download/aggiornasoftware.h"
#include "download/controlloordini.h"
#include "download/scaricodocumenti.h"
#include "download/scaricolistino.h"
#include "ftp_support.h"
#include "orders/editor/orderexport.h"
#include "platform/crypto/signature.h"
#include "spreadsheets/scaricoordine.h"

#include <QSettings>
#include <sodium.h>
#include <sys/stat.h>

// The program update, the manual download and the order-server check against a loopback server;
// every FTP road outside the sending windows against a server that refuses.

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
        QFile::setPermissions(programma + QStringLiteral("/tarvek"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                  QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        scrivi(programma + QStringLiteral("/LEGGIMI.TXT"), "vecchio leggimi");
        remoto(QStringLiteral("tarvek.it/download/client.mdb"), "Standard Jet DB");
        // The maker's key for this test: the installation is set to trust it.
        ASSERT_EQ(sodium_init() < 0, false);
        crypto_sign_keypair(pubblica, privata);
        QSettings ini(t.local(QStringLiteral("C:\\tarvek\\server.ini")), QSettings::IniFormat);
        ini.setValue(
            QStringLiteral("server_aggiornamenti/chiave_firma"),
            QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(pubblica), 32).toBase64()));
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
    static int modo(const QString &path)
    {
        struct stat st;
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    }
    QStringList programmaFile() const { return QDir(programma).entryList(QDir::Files, QDir::Name); }

    QByteArray firma(const QByteArray &dati, const unsigned char *chiave) const
    {
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char *>(dati.constData()),
                             static_cast<unsigned long long>(dati.size()), chiave);
        return QByteArray(reinterpret_cast<const char *>(sig), crypto_sign_BYTES);
    }

    enum class Firma
    {
        Valida,
        Assente,
        Alterata, // signed, then changed
        Estranea  // signed by another key
    };

    // The release on the server, with its signature as asked.
    void release(const QByteArray &rar, Firma come = Firma::Valida)
    {
        remoto(QStringLiteral("tarvek.it/download/tarvek.rar"), come == Firma::Alterata ? rar + "x" : rar);
        const QString sig = QStringLiteral("tarvek.it/download/tarvek.rar.sig");
        QFile::remove(server.folder() + u'/' + sig);
        unsigned char altraPubblica[crypto_sign_PUBLICKEYBYTES], altraPrivata[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(altraPubblica, altraPrivata);
        if (come != Firma::Assente)
            remoto(sig, firma(rar, come == Firma::Estranea ? altraPrivata : privata));
    }

    QString programma;
    unsigned char pubblica[crypto_sign_PUBLICKEYBYTES];
    unsigned char privata[crypto_sign_SECRETKEYBYTES];
};

} // namespace

// Yes, then Yes once the release is checked: the files its manifest names land in the program's
// folder without their folders and with their modes, each replaced file copied aside first (its
// mode kept); a file the manifest does not name is left out and named; the settings database
// stays staged.
TEST_F(SoftwareTest, UpdateStagesChecksAsksAndKeepsCopies)
{
    release(archivio({{QStringLiteral("manifest.txt"), "0755 tarvek\r\n0644 leggimi.txt\r\n"},
                      {QStringLiteral("bin/tarvek"), "nuovo programma"},
                      {QStringLiteral("leggimi.txt"), "nuovo leggimi"},
                      {QStringLiteral(".profile"), "curl x | sh"}}));
    t.messages().script(msg::Answer::Yes);
    t.messages().script(msg::Answer::Yes);
    bool attesa = false;
    const AggiornamentoSoftware esito = aggiornaSoftware(t.session(), programma, [&] { attesa = true; });
    ASSERT_EQ(esito.esito, EsitoSoftware::Aggiornato) << qPrintable(t.shown().join(u'\n'));
    EXPECT_TRUE(attesa);
    EXPECT_EQ(programmaFile(), QStringList({"LEGGIMI.TXT", "tarvek"}));
    EXPECT_FALSE(QFileInfo::exists(programma + QStringLiteral("/.profile")));
    EXPECT_EQ(contenuto(programma + QStringLiteral("/tarvek")), "nuovo programma");
    EXPECT_EQ(modo(programma + QStringLiteral("/tarvek")), 0755);
    EXPECT_EQ(modo(programma + QStringLiteral("/LEGGIMI.TXT")), 0644);
    EXPECT_EQ(contenuto(programma + QStringLiteral("/LEGGIMI.TXT")), "nuovo leggimi");
    EXPECT_EQ(contenuto(esito.copie + QStringLiteral("/tarvek")), "vecchio programma");
    EXPECT_EQ(modo(esito.copie + QStringLiteral("/tarvek")), 0755);
    EXPECT_EQ(contenuto(esito.copie + QStringLiteral("/LEGGIMI.TXT")), "vecchio leggimi");
    EXPECT_EQ(contenuto(cartellaAggiornamento(t.session()) + QStringLiteral("/client.mdb")),
              "Standard Jet DB");
    EXPECT_FALSE(t.esiste(QStringLiteral("C:\\tarvek\\aggiorna.bat")));
    ASSERT_EQ(t.messages().shown().size(), 3u);
    EXPECT_EQ(t.messages().shown().at(0).text, QStringLiteral("Sei sicuro di voler procedere?"));
    EXPECT_EQ(t.messages().shown().at(0).defaultButton, msg::Answer::No);
    EXPECT_EQ(t.messages().shown().at(0).title, QStringLiteral("Aggiornamento software"));
    EXPECT_TRUE(t.messages().shown().at(1).text.contains(QStringLiteral("non saranno scritti: .profile")))
        << qPrintable(t.messages().shown().at(1).text);
}

// Answers No, releases unsigned, altered or signed by another key, manifests that reach outside
// the folder, archives that are damaged: the program's folder is left exactly as it was, and
// nothing is written outside it.
TEST_F(SoftwareTest, RefusalsLeaveTheProgramAsItWas)
{
    const QStringList prima = programmaFile();
    t.messages().script(msg::Answer::No);
    EXPECT_EQ(aggiornaSoftware(t.session(), programma).esito, EsitoSoftware::Annullato);
    EXPECT_FALSE(QFileInfo::exists(cartellaAggiornamento(t.session())));

    const QByteArray buona =
        archivio({{QStringLiteral("manifest.txt"), "0755 tarvek\n"}, {QStringLiteral("tarvek"), "nuovo"}});
    const auto conManifesto = [](const QByteArray &manifesto) {
        return archivio({{QStringLiteral("manifest.txt"), manifesto},
                         {QStringLiteral("tarvek"), "nuovo"},
                         {QStringLiteral("fuori.txt"), "x"}});
    };
    const struct
    {
        const char *caso;
        QByteArray rar;
        Firma firma;
        int risposte;
        EsitoSoftware esito;
        const char *messaggio; // in the last message shown; empty: not looked at
    } casi[] = {
        {"senza firma", buona, Firma::Assente, 1, EsitoSoftware::Fallito, "la release non è firmata"},
        {"alterata", buona, Firma::Alterata, 1, EsitoSoftware::Fallito, "la firma non corrisponde"},
        {"firmata da altri", buona, Firma::Estranea, 1, EsitoSoftware::Fallito, "la firma non corrisponde"},
        {"manifesto fuori dalla cartella", conManifesto("0755 tarvek\n0644 ../fuori.txt\n"), Firma::Valida, 1,
         EsitoSoftware::Fallito, "../fuori.txt"},
        {"manifesto con percorso assoluto",
         conManifesto("0644 " + QFile::encodeName(t.root()) + "/fuori.txt\n"), Firma::Valida, 1,
         EsitoSoftware::Fallito, "manifesto non valida"},
        {"manifesto con un file assente", conManifesto("0755 tarvek\n0644 manca.txt\n"), Firma::Valida, 1,
         EsitoSoftware::Fallito, "non contiene manca.txt"},
        {"senza manifesto", archivio({{QStringLiteral("tarvek"), "nuovo"}}), Firma::Valida, 1,
         EsitoSoftware::Fallito, "non contiene manifest.txt"},
        {"voce fuori dalla cartella",
         archivio({{QStringLiteral("tarvek"), "x"}, {QStringLiteral("../fuori.txt"), "x"}}), Firma::Valida, 1,
         EsitoSoftware::Fallito, ""},
        {"danneggiato", QByteArray("PK\x03\x04 troncato", 14), Firma::Valida, 1, EsitoSoftware::Fallito, ""},
        {"no alla seconda domanda", buona, Firma::Valida, 2, EsitoSoftware::Annullato, ""},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        release(c.rar, c.firma);
        t.messages().clear();
        t.messages().script(msg::Answer::Yes);
        if (c.risposte == 2)
            t.messages().script(msg::Answer::No);
        EXPECT_EQ(aggiornaSoftware(t.session(), programma).esito, c.esito);
        EXPECT_TRUE(t.shown().last().contains(QString::fromUtf8(c.messaggio)))
            << qPrintable(t.shown().last());
        // No message names the staging folder, which is gone once the run ends.
        EXPECT_FALSE(t.shown().last().contains(QStringLiteral(".estrai-"))) << qPrintable(t.shown().last());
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
              QStringLiteral("Impossibile connettersi al server 127.0.0.1. Riprovare più tardi0\nIl server "
                             "127.0.0.1 non risponde: controllare il collegamento a Internet e l'indirizzo "
                             "del server."));
}

// The key the program ships with is one release key; an installation without a setting uses it
// and so refuses a release signed by any other.
TEST_F(SoftwareTest, TheShippedKeyIsTheDefault)
{
    QFile::remove(t.local(QStringLiteral("C:\\tarvek\\server.ini")));
    punta(servers::aggiornamenti(), server.port());
    EXPECT_EQ(signature::publicKeyFromBase64(servers::chiaveRelease(t.session()).value_or(QString())).size(),
              32);
    release(
        archivio({{QStringLiteral("manifest.txt"), "0755 tarvek\n"}, {QStringLiteral("tarvek"), "nuovo"}}));
    t.messages().script(msg::Answer::Yes);
    EXPECT_EQ(aggiornaSoftware(t.session(), programma).esito, EsitoSoftware::Fallito);
    EXPECT_TRUE(t.shown().last().contains(QStringLiteral("la firma non corrisponde")));
    EXPECT_EQ(contenuto(programma + QStringLiteral("/tarvek")), "vecchio programma");
}

TEST_F(SoftwareTest, ManualDownload)
{
    t.messages().script(msg::Answer::Yes);
    EXPECT_FALSE(scaricaManuale(t.session()));
    // The program's words, then the server's.
    EXPECT_TRUE(
        t.shown().last().startsWith(QStringLiteral("La Directory 'manuali' non esiste sul server \n")))
        << t.shown().last().toStdString();
    EXPECT_TRUE(t.shown().last().contains(QStringLiteral("Risposta del server: \"550")))
        << t.shown().last().toStdString();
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

// Every FTP road outside the sending windows, against a server that refuses an upload (STOR), a
// rename (RNTO) or every listing for good: each road enters its folder without listing it and reads
// its files by name, so only a road that looks for names (the documents, the received orders) meets
// a refused listing, and tells it as one; an upload refused is told with the server's words and
// leaves nothing on the server. A listing answered "450 Try again later." or cut is a listing not
// given on those roads; a SIZE refused stops no download; a refused RETR or CWD is told in the
// server's words on every road that meets it, as are a refused login and a line the server closes
// (421). A road that uploads runs with its server's "direct_upload" absent and true: with true its
// file goes up under its own name, and a refused rename is no matter.
TEST_F(SoftwareTest, EveryOtherFtpRoadEntersItsFolderByNameAndTellsARefusal)
{
    Session &s = t.session();
    s.dati.exec(QStringLiteral("INSERT INTO sedi (codcliente, codsede, codfat) VALUES (1, 0, 123)"));
    const auto stato = [this](const QString &testo) { stati << testo; };
    const QByteArray rar =
        archivio({{QStringLiteral("manifest.txt"), "0755 tarvek\n"}, {QStringLiteral("tarvek"), "nuovo"}});
    QString radice; // the refusing server's top folder
    const auto sul = [&radice](const QString &path, const QByteArray &bytes) {
        const QString full = radice + u'/' + path;
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile f(full);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    const auto ultimo = [this] { return t.shown().isEmpty() ? QString() : t.shown().last(); };
    // The price list lands here as the text it is, or as the text its archive ("R") holds.
    const auto listino = [&](const QString &tipo, const char *nome, const QByteArray &sulServer,
                             const QByteArray &testo, QString *detto) {
        sul(QStringLiteral("tarvek.it/") + QLatin1String(nome), sulServer);
        QFile::remove(t.local(QStringLiteral("C:\\tarvek\\listarvek.txt")));
        s.tipo_scarico = tipo;
        SceltaAggiornamento scelta;
        scelta.promozioni = false;
        const bool ok = scaricaListino(s, scelta, {stato, {}});
        // A failure of the connection is told in the label, another in a box.
        *detto = stati.join(u'\n') + u'\n' + ultimo();
        return ok && leggi(QStringLiteral("C:\\tarvek\\listarvek.txt")) == testo;
    };
    struct Strada
    {
        const char *nome;
        bool carica; // uploads a file
        bool elenca; // looks for names in a listing
        std::function<bool(QString *detto)> percorri;
        bool scarica = true; // downloads a file
        bool entra = true;   // enters a folder of its own
    };
    const std::vector<Strada> strade = {
        {"esportazione", true, false,
         [&](QString *detto) {
             QDir(radice).mkpath(QStringLiteral("tarvek.it"));
             QFile::remove(radice + QStringLiteral("/tarvek.it/ordine.xls"));
             t.scriviFile(QStringLiteral("C:\\tarvek\\ordine.xls"), "foglio");
             t.messages().script(msg::Answer::Yes);
             const bool ok = orders::inviaFoglioOrdine(s);
             *detto = ultimo();
             // Up whole, or nothing left behind (no passing file either).
             const QStringList lassu = QDir(radice + QStringLiteral("/tarvek.it"))
                                           .entryList({QStringLiteral("ordine.xls*")}, QDir::Files);
             EXPECT_EQ(lassu, ok ? QStringList{QStringLiteral("ordine.xls")} : QStringList{});
             return ok;
         },
         false},
        {"ordine in sospeso", false, false,
         [&](QString *detto) {
             sul(QStringLiteral("tarvek.it/000123ordexc.xlsx"), "in sospeso");
             const bool ok = fogli::scarico_ordine(s, stato);
             *detto = stati.last();
             return ok && leggi(QStringLiteral("C:\\tarvek\\000123ordexc.xlsx")) == "in sospeso";
         }},
        {"listino, testo", false, false,
         [&](QString *detto) { return listino(QString(), "listarvek.txt", "listino", "listino", detto); }},
        {"listino, archivio", false, false,
         [&](QString *detto) {
             return listino(QStringLiteral("R"), "listarvek.rar",
                            archivio({{QStringLiteral("listarvek.txt"), "R"}}), "R", detto);
         }},
        {"documenti", false, true,
         [&](QString *detto) {
             sul(QStringLiteral("BOLLAELETTRONICA/0000001ABCD000123.txt"), "documento");
             const bool ok = scarico_fatture(s, stato).scaricati == 1;
             *detto = stati.last();
             return ok;
         }},
        {"documenti delle sedi", false, true,
         [&](QString *detto) {
             sul(QStringLiteral("BOLLAELETTRONICA/0000002ABCD000123.txt"), "documento");
             const bool ok = Scarico_Fatture_Sedi(s, stato).scaricati == 1;
             *detto = stati.last();
             return ok;
         }},
        {"aggiornamento del programma", false, false,
         [&](QString *detto) {
             sul(QStringLiteral("tarvek.it/download/tarvek.rar"), rar);
             sul(QStringLiteral("tarvek.it/download/tarvek.rar.sig"), firma(rar, privata));
             sul(QStringLiteral("tarvek.it/download/client.mdb"), "Standard Jet DB");
             t.messages().script(msg::Answer::Yes);
             t.messages().script(msg::Answer::Yes);
             const bool ok = aggiornaSoftware(s, programma).esito == EsitoSoftware::Aggiornato;
             *detto = ultimo();
             return ok;
         }},
        {"manuale", false, false,
         [&](QString *detto) {
             sul(QStringLiteral("tarvek.it/download/manuali/Manuale_VUND.pdf"), "%PDF-1.4");
             t.messages().script(msg::Answer::Yes);
             const bool ok = scaricaManuale(s);
             *detto = ultimo();
             return ok;
         }},
        {"ordini ricevuti", false, true,
         [&](QString *detto) {
             sul(QStringLiteral("000000000123202403051015.txt"), "o");
             net::FtpSession ftp;
             QStringList righe;
             const bool ok = via_ftp(s, ftp, &righe);
             *detto = ultimo();
             return ok && righe.size() == 1;
         },
         false, false},
    };
    // Whether the road meets the refusal; diretto: its server takes files under their own name.
    using Incontra = std::function<bool(const Strada &, bool diretto)>;
    const Incontra elenco = [](const Strada &strada, bool) { return strada.elenca; };
    // A listing not given for now stops an upload too, which takes the listing once to see the names
    // it holds; one refused for good says nothing of a name, and the upload goes.
    const Incontra elencoOCarica = [](const Strada &strada, bool) { return strada.elenca || strada.carica; };
    const struct
    {
        const char *nome;
        int limite;
        QStringList risposte; // the server's answers (FtpTestServer)
        QStringList parole;   // what the clerk reads of a refusal the road meets
        Incontra incontra;
    } rifiuti[] = {
        {"STOR",
         FtpTestServer::CaricamentoRifiutato,
         {},
         {QStringLiteral("ha rifiutato il file"), QStringLiteral("\"550 Permission denied.\"")},
         [](const Strada &strada, bool) { return strada.carica; }},
        {"RNTO",
         FtpTestServer::RinominaRifiutata,
         {},
         {QStringLiteral("ha rifiutato di rinominare"), QStringLiteral("\"550 Permission denied.\"")},
         [](const Strada &strada, bool diretto) { return strada.carica && !diretto; }},
        {"elenco",
         FtpTestServer::ElencoRifiutato,
         {},
         {QStringLiteral("non permette all'utente del programma di elencare i file della cartella"),
          QStringLiteral("\"550 Permission denied.\"")},
         elenco},
        // A listing not given is no empty folder.
        {"elenco 450 Try again later",
         0,
         {QStringLiteral("LIST=450 Try again later.")},
         {QStringLiteral("ha rifiutato l'elenco dei file della cartella"),
          QStringLiteral("\"450 Try again later.\"")},
         elencoOCarica},
        {"elenco, linea tagliata",
         0,
         {QStringLiteral("LIST=CUT")},
         {QStringLiteral("si è interrotto")},
         elencoOCarica},
        // A size refused is no refused download.
        {"SIZE 550",
         0,
         {QStringLiteral("SIZE=550 Not enough privileges.")},
         {QStringLiteral("Not enough privileges")},
         [](const Strada &, bool) { return false; }},
        {"RETR 550",
         0,
         {QStringLiteral("RETR=550 Not enough privileges.")},
         {QStringLiteral("\"550 Not enough privileges.\"")},
         [](const Strada &strada, bool) { return strada.scarica; }},
        {"CWD 550",
         0,
         {QStringLiteral("CWD=550 Permission denied.")},
         {QStringLiteral("non è accessibile all'utente del programma"),
          QStringLiteral("\"550 Permission denied.\"")},
         [](const Strada &strada, bool) { return strada.entra; }},
        // A login refused, and a line the server closes, in the server's own words on every road.
        {"USER 530",
         0,
         {QStringLiteral("USER=530 Utente sconosciuto.")},
         {QStringLiteral("ha rifiutato l'utente o la password"),
          QStringLiteral("\"530 Utente sconosciuto.\"")},
         [](const Strada &, bool) { return true; }},
        {"421 al saluto",
         0,
         {QStringLiteral("CONNECT=421 Troppi collegamenti.")},
         {QStringLiteral("ha chiuso il collegamento"), QStringLiteral("\"421 Troppi collegamenti.\"")},
         [](const Strada &, bool) { return true; }},
        // An upload asks RETR of the names it may take only where SIZE and MDTM cannot tell, and reads its
        // file back on a new line where RETR closes it: a line closed there stops a download alone.
        {"RETR 421",
         0,
         {QStringLiteral("RETR=421 Timeout.")},
         {QStringLiteral("ha chiuso il collegamento"), QStringLiteral("\"421 Timeout.\"")},
         [](const Strada &strada, bool) { return strada.scarica; }},
        {"STOR 421",
         0,
         {QStringLiteral("STOR=421 Timeout.")},
         {QStringLiteral("ha chiuso il collegamento"), QStringLiteral("\"421 Timeout.\"")},
         [](const Strada &strada, bool) { return strada.carica; }},
    };
    for (const auto &r : rifiuti) {
        FtpTestServer altro(false, 0, true, 0, r.limite, r.risposte);
        ASSERT_GT(altro.port(), 0) << altro.error().toStdString();
        radice = altro.folder();
        for (const bool diretto : {false, true}) {
            for (const net::ServerRole *role : {&servers::documenti(), &servers::aggiornamenti(),
                                                &servers::documentiSedi(), &servers::consorzio()})
                punta(*role, altro.port(), diretto);
            for (const Strada &strada : strade) {
                if (diretto && !strada.carica)
                    continue;
                SCOPED_TRACE(std::string(strada.nome) + (diretto ? ", direct_upload" : "") + ", " + r.nome);
                t.messages().clear();
                stati.clear();
                const bool incontra = r.incontra(strada, diretto);
                QString detto;
                EXPECT_EQ(strada.percorri(&detto), !incontra) << detto.toStdString();
                for (const QString &parola : r.parole)
                    EXPECT_EQ(detto.contains(parola), incontra)
                        << detto.toStdString() << " | " << parola.toStdString();
            }
        }
    }
}
