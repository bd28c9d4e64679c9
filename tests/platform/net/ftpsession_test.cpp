#include "platform/files/textfile.h"
#include "platform/net/ftpsession.h"
#include "platform/net/serversettings.h"
#include "platform/net/smtpsender.h"
#include "support/childprocess.h"
#include "support/fulldisk.h"
#include "support/testservers.h"

#include <arpa/inet.h>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void write(const QString &path, const QByteArray &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// The test account on a loopback port.
net::Endpoint accountAt(int port)
{
    net::Endpoint e;
    e.host = QStringLiteral("127.0.0.1");
    e.port = port;
    e.user = FtpTestServer::user();
    e.password = FtpTestServer::password();
    return e;
}

net::Endpoint account(const FtpTestServer &server)
{
    net::Endpoint e = accountAt(server.port());
    e.allowPlain = true;
    return e;
}

// Runs transfers right here and keeps what it was told; stops when asked to.
class Recorder : public net::TransferWatch
{
public:
    void run(const std::function<void()> &transfer) override { transfer(); }
    bool progress(qint64 done, qint64 total) override
    {
        seen.emplace_back(done, total);
        return !(stopAfter >= 0 && done > stopAfter);
    }
    std::vector<std::pair<qint64, qint64>> seen;
    qint64 stopAfter = -1;
};

} // namespace

// The whole road of a session: folders, listing, transfers both ways, deletions by pattern.
TEST(FtpSession, FoldersTransfersAndPatterns)
{
    FtpTestServer server;
    ASSERT_GT(server.port(), 0) << server.error().toStdString();
    QDir(server.folder()).mkpath(QStringLiteral("sito/AGENTI/ROSSI "));
    write(server.folder() + QStringLiteral("/sito/a123456.txt"), "uno");
    write(server.folder() + QStringLiteral("/sito/B123456.TXT"), "due");
    write(server.folder() + QStringLiteral("/sito/c999999.txt"), "tre");
    QTemporaryDir local;

    net::FtpSession ftp;
    ASSERT_TRUE(ftp.connect(account(server))) << ftp.lastError().toStdString();
    ASSERT_TRUE(ftp.changeFolder(QStringLiteral("sito")));
    QStringList names;
    ASSERT_TRUE(ftp.list(&names));
    names.sort();
    EXPECT_EQ(names, (QStringList{"AGENTI", "B123456.TXT", "a123456.txt", "c999999.txt"}));

    int count = -1;
    ASSERT_TRUE(ftp.get(QStringLiteral("c999999.txt"), local.filePath("copia.txt")));
    EXPECT_EQ(readAll(local.filePath("copia.txt")), "tre");

    // A folder name with a trailing blank is kept as it is.
    ASSERT_TRUE(ftp.changeFolder(QStringLiteral("AGENTI/ROSSI ")));
    write(local.filePath("ordine.xls"), QByteArray(100000, 'x'));
    ASSERT_TRUE(ftp.put(local.filePath("ordine.xls"), QStringLiteral("ordine.xls")));
    EXPECT_EQ(readAll(server.folder() + QStringLiteral("/sito/AGENTI/ROSSI /ordine.xls")),
              QByteArray(100000, 'x'));
    // Nothing is left of the passing name.
    EXPECT_EQ(QDir(server.folder() + QStringLiteral("/sito/AGENTI/ROSSI ")).entryList(QDir::Files),
              QStringList{"ordine.xls"});

    ASSERT_TRUE(ftp.changeFolder(QStringLiteral("/sito")));
    EXPECT_EQ(ftp.folder(), QStringLiteral("/sito"));
    ASSERT_TRUE(ftp.removeMatching(QStringLiteral("?123456.*"), &count));
    EXPECT_EQ(count, 2);
    ASSERT_TRUE(ftp.remove(QStringLiteral("c999999.txt")));
    EXPECT_EQ(QDir(server.folder() + QStringLiteral("/sito")).entryList(QDir::Files), QStringList{});
    ftp.disconnect();
    EXPECT_FALSE(ftp.list(&names));
}

// A server whose SIZE answer is one byte more than the file: a download trusts the answer and
// fails; the read-back of an upload takes the file as the server hands it over, whole.
TEST(FtpSession, AReadBackTakesTheFileWhateverSizeSays)
{
    FtpTestServer server(false, 0, true, 0, FtpTestServer::DimensioneSbagliata);
    ASSERT_GT(server.port(), 0) << server.error().toStdString();
    write(server.folder() + QStringLiteral("/ordine.txt"), "uno\r\nFINE FILE\r\n");
    QTemporaryDir local;
    net::FtpSession ftp;
    ASSERT_TRUE(ftp.connect(account(server))) << ftp.lastError().toStdString();
    qint64 bytes = 0;
    ASSERT_TRUE(ftp.size(QStringLiteral("ordine.txt"), &bytes));
    EXPECT_EQ(bytes, 17);
    EXPECT_FALSE(ftp.get(QStringLiteral("ordine.txt"), local.filePath("scaricato.txt")));
    ASSERT_TRUE(ftp.readBack(QStringLiteral("ordine.txt"), local.filePath("riletto.txt")))
        << ftp.lastError().toStdString();
    EXPECT_EQ(readAll(local.filePath("riletto.txt")), "uno\r\nFINE FILE\r\n");
}

// Only plain file names are taken from a listing; the rest is set apart, as listed.
TEST(FtpSession, ListingTakesPlainFileNames)
{
    QStringList skipped;
    EXPECT_EQ(net::listedNames(".\r\n..\r\na.txt\r\n ..\\b.txt \r\nsito/c.txt\r\n\r\n/etc/passwd\nd..e\n",
                               &skipped),
              (QStringList{"a.txt", "d..e"}));
    EXPECT_EQ(skipped, (QStringList{".", "..", "..\\b.txt", "sito/c.txt", "/etc/passwd"}));
    // A zero or another control character inside a name: the file system would take another name.
    EXPECT_EQ(net::listedNames(QByteArray(".\0v\na\x1b.txt\n:x.txt\n", 17)), QStringList());
    // A server that answers with the listed folder in front: the entries are the names after it;
    // another folder in front is still set apart.
    skipped.clear();
    EXPECT_EQ(net::listedNames("tarvek.it/tarvek/A.TXT\r\n/tarvek.it/tarvek/B.TXT\r\ntarvek/C.TXT\r\n"
                               "altro/D.TXT\r\n/etc/passwd\r\ntarvek/../E.TXT\r\ntarvek/\r\n",
                               &skipped, {QStringLiteral("tarvek.it"), QStringLiteral("tarvek")}),
              (QStringList{"A.TXT", "B.TXT", "C.TXT"}));
    EXPECT_EQ(skipped, (QStringList{"altro/D.TXT", "/etc/passwd", "tarvek/../E.TXT", "tarvek/"}));
}

// Every failing step comes back in the user's words, names the server and changes nothing; the
// library's and the server's own words go to the error log.
TEST(FtpSession, FailuresInTheUsersWordsDetailInTheLog)
{
    FtpTestServer server;
    ASSERT_GT(server.port(), 0) << server.error().toStdString();
    SilentListener silent;
    ASSERT_GT(silent.port(), 0);
    QTemporaryDir local;
    const QString log = local.filePath(QStringLiteral("errori.log"));

    struct Caso
    {
        const char *nome;
        std::function<bool(net::FtpSession &, net::Endpoint &)> passo;
        net::Problem problem;
        QString words;  // in what the user reads
        QString detail; // in the log
    };
    const auto connected = [](net::FtpSession &ftp, net::Endpoint &e) { return ftp.connect(e); };
    const std::vector<Caso> casi = {
        {"password sbagliata",
         [](net::FtpSession &ftp, net::Endpoint &e) {
             e.password = QStringLiteral("sbagliata");
             return ftp.connect(e);
         },
         net::Problem::Login, QStringLiteral("ha rifiutato l'utente o la password"), QStringLiteral("530")},
        {"cartella assente",
         [&](net::FtpSession &ftp, net::Endpoint &e) {
             return connected(ftp, e) && ftp.changeFolder(QStringLiteral("manca"));
         },
         net::Problem::Folder, QStringLiteral("la cartella non esiste"), QStringLiteral("550")},
        {"file assente",
         [&](net::FtpSession &ftp, net::Endpoint &e) {
             return connected(ftp, e) && ftp.get(QStringLiteral("manca.txt"), local.filePath("manca.txt"));
         },
         net::Problem::NotFound, QStringLiteral("non esiste sul server"), QStringLiteral("550")},
        {"nessuno in ascolto",
         [](net::FtpSession &ftp, net::Endpoint &e) {
             e.port = closedPort();
             return ftp.connect(e);
         },
         net::Problem::Unreachable, QStringLiteral("non risponde"), QStringLiteral("onnect")},
        {"server muto",
         [&](net::FtpSession &ftp, net::Endpoint &e) {
             e.port = silent.port();
             e.connectTime = std::chrono::seconds(1);
             return ftp.connect(e);
         },
         net::Problem::Stalled, QStringLiteral("non risponde più"), QStringLiteral("imed out")},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        QFile::remove(log);
        net::Endpoint e = account(server);
        e.logFile = log;
        net::FtpSession ftp;
        EXPECT_FALSE(c.passo(ftp, e));
        EXPECT_EQ(ftp.lastFailure().problem, c.problem);
        EXPECT_TRUE(ftp.lastError().contains(c.words)) << ftp.lastError().toStdString();
        EXPECT_TRUE(ftp.lastError().contains(QStringLiteral("127.0.0.1"))) << ftp.lastError().toStdString();
        for (const char *english : {"Access denied", "denied you", "Couldn't", "imed out"})
            EXPECT_FALSE(ftp.lastError().contains(QLatin1String(english))) << ftp.lastError().toStdString();
        const QByteArray logged = readAll(log);
        EXPECT_TRUE(logged.contains(c.detail.toUtf8())) << logged.toStdString();
        EXPECT_FALSE(logged.contains(FtpTestServer::password().toUtf8()));
        EXPECT_FALSE(QFile::exists(local.filePath("manca.txt"))); // no empty file left behind
    }
}

// A file the server does not hand over is missing only when the server says so, in its reply or by
// the name's question (answered as a name that cannot be there), never by a listing's silence: a
// listing that hides the file leaves it refused. Busy, not allowed and a refusal in other words are
// told as such, with the server's reply; a folder is missing only when its reply says so.
TEST(FtpSession, ADownloadRefusedIsToldAsTheServerSaidIt)
{
    const struct
    {
        const char *nome;
        int limiti;
        bool sulServer; // the file is there (and listed)
        net::Problem problem;
        QString words; // in what the user reads
        QString reply; // quoted there too
    } casi[] = {
        {"550 assente", 0, false, net::Problem::NotFound, QStringLiteral("non esiste sul server"), {}},
        {"450 occupato", FtpTestServer::LetturaOccupata, true, net::Problem::Busy, QStringLiteral("occupato"),
         QStringLiteral("\"450 File busy.\"")},
        {"550 senza permesso", FtpTestServer::SenzaLettura, true, net::Problem::Refused,
         QStringLiteral("non permette"), QStringLiteral("\"550 Not enough privileges.\"")},
        {"550 permesso negato", FtpTestServer::LetturaNegata, true, net::Problem::Refused,
         QStringLiteral("non permette"), QStringLiteral("550 Permission denied.")},
        {"550 vago, elencato", FtpTestServer::LetturaVaga, true, net::Problem::Refused,
         QStringLiteral("ha rifiutato di consegnare il file"), QStringLiteral("550 Failed to open file.")},
        {"550 vago, non elencato",
         FtpTestServer::LetturaVaga,
         false,
         net::Problem::NotFound,
         QStringLiteral("non esiste sul server"),
         {}},
        {"550 vago, elenco che nasconde", FtpTestServer::LetturaVaga | FtpTestServer::SenzaElenco, true,
         net::Problem::Refused, QStringLiteral("ha rifiutato di consegnare il file"),
         QStringLiteral("550 Failed to open file.")},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        FtpTestServer server(false, 0, true, 0, c.limiti);
        ASSERT_GT(server.port(), 0) << server.error().toStdString();
        QDir(server.folder()).mkpath(QStringLiteral("sito"));
        if (c.sulServer)
            write(server.folder() + QStringLiteral("/sito/ordine.xlsx"), "ordine");
        QTemporaryDir local;
        write(local.filePath("ordine.xlsx"), "di ieri");
        net::FtpSession ftp;
        ASSERT_TRUE(ftp.connect(account(server))) << ftp.lastError().toStdString();
        ASSERT_TRUE(ftp.changeFolder(QStringLiteral("sito"))) << ftp.lastError().toStdString();
        EXPECT_FALSE(ftp.get(QStringLiteral("ordine.xlsx"), local.filePath("ordine.xlsx")));
        EXPECT_EQ(ftp.lastFailure().problem, c.problem) << ftp.lastError().toStdString();
        EXPECT_TRUE(ftp.lastError().contains(c.words)) << ftp.lastError().toStdString();
        EXPECT_TRUE(ftp.lastError().contains(c.reply)) << ftp.lastError().toStdString();
        EXPECT_EQ(readAll(local.filePath("ordine.xlsx")), "di ieri");
        if (c.limiti == 0) {
            EXPECT_FALSE(ftp.changeFolder(QStringLiteral("manca")));
            EXPECT_EQ(ftp.lastFailure().problem, net::Problem::Folder);
            EXPECT_TRUE(ftp.lastError().contains(QStringLiteral("la cartella non esiste.")))
                << ftp.lastError().toStdString();
        }
    }
}

// A transfer cut midway leaves nothing under the name the other side reads; a name the server
// refuses to give leaves no passing file behind.
TEST(FtpSession, UploadTakesItsNameOnlyWhenComplete)
{
    FtpTestServer server;
    ASSERT_GT(server.port(), 0) << server.error().toStdString();
    QTemporaryDir local;
    write(local.filePath("ordine.txt"), QByteArray(8 * 1024 * 1024, 'x'));

    auto recorder = std::make_shared<Recorder>();
    recorder->stopAfter = 0;
    net::Endpoint e = account(server);
    e.watch = recorder;
    net::FtpSession ftp;
    ASSERT_TRUE(ftp.connect(e)) << ftp.lastError().toStdString();
    EXPECT_FALSE(ftp.put(local.filePath("ordine.txt"), QStringLiteral("ORDINE.TXT")));
    EXPECT_EQ(ftp.lastFailure().problem, net::Problem::Cancelled);
    EXPECT_FALSE(QFile::exists(server.folder() + QStringLiteral("/ORDINE.TXT")));

    ASSERT_TRUE(QDir(server.folder()).mkdir(QStringLiteral("ORDINE.TXT")));
    write(local.filePath("piccolo.txt"), "ordine");
    net::FtpSession again;
    ASSERT_TRUE(again.connect(account(server)));
    EXPECT_FALSE(again.put(local.filePath("piccolo.txt"), QStringLiteral("ORDINE.TXT")));
    EXPECT_EQ(again.lastFailure().problem, net::Problem::Refused) << again.lastError().toStdString();
    EXPECT_FALSE(QFile::exists(server.folder() + QStringLiteral("/ORDINE.TXT.part")));
}

// A server that refuses for good. A folder it will not list is entered all the same and its files
// read by name; the listing itself is told as a refused listing. An upload (STOR) or its rename
// (RNTO) refused is a refusal (nothing arrived) with the server's words, and leaves nothing under
// either name; a rename refused is no matter to an upload under the file's own name. errori.log
// says what the user read.
TEST(FtpSession, APermanentRefusalIsToldWithTheServersWords)
{
    QTemporaryDir local;
    const QString log = local.filePath(QStringLiteral("errori.log"));
    write(local.filePath("ordine.txt"), "ordine\r\n");
    enum class Passo
    {
        Elenco,
        Caricamento,
        CaricamentoDiretto
    };
    const struct
    {
        const char *nome;
        int limite;
        Passo passo;
        QString parole; // empty: the step succeeds
    } casi[] = {
        {"elenco", FtpTestServer::ElencoRifiutato, Passo::Elenco,
         QStringLiteral("non permette all'utente del programma di elencare i file della cartella.")},
        {"STOR", FtpTestServer::CaricamentoRifiutato, Passo::Caricamento,
         QStringLiteral("ha rifiutato il file.")},
        {"STOR diretto", FtpTestServer::CaricamentoRifiutato, Passo::CaricamentoDiretto,
         QStringLiteral("ha rifiutato il file.")},
        {"RNTO", FtpTestServer::RinominaRifiutata, Passo::Caricamento,
         QStringLiteral("ha rifiutato di rinominare il file caricato")},
        {"RNTO, diretto", FtpTestServer::RinominaRifiutata, Passo::CaricamentoDiretto, {}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        FtpTestServer server(false, 0, true, 0, c.limite);
        ASSERT_GT(server.port(), 0) << server.error().toStdString();
        QDir(server.folder()).mkpath(QStringLiteral("sito/ordini"));
        write(server.folder() + QStringLiteral("/sito/ordini/listino.txt"), "listino");
        QFile::remove(log);
        net::Endpoint e = account(server);
        e.logFile = log;
        e.directUpload.yes = c.passo == Passo::CaricamentoDiretto;
        net::FtpSession ftp;
        ASSERT_TRUE(ftp.connect(e)) << ftp.lastError().toStdString();
        ASSERT_TRUE(ftp.changeFolder(QStringLiteral("sito/ordini"))) << ftp.lastError().toStdString();
        ASSERT_TRUE(ftp.get(QStringLiteral("listino.txt"), local.filePath("listino.txt")))
            << ftp.lastError().toStdString();
        EXPECT_EQ(readAll(local.filePath("listino.txt")), "listino");
        bool riuscito = false;
        if (c.passo == Passo::Elenco) {
            QStringList nomi;
            riuscito = ftp.list(&nomi);
        } else {
            riuscito = ftp.put(local.filePath("ordine.txt"), QStringLiteral("ORDINE.TXT"));
            QStringList lassu = QDir(server.folder() + QStringLiteral("/sito/ordini")).entryList(QDir::Files);
            lassu.sort();
            EXPECT_EQ(lassu,
                      riuscito ? QStringList({"ORDINE.TXT", "listino.txt"}) : QStringList{"listino.txt"});
        }
        EXPECT_EQ(riuscito, c.parole.isEmpty()) << ftp.lastError().toStdString();
        if (riuscito)
            continue;
        EXPECT_EQ(ftp.lastFailure().problem, net::Problem::Refused);
        for (const QString &parola :
             {c.parole, QStringLiteral(" Risposta del server: \"550 Permission denied.\".")})
            EXPECT_TRUE(ftp.lastError().contains(parola)) << ftp.lastError().toStdString();
        const QString logged = QString::fromUtf8(readAll(log));
        EXPECT_TRUE(logged.contains(ftp.lastError())) << logged.toStdString();
    }
}

// A server that goes away mid-upload is a line that dropped, not a refusal, though the last reply on
// record refused something (the passing file that was not there to delete); small file or large.
TEST(FtpSession, ALineDroppedMidUploadIsNoRefusal)
{
    QTemporaryDir local;
    const QString log = local.filePath(QStringLiteral("errori.log"));
    for (const qsizetype size : {qsizetype(300), qsizetype(8) << 20}) {
        SCOPED_TRACE(size);
        FtpTestServer server(false, 0, true, 1);
        ASSERT_GT(server.port(), 0) << server.error().toStdString();
        QFile::remove(log);
        write(local.filePath("ordine.txt"), QByteArray(size, 'x'));
        net::Endpoint e = account(server);
        e.logFile = log;
        net::FtpSession ftp;
        ASSERT_TRUE(ftp.connect(e)) << ftp.lastError().toStdString();
        EXPECT_FALSE(ftp.put(local.filePath("ordine.txt"), QStringLiteral("ORDINE.TXT")));
        EXPECT_EQ(ftp.lastFailure().problem, net::Problem::Dropped) << ftp.lastFailure().detail.toStdString();
        EXPECT_TRUE(ftp.lastError().contains(QStringLiteral("si è interrotto")))
            << ftp.lastError().toStdString();
        EXPECT_FALSE(ftp.lastError().contains(QStringLiteral("rifiutato"))) << ftp.lastError().toStdString();
        EXPECT_TRUE(readAll(log).contains("550")) << readAll(log).toStdString();
        EXPECT_FALSE(QFile::exists(server.folder() + QStringLiteral("/ORDINE.TXT")));
    }
}

// A slow line that keeps moving is waited for however long the transfer takes, and its
// progress is told in bytes of the whole.
TEST(FtpSession, SlowLineIsNoStall)
{
    FtpTestServer server(false, 100000);
    ASSERT_GT(server.port(), 0) << server.error().toStdString();
    const QByteArray content(250000, 'l');
    write(server.folder() + QStringLiteral("/listino.zip"), content);
    QTemporaryDir local;

    auto recorder = std::make_shared<Recorder>();
    net::Endpoint e = account(server);
    e.stallTime = std::chrono::seconds(1);
    e.watch = recorder;
    net::FtpSession ftp;
    ASSERT_TRUE(ftp.connect(e)) << ftp.lastError().toStdString();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(ftp.get(QStringLiteral("listino.zip"), local.filePath("listino.zip")))
        << ftp.lastError().toStdString();
    EXPECT_GT(clock.elapsed(), 1500); // longer than the stall time
    EXPECT_EQ(readAll(local.filePath("listino.zip")), content);
    ASSERT_FALSE(recorder->seen.empty());
    EXPECT_EQ(recorder->seen.back(), std::make_pair(qint64(content.size()), qint64(content.size())));
}

// A server with its own certificate: refused with the reason while nothing says to trust it;
// trusted by its certificate file or by the fingerprint of its key as server.ini names them.
TEST(FtpSession, ServerWithItsOwnCertificate)
{
    FtpTestServer server(true);
    ASSERT_GT(server.port(), 0) << server.error().toStdString();
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("server.ini"));
    const net::ServerRole role{QStringLiteral("server_ordini"), QStringLiteral("127.0.0.1"), server.port(),
                               FtpTestServer::user(),           FtpTestServer::password(),   QString()};
    const QString hash = publicKeyHash(server.certificate());
    ASSERT_EQ(hash.size(), 64) << hash.toStdString();
    QString wrongHash = hash;
    wrongHash[0] = wrongHash[0] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    QString colons;
    for (int i = 0; i < hash.size(); i += 2)
        colons += (i ? QStringLiteral(":") : QString()) + hash.mid(i, 2).toUpper();

    struct Caso
    {
        const char *nome;
        QString righe; // of the role's group
        bool connects;
        QString words;
    };
    const std::vector<Caso> casi = {
        {"nessuna indicazione", {}, false, QStringLiteral("certificato non riconosciuto")},
        {"file del certificato", QStringLiteral("cafile=") + server.certificate(), true, {}},
        {"impronta", QStringLiteral("fingerprint=") + hash, true, {}},
        {"impronta con i due punti", QStringLiteral("fingerprint=") + colons, true, {}},
        {"impronta di un'altra chiave", QStringLiteral("fingerprint=") + wrongHash, false,
         QStringLiteral("non è quello indicato in server.ini")},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[server_ordini]\r\nhost=127.0.0.1\r\nport=%1\r\nuser=%2\r\n%3\r\n")
                    .arg(server.port())
                    .arg(FtpTestServer::user(), c.righe)
                    .toUtf8());
        f.close();
        net::Endpoint e;
        QString error;
        ASSERT_TRUE(net::ServerSettings(ini).endpoint(role, &e, nullptr, &error)) << error.toStdString();
        net::FtpSession ftp;
        EXPECT_EQ(ftp.connect(e), c.connects) << ftp.lastError().toStdString();
        if (!c.connects) {
            EXPECT_EQ(ftp.lastFailure().problem, net::Problem::Certificate);
            EXPECT_TRUE(ftp.lastError().contains(c.words)) << ftp.lastError().toStdString();
        }
    }

    // A fingerprint that is no SHA-256 is said, not passed over.
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[server_ordini]\nfingerprint=AB:CD\n");
    f.close();
    net::Endpoint e;
    QString error;
    EXPECT_FALSE(net::ServerSettings(ini).endpoint(role, &e, nullptr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("fingerprint"))) << error.toStdString();
}

// Over TLS files move as they do in the clear: the data channel is protected too, and a listing, a
// download and an upload that takes its name once complete all go through.
TEST(FtpSession, FilesMoveOverTls)
{
    FtpTestServer server(true);
    ASSERT_GT(server.port(), 0) << server.error().toStdString();
    QDir(server.folder()).mkpath(QStringLiteral("sito/tarvek"));
    const QByteArray listino(300000, 'p');
    write(server.folder() + QStringLiteral("/sito/listino.zip"), listino);
    QTemporaryDir local;
    const QByteArray ordine = "1234;00042;\r\nFINE FILE\r\n";
    write(local.filePath("ORD00123400042202403050915.TXT"), ordine);

    struct Caso
    {
        const char *nome;
        std::function<bool(net::FtpSession &)> passo;
        std::function<void()> verifica;
    };
    QStringList names;
    const std::vector<Caso> casi = {
        {"elenco", [&](net::FtpSession &ftp) { return ftp.list(&names); },
         [&] {
             names.sort();
             EXPECT_EQ(names, (QStringList{"listino.zip", "tarvek"}));
         }},
        {"scarico",
         [&](net::FtpSession &ftp) {
             return ftp.get(QStringLiteral("listino.zip"), local.filePath(QStringLiteral("listino.zip")));
         },
         [&] { EXPECT_EQ(readAll(local.filePath(QStringLiteral("listino.zip"))), listino); }},
        {"invio con cambio di nome",
         [&](net::FtpSession &ftp) {
             return ftp.changeFolder(QStringLiteral("tarvek")) &&
                    ftp.put(local.filePath("ORD00123400042202403050915.TXT"),
                            QStringLiteral("00123400042202403050915.TXT"));
         },
         [&] {
             const QString cartella = server.folder() + QStringLiteral("/sito/tarvek");
             EXPECT_EQ(readAll(cartella + QStringLiteral("/00123400042202403050915.TXT")), ordine);
             EXPECT_EQ(QDir(cartella).entryList(QDir::Files), QStringList{"00123400042202403050915.TXT"});
         }},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        net::Endpoint e = account(server);
        e.allowPlain = false;
        e.caFile = server.certificate();
        net::FtpSession ftp;
        ASSERT_TRUE(ftp.connect(e)) << ftp.lastError().toStdString();
        ASSERT_TRUE(ftp.changeFolder(QStringLiteral("sito"))) << ftp.lastError().toStdString();
        EXPECT_TRUE(c.passo(ftp)) << ftp.lastError().toStdString();
        c.verifica();
    }
}

// Every server role and the mail server require TLS: a server without it gets no password unless
// its group of server.ini allows a plain server in plain words, and a certificate setting requires
// TLS all the same. The refusal names the setting and the group.
TEST(FtpSession, PasswordsNeverCrossTheLineInClear)
{
    const QString mailUser = QStringLiteral("negozio@example.com"), mailPassword = QStringLiteral("segreta");
    FtpTestServer plainFtp, tlsFtp(true);
    SmtpTestServer plainSmtp(mailUser, mailPassword), tlsSmtp(mailUser, mailPassword, true);
    for (const auto *s : {&plainFtp, &tlsFtp})
        ASSERT_GT(s->port(), 0) << s->error().toStdString();
    for (const auto *s : {&plainSmtp, &tlsSmtp})
        ASSERT_GT(s->port(), 0) << s->error().toStdString();
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("server.ini"));
    QFile attachment(dir.filePath(QStringLiteral("ordine.txt")));
    ASSERT_TRUE(attachment.open(QIODevice::WriteOnly));
    attachment.write("ordine");
    attachment.close();

    enum class Setting
    {
        Nothing,
        CaFile,
        Fingerprint,
        PlainAllowed
    };
    // The group's line for a server whose certificate is at `certificate`.
    auto line = [](Setting setting, const QString &certificate) {
        switch (setting) {
        case Setting::Nothing:
            return QString();
        case Setting::CaFile:
            return QStringLiteral("cafile=") + certificate;
        case Setting::Fingerprint:
            return QStringLiteral("fingerprint=") + publicKeyHash(certificate);
        case Setting::PlainAllowed:
            break;
        }
        return QStringLiteral("allow_plain=true");
    };
    for (const bool tls : {false, true}) {
        for (const Setting setting :
             {Setting::Nothing, Setting::CaFile, Setting::Fingerprint, Setting::PlainAllowed}) {
            SCOPED_TRACE((tls ? "TLS, setting " : "no TLS, setting ") + std::to_string(int(setting)));
            const FtpTestServer &ftpServer = tls ? tlsFtp : plainFtp;
            const SmtpTestServer &smtpServer = tls ? tlsSmtp : plainSmtp;
            // Whichever certificate: a plain server has none to show.
            QFile f(ini);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QStringLiteral("[server_ordini]\nhost=127.0.0.1\nport=%1\nuser=%2\n%3\n"
                                   "[server_posta]\n%4\n")
                        .arg(ftpServer.port())
                        .arg(FtpTestServer::user(), line(setting, tlsFtp.certificate()),
                             line(setting, tlsSmtp.certificate()))
                        .toUtf8());
            f.close();
            const bool connects = tls ? setting == Setting::CaFile || setting == Setting::Fingerprint
                                      : setting == Setting::PlainAllowed;

            const net::ServerRole role{QStringLiteral("server_ordini"), QString(), 0, QString(),
                                       FtpTestServer::password(),       QString()};
            net::Endpoint e;
            QString error;
            ASSERT_TRUE(net::ServerSettings(ini).endpoint(role, &e, nullptr, &error)) << error.toStdString();
            const int ftpLogins = ftpServer.logins();
            net::FtpSession ftp;
            EXPECT_EQ(ftp.connect(e), connects) << ftp.lastError().toStdString();

            net::Endpoint mail;
            mail.host = QStringLiteral("127.0.0.1");
            mail.port = smtpServer.port();
            mail.user = mailUser;
            mail.password = mailPassword;
            ASSERT_TRUE(net::ServerSettings(ini).trust(QStringLiteral("server_posta"), &mail, &error))
                << error.toStdString();
            const int smtpLogins = smtpServer.logins();
            const qsizetype mails = smtpServer.mails().size();
            net::SmtpSender smtp(mail);
            net::Mail m;
            m.from = mailUser;
            m.to = {QStringLiteral("ufficio@example.com")};
            m.subject = QStringLiteral("Ordine");
            m.attachments = {attachment.fileName()};
            EXPECT_EQ(smtp.send(m), connects) << smtp.lastError().toStdString();
            EXPECT_EQ(smtpServer.mails().size(), mails + (connects ? 1 : 0));

            if (!tls) {
                // The password reached the plain server only where allowed.
                EXPECT_EQ(ftpServer.logins() > ftpLogins, connects);
                EXPECT_EQ(smtpServer.logins() > smtpLogins, connects);
                if (setting == Setting::Nothing) {
                    for (const auto &[text, group] :
                         {std::pair{ftp.lastError(), QStringLiteral("[server_ordini]")},
                          std::pair{smtp.lastError(), QStringLiteral("[server_posta]")}}) {
                        EXPECT_TRUE(text.contains(QStringLiteral("allow_plain")) && text.contains(group))
                            << text.toStdString();
                    }
                }
            }
            if (!connects) {
                EXPECT_EQ(ftp.lastFailure().problem, net::Problem::Certificate);
                EXPECT_EQ(smtp.lastFailure().problem, net::Problem::Certificate);
            }
        }
    }
}

// Every yes/no key of server.ini is read by one rule: true, 1, yes or sì (in any case) is yes;
// false, 0 or no, an empty value or no line is no, without a word; any other value ("off",
// "falso", "sí") is refused naming the value, the key and the group. A refused allow_plain stops
// the connection before the password leaves; a refused direct_upload is told and taken for no. A
// file saved in the Windows code page reads the same, and a value refused from it is named as the
// clerk typed it.
TEST(ServerSettings, EveryYesNoKeyReadsOneRule)
{
    FtpTestServer plain;
    ASSERT_GT(plain.port(), 0) << plain.error().toStdString();
    QTemporaryDir dir;
    int n = 0;
    enum Reading
    {
        Yes,
        No,
        Refused
    };
    const struct
    {
        const char *value; // null: no line
        Reading reading;
        bool codePage = false; // the whole file in Windows-1252
    } cases[] = {{"true", Yes},
                 {"1", Yes},
                 {"YES", Yes},
                 {"sì", Yes},
                 {"Sì", Yes},
                 {" yes ", Yes},
                 {"sì", Yes, true},
                 {"SÌ", Yes, true},
                 {"no", No},
                 {"No", No},
                 {"false", No},
                 {"FALSE", No},
                 {"0", No},
                 {" no ", No},
                 {"no", No, true},
                 {"", No},
                 {nullptr, No},
                 {"off", Refused},
                 {"falso", Refused},
                 {"2", Refused},
                 {"sí", Refused},
                 {"sí", Refused, true},
                 {"però", Refused, true},
                 {"non", Refused}};
    const QString group = QStringLiteral("server_ordini");
    for (const char *key : {"allow_plain", "direct_upload"}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(key);
            SCOPED_TRACE(c.value ? c.value : "(no line)");
            SCOPED_TRACE(c.codePage ? "Windows-1252" : "UTF-8");
            // A folder per case: QSettings keeps a file it read and takes it as unchanged while its
            // size and time are, and two cases can be written within one second at one size.
            const QString ini = dir.filePath(QString::number(++n) + QStringLiteral("/server.ini"));
            QDir().mkpath(QFileInfo(ini).absolutePath());
            QFile f(ini);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QString text = QStringLiteral("[server_ordini]\r\nhost=127.0.0.1\r\nport=%1\r\nuser=%2\r\n"
                                          "; cartella dell'ufficio contabilità\r\n")
                               .arg(plain.port())
                               .arg(FtpTestServer::user());
            if (c.value)
                text += QString::fromLatin1(key) + u'=' + QString::fromUtf8(c.value) + QStringLiteral("\r\n");
            f.write(c.codePage ? textfile::toCp1252(text) : text.toUtf8());
            f.close();
            const net::ServerSettings settings(ini);
            const auto namesTheValue = [&](const QString &said) {
                return said.contains(u'"' + QString::fromUtf8(c.value).trimmed() + u'"') &&
                       said.contains(QString::fromLatin1(key)) && said.contains(u'[' + group + u']');
            };
            const net::ServerRole role{group, QString(), 0, QString(), FtpTestServer::password(), QString()};
            net::Endpoint e;
            QString error;
            const int logins = plain.logins();
            const bool ready = settings.endpoint(role, &e, nullptr, &error);
            if (qstrcmp(key, "allow_plain") == 0) {
                // The password never crosses the line unless the value said yes.
                EXPECT_EQ(ready, c.reading != Refused) << error.toStdString();
                if (!ready) {
                    EXPECT_TRUE(namesTheValue(error)) << error.toStdString();
                    EXPECT_EQ(plain.logins(), logins);
                    continue;
                }
                EXPECT_EQ(e.allowPlain, c.reading == Yes);
                net::FtpSession ftp;
                EXPECT_EQ(ftp.connect(e), c.reading == Yes) << ftp.lastError().toStdString();
                EXPECT_EQ(plain.logins() > logins, c.reading == Yes);
            } else {
                // Taken into the endpoint every connection to the server is made with.
                ASSERT_TRUE(ready) << error.toStdString();
                const net::YesNo &direct = e.directUpload;
                EXPECT_EQ(direct.yes, c.reading == Yes);
                EXPECT_EQ(settings.value(role).directUpload, c.reading == Yes);
                if (c.reading == Refused)
                    EXPECT_TRUE(namesTheValue(direct.refused)) << direct.refused.toStdString();
                else
                    EXPECT_TRUE(direct.refused.isEmpty()) << direct.refused.toStdString();
            }
        }
    }
}

// A download that does not fit on the disk fails naming the file and the cause; the file that was
// there stays whole and nothing half-written is left.
TEST(FtpSession, AFullDiskKeepsTheOldFile)
{
    FtpTestServer server;
    ASSERT_GT(server.port(), 0) << server.error().toStdString();
    write(server.folder() + QStringLiteral("/listino.zip"), QByteArray(100000, 'n'));
    QTemporaryDir local;
    const QString target = local.filePath("listino.zip");
    write(target, "vecchio");

    net::FtpSession ftp;
    ASSERT_TRUE(ftp.connect(account(server))) << ftp.lastError().toStdString();
    {
        const FileSizeLimit fullDisk(98304);
        EXPECT_FALSE(ftp.get(QStringLiteral("listino.zip"), target));
    }
    EXPECT_EQ(ftp.lastFailure().problem, net::Problem::LocalFile);
    EXPECT_TRUE(ftp.lastError().contains(target) && ftp.lastError().contains(QStringLiteral("disco pieno")))
        << ftp.lastError().toStdString();
    EXPECT_EQ(readAll(target), "vecchio");
    EXPECT_EQ(QDir(local.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A download whose program was ended midway left its temporary beside the target; the next
// download of that target settles it. The temporary of another file and other hidden files stay.
TEST(FtpSession, TheNextDownloadSettlesAKilledOnesTemporary)
{
    FtpTestServer server;
    ASSERT_GT(server.port(), 0) << server.error().toStdString();
    write(server.folder() + QStringLiteral("/listino.zip"), QByteArray(300000, 'n'));
    QTemporaryDir local;
    const QString target = local.filePath("listino.zip");
    write(target, "vecchio");
    write(local.filePath(".ordine.txt.Ab12Cd"), "di un altro file");
    write(local.filePath(".listino.zip.copia"), "del negozio");

    // Ends the program once the download is under way.
    class Killer : public net::TransferWatch
    {
    public:
        void run(const std::function<void()> &transfer) override { transfer(); }
        bool progress(qint64 done, qint64) override
        {
            if (done > 1000)
                ::_exit(0);
            return true;
        }
    };
    ASSERT_EQ(exitCodeInChild([&] {
                  net::Endpoint e = account(server);
                  e.watch = std::make_shared<Killer>();
                  net::FtpSession ftp;
                  if (!ftp.connect(e))
                      return 2;
                  ftp.get(QStringLiteral("listino.zip"), target);
                  return 3;
              }),
              0);
    const QStringList left = QDir(local.path()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(left.size(), 4) << left.join(u' ').toStdString();
    EXPECT_EQ(readAll(target), "vecchio");

    net::FtpSession ftp;
    ASSERT_TRUE(ftp.connect(account(server))) << ftp.lastError().toStdString();
    ASSERT_TRUE(ftp.get(QStringLiteral("listino.zip"), target)) << ftp.lastError().toStdString();
    EXPECT_EQ(readAll(target), QByteArray(300000, 'n'));
    EXPECT_EQ(QDir(local.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral(".listino.zip.copia"), QStringLiteral(".ordine.txt.Ab12Cd"),
                           QStringLiteral("listino.zip")}));
}

// A server that lists more names than a folder of the shop's ever holds is refused, not read whole.
TEST(FtpSession, AnEndlessListingIsRefused)
{
    FtpTestServer server;
    ASSERT_GT(server.port(), 0) << server.error().toStdString();
    const QString name = QString(180, u'x');
    const int files = int(net::FtpSession::maxListing / name.size()) + 100;
    for (int i = 0; i < files; ++i)
        QFile(server.folder() + u'/' + name + QString::number(i)).open(QIODevice::WriteOnly);

    net::FtpSession ftp;
    ASSERT_TRUE(ftp.connect(account(server))) << ftp.lastError().toStdString();
    QStringList names;
    EXPECT_FALSE(ftp.list(&names));
    EXPECT_TRUE(names.isEmpty());
    EXPECT_TRUE(ftp.lastError().contains(QStringLiteral("troppo lungo"))) << ftp.lastError().toStdString();
}

// A line that moves a few bytes a second is stalled: it is given up after the stall time.
TEST(FtpSession, ATrickleIsAStall)
{
    FtpTestServer server(false, 20);
    ASSERT_GT(server.port(), 0) << server.error().toStdString();
    write(server.folder() + QStringLiteral("/listino.zip"), QByteArray(20000, 'l'));
    QTemporaryDir local;
    net::Endpoint e = account(server);
    e.stallTime = std::chrono::seconds(2);
    net::FtpSession ftp;
    ASSERT_TRUE(ftp.connect(e)) << ftp.lastError().toStdString();
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(ftp.get(QStringLiteral("listino.zip"), local.filePath("listino.zip")));
    EXPECT_EQ(ftp.lastFailure().problem, net::Problem::Stalled) << ftp.lastError().toStdString();
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_FALSE(QFile::exists(local.filePath("listino.zip")));
}

namespace {

// A loopback server that accepts every connection and never says a word: no greeting, no reply.
class MuteServer
{
public:
    MuteServer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            ::listen(m_fd, 8) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            for (int c; (c = ::accept(m_fd, nullptr, nullptr)) >= 0;)
                m_accepted.push_back(c);
        });
    }
    ~MuteServer()
    {
        ::shutdown(m_fd, SHUT_RDWR); // wakes the accept
        if (m_thread.joinable())
            m_thread.join();
        for (int c : m_accepted)
            ::close(c);
        ::close(m_fd);
    }
    int port() const { return m_port; }
    int accepted() const { return int(m_accepted.size()); }

private:
    int m_fd = -1;
    int m_port = 0;
    std::thread m_thread;
    std::vector<int> m_accepted;
};

} // namespace

// A server that takes the connection and never greets is given up after the stall time, not after
// the time allowed to connect, by the FTP session as by the mail: the greeting is an answer waited
// for like any other.
TEST(Connessione, AServerThatNeverGreetsIsGivenUpAfterTheStallTime)
{
    struct Caso
    {
        const char *nome;
        std::function<net::Failure(const net::Endpoint &)> collega;
    };
    const Caso casi[] = {
        {"FTP",
         [](const net::Endpoint &e) {
             net::FtpSession ftp;
             EXPECT_FALSE(ftp.connect(e));
             return ftp.lastFailure();
         }},
        {"SMTP",
         [](const net::Endpoint &e) {
             net::SmtpSender sender(e);
             net::Mail mail;
             mail.from = QStringLiteral("negozio@example.com");
             mail.to = {QStringLiteral("ordini@example.com")};
             mail.subject = QStringLiteral("ordine");
             mail.body = QStringLiteral("ordine");
             EXPECT_FALSE(sender.send(mail));
             return sender.lastFailure();
         }},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        MuteServer muto;
        ASSERT_GT(muto.port(), 0);
        net::Endpoint e;
        e.host = QStringLiteral("127.0.0.1");
        e.port = muto.port();
        e.user = QStringLiteral("negozio");
        e.password = QStringLiteral("segreta");
        e.stallTime = std::chrono::seconds(1);
        e.connectTime = std::chrono::seconds(30);
        QElapsedTimer clock;
        clock.start();
        const net::Failure failure = c.collega(e);
        const qint64 ms = clock.elapsed();
        EXPECT_EQ(failure.problem, net::Problem::Stalled) << failure.text.toStdString();
        EXPECT_TRUE(failure.text.contains(QStringLiteral("127.0.0.1"))) << failure.text.toStdString();
        EXPECT_GE(ms, 900);
        EXPECT_LT(ms, 8000) << "waited for the time to connect, not the stall time";
        EXPECT_GE(muto.accepted(), 1);
    }
}

// Every answer of the server read for what it says. A listing is a folder's names only when the
// server gave it (226) or said in words that the folder is empty; "450 Try again later.", a refusal
// or a cut line is a listing not given, the server's words told. A refused SIZE is no refused
// download; a refused CWD is told in the server's words.
TEST(FtpSession, EveryAnswerIsReadForWhatItSays)
{
    enum class Passo
    {
        Elenco,
        Scarico,
        Cartella
    };
    const struct
    {
        const char *nome;
        QString risposta; // FtpTestServer's answer
        int limiti;
        Passo passo;
        bool riesce;
        QString parole; // in lastError() when it fails
    } casi[] = {
        {"LIST 450 Try again later", QStringLiteral("LIST=450 Try again later."), 0, Passo::Elenco, false,
         QStringLiteral("\"450 Try again later.\"")},
        {"LIST 450 No files found", QStringLiteral("LIST=450 No files found."), 0, Passo::Elenco, true, {}},
        {"LIST 550", QStringLiteral("LIST=550 Permission denied."), 0, Passo::Elenco, false,
         QStringLiteral("\"550 Permission denied.\"")},
        {"LIST 226 vuoto", {}, FtpTestServer::SenzaElenco, Passo::Elenco, true, {}},
        {"LIST linea tagliata", QStringLiteral("LIST=CUT"), 0, Passo::Elenco, false,
         QStringLiteral("si è interrotto")},
        {"SIZE 550", QStringLiteral("SIZE=550 Not enough privileges."), 0, Passo::Scarico, true, {}},
        {"SIZE 450", QStringLiteral("SIZE=450 Try again later."), 0, Passo::Scarico, true, {}},
        {"RETR 550", QStringLiteral("RETR=550 Not enough privileges."), 0, Passo::Scarico, false,
         QStringLiteral("\"550 Not enough privileges.\"")},
        {"CWD 550 negato", QStringLiteral("CWD=550 Permission denied."), 0, Passo::Cartella, false,
         QStringLiteral("non è accessibile all'utente del programma. Risposta del server: \"550 Permission "
                        "denied.\"")},
        {"CWD 550 vago", QStringLiteral("CWD=550 Failed to change directory."), 0, Passo::Cartella, false,
         QStringLiteral("Risposta del server: \"550 Failed to change directory.\"")},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        FtpTestServer server(false, 0, true, 0, c.limiti,
                             c.risposta.isEmpty() ? QStringList{} : QStringList{c.risposta});
        ASSERT_GT(server.port(), 0) << server.error().toStdString();
        QDir(server.folder()).mkpath(QStringLiteral("sito"));
        write(server.folder() + QStringLiteral("/ordine.xlsx"), "ordine");
        QTemporaryDir local;
        net::FtpSession ftp;
        ASSERT_TRUE(ftp.connect(account(server))) << ftp.lastError().toStdString();
        QStringList nomi{QStringLiteral("prima")};
        bool riuscito = false;
        switch (c.passo) {
        case Passo::Elenco:
            riuscito = ftp.list(&nomi);
            if (riuscito) {
                EXPECT_EQ(nomi, QStringList{});
            }
            break;
        case Passo::Scarico:
            riuscito = ftp.get(QStringLiteral("ordine.xlsx"), local.filePath("ordine.xlsx"));
            if (riuscito) {
                EXPECT_EQ(readAll(local.filePath("ordine.xlsx")), "ordine");
            }
            break;
        case Passo::Cartella:
            riuscito = ftp.changeFolder(QStringLiteral("sito"));
            break;
        }
        EXPECT_EQ(riuscito, c.riesce) << ftp.lastError().toStdString();
        if (!c.riesce) {
            EXPECT_TRUE(ftp.lastError().contains(c.parole)) << ftp.lastError().toStdString();
        }
    }
}

// A size asked by name: told for a file there, refused in the server's words (a 450 too, which
// libcurl passes over) for one it will not tell.
TEST(FtpSession, ASizeRefusedIsARefusalWithTheServersWords)
{
    for (const QString &risposta :
         {QStringLiteral("450 Try again later."), QStringLiteral("550 Not enough privileges.")}) {
        SCOPED_TRACE(risposta.toStdString());
        FtpTestServer server(false, 0, true, 0, 0, {QStringLiteral("SIZE=") + risposta});
        ASSERT_GT(server.port(), 0) << server.error().toStdString();
        write(server.folder() + QStringLiteral("/ordine.txt"), "ordine");
        net::FtpSession ftp;
        ASSERT_TRUE(ftp.connect(account(server))) << ftp.lastError().toStdString();
        qint64 bytes = -1;
        EXPECT_FALSE(ftp.size(QStringLiteral("ordine.txt"), &bytes));
        EXPECT_EQ(ftp.lastFailure().reply, risposta);
        EXPECT_TRUE(ftp.lastError().contains(risposta)) << ftp.lastError().toStdString();
    }
}

namespace {

// The anonymous account of a vsftpd server, its certificate pinned.
net::Endpoint anonimoSu(const VsftpdServer &server)
{
    net::Endpoint e;
    e.host = QStringLiteral("127.0.0.1");
    e.port = server.port();
    e.user = QStringLiteral("anonymous");
    e.pinnedKey = net::pinnedKeyOf(publicKeyHash(server.certificate()));
    return e;
}

} // namespace

// vsftpd as Debian ships it, FTPS required with TLS 1.3 on offer: every order file arrives whole,
// small and large, under a passing name and under its own, round after round (a TLS 1.3 data
// connection closed with the server's session ticket unread loses the file's last bytes there).
// Its answers for a name tell a file there from a free name, and no upload replaces a file.
TEST(FtpSession, EveryFileReachesVsftpdWhole)
{
    VsftpdServer server;
    if (server.port() == 0)
        GTEST_SKIP() << server.error().toStdString();
    QTemporaryDir local;
    QByteArray grande;
    for (int i = 0; grande.size() < 220 * 1024; ++i)
        grande += QByteArray::number(i * 7919) + ";ARTICOLO;12\r\n";
    const QByteArray piccolo = "ordine\r\nFINE FILE\r\n";
    write(local.filePath("grande.txt"), grande);
    write(local.filePath("piccolo.txt"), piccolo);
    net::Endpoint e = anonimoSu(server);
    for (int giro = 0; giro < 4; ++giro)
        for (const bool diretto : {false, true})
            for (const char *file : {"grande.txt", "piccolo.txt"}) {
                const QString nome = QStringLiteral("%1-%2-%3").arg(giro).arg(diretto).arg(file);
                SCOPED_TRACE(nome.toStdString());
                e.directUpload.yes = diretto;
                net::FtpSession ftp;
                ASSERT_TRUE(ftp.connect(e)) << ftp.lastError().toStdString();
                ASSERT_TRUE(ftp.changeFolder(QStringLiteral("up"))) << ftp.lastError().toStdString();
                EXPECT_TRUE(ftp.put(local.filePath(file), nome)) << ftp.lastError().toStdString();
                EXPECT_EQ(readAll(server.folder() + u'/' + nome), readAll(local.filePath(file)));
            }
    EXPECT_TRUE(QDir(server.folder()).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
    for (const bool diretto : {false, true}) {
        e.directUpload.yes = diretto;
        net::FtpSession ftp;
        ASSERT_TRUE(ftp.connect(e)) << ftp.lastError().toStdString();
        ASSERT_TRUE(ftp.changeFolder(QStringLiteral("up"))) << ftp.lastError().toStdString();
        EXPECT_EQ(ftp.presence(QStringLiteral("0-0-grande.txt")), net::Presence::Present);
        EXPECT_EQ(ftp.presence(QStringLiteral("manca.txt")), net::Presence::Absent)
            << ftp.lastError().toStdString();
        EXPECT_FALSE(ftp.put(local.filePath("piccolo.txt"), QStringLiteral("0-0-grande.txt")));
        EXPECT_EQ(readAll(server.folder() + QStringLiteral("/0-0-grande.txt")), grande);
    }
}

// A name is free only when the server answers it, at the same moment, as it answers a name that
// cannot be there, with permanent refusals, and answers a name that is there otherwise (the passing
// file just stored; else a name the listing shows): in any words, in any language, its path echoed.
// A size, a time or a byte handed over is a file there, and so is a name answered otherwise than the
// absent one. A server that answers a name that is there as the absent one (an account that may not
// ask) says nothing; where no name that is there can be asked (the direct road into an empty
// listing), words of rights keep the name unknown. A 4xx, to any name asked, or a line cut frees
// nothing. The earlier file under its name is never replaced, under a passing name or directly, and a
// free name takes the file.
TEST(FtpSession, ANameIsFreeOnlyWhenTheServerAnswersItAsANameThatCannotBeThere)
{
    using P = net::Presence;
    struct Caso
    {
        std::string nome;
        QStringList risposte; // the server's answers (FtpTestServer::rispondi)
        P prima;              // the earlier file's name
        P nuovo;              // a name no file has
        bool vaPassaggio;     // a file goes up under the free name by its passing name
        QString parole;       // in the words of a name not said free
    };
    const auto mancante = missingAnsweredWith;
    std::vector<Caso> casi = {
        {"le risposte del server, il percorso ripetuto", {}, P::Present, P::Absent, true, {}},
        {"vsftpd",
         {QStringLiteral("SIZE:missing=550 Could not get file size."),
          QStringLiteral("MDTM:missing=550 Could not get file modification time."),
          QStringLiteral("RETR:missing=550 Failed to open file.")},
         P::Present,
         P::Absent,
         true,
         {}},
        {"SIZE 502", {QStringLiteral("SIZE=502 Command not implemented.")}, P::Present, P::Absent, true, {}},
        // A file the account may not read, its time refused: another answer than a missing file's.
        {"un file che non si legge",
         {QStringLiteral("SIZE:there=550 Permission denied."),
          QStringLiteral("MDTM:there=550 Permission denied."),
          QStringLiteral("RETR:there=550 Permission denied.")},
         P::Present,
         P::Absent,
         true,
         {}},
        {"ogni nome negato",
         {QStringLiteral("SIZE=550 Permission denied."), QStringLiteral("MDTM=550 Permission denied."),
          QStringLiteral("RETR=550 Permission denied.")},
         P::Present, // the listing shows it
         P::Unknown,
         false,
         QStringLiteral("RETR \"550 Permission denied.\"")},
        {"ogni nome negato, elenco vuoto",
         {QStringLiteral("SIZE=550 Permission denied."), QStringLiteral("MDTM=550 Permission denied."),
          QStringLiteral("RETR=550 Permission denied."), QStringLiteral("LIST=EMPTY")},
         P::Unknown,
         P::Unknown,
         false,
         QStringLiteral("non dice se c'è un file")},
        // Nothing there to ask on the direct road: words of rights keep a name unknown (the earlier
        // file's size, handed on the same connection, stands for nothing once a refused RETR made the
        // question go on a new one).
        {"diritti per i nomi senza file, elenco vuoto",
         mancante(QStringLiteral("550 Access is denied.")) + QStringList{QStringLiteral("LIST=EMPTY")},
         P::Present, P::Unknown, true, QStringLiteral("MDTM \"550 Access is denied.\"")},
        {"451 e 452 che dicono \"not found\"",
         {QStringLiteral("SIZE=502 Command not implemented."),
          QStringLiteral("MDTM:there=451 Requested action aborted: file not found on the storage."),
          QStringLiteral("RETR:there=452 File not found: no space.")},
         P::Unknown,
         P::Unknown,
         false,
         QStringLiteral("riprovare più tardi")},
        {"450 a ogni nome", mancante(QStringLiteral("450 File not found.")), P::Unknown, P::Unknown, false,
         QStringLiteral("\"450 File not found.\"")},
        {"MDTM tagliato",
         {QStringLiteral("SIZE=502 Command not implemented."), QStringLiteral("MDTM=CUT")},
         P::Unknown,
         P::Unknown,
         false,
         QStringLiteral("si è interrotto")},
    };
    for (const QString &r : wordsOfAMissingFile())
        casi.push_back({r.toStdString(), mancante(r), P::Present, P::Absent, true, {}});
    FtpTestServer server;
    ASSERT_GT(server.port(), 0) << server.error().toStdString();
    QTemporaryDir local;
    write(local.filePath("ordine.txt"), "ordine\r\nFINE FILE\r\n");
    const QString cartella = server.folder() + QStringLiteral("/sito/");
    ASSERT_TRUE(QDir(server.folder()).mkpath(QStringLiteral("sito")));
    // A session in the folder, the answers of the case set once it is in.
    const auto sessione = [&](net::FtpSession &ftp, const QStringList &risposte, bool diretto) {
        server.rispondi({});
        net::Endpoint e = account(server);
        e.directUpload.yes = diretto;
        const bool pronto = ftp.connect(e) && ftp.changeFolder(QStringLiteral("sito"));
        server.rispondi(risposte);
        return pronto;
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        for (const QString &f : QDir(cartella).entryList(QDir::Files))
            QFile::remove(cartella + f);
        write(cartella + QStringLiteral("PRIMA.TXT"), "di un invio precedente");
        net::FtpSession chiede;
        ASSERT_TRUE(sessione(chiede, c.risposte, false)) << chiede.lastError().toStdString();
        EXPECT_EQ(chiede.presence(QStringLiteral("PRIMA.TXT")), c.prima) << chiede.lastError().toStdString();
        EXPECT_EQ(chiede.presence(QStringLiteral("NUOVO.TXT")), c.nuovo) << chiede.lastError().toStdString();
        if (c.nuovo == P::Unknown) {
            EXPECT_TRUE(chiede.lastError().contains(c.parole)) << chiede.lastError().toStdString();
        }
        for (const bool diretto : {false, true}) {
            SCOPED_TRACE(diretto ? "diretto" : "nome di passaggio");
            QFile::remove(cartella + QStringLiteral("NUOVO.TXT"));
            const bool va = diretto ? c.nuovo == P::Absent : c.vaPassaggio;
            for (const char *nome : {"PRIMA.TXT", "NUOVO.TXT"}) {
                net::FtpSession carica;
                ASSERT_TRUE(sessione(carica, c.risposte, diretto)) << carica.lastError().toStdString();
                const bool caricato = carica.put(local.filePath("ordine.txt"), QString::fromLatin1(nome));
                EXPECT_EQ(caricato, va && nome == std::string_view("NUOVO.TXT"))
                    << carica.lastError().toStdString();
                if (!caricato) {
                    EXPECT_EQ(carica.lastFailure().problem, net::Problem::Refused);
                    EXPECT_TRUE(carica.lastError().contains(QStringLiteral("per non sostituir")))
                        << carica.lastError().toStdString();
                }
            }
            server.rispondi({});
            EXPECT_EQ(readAll(cartella + QStringLiteral("PRIMA.TXT")), "di un invio precedente");
            QStringList lassu = QDir(cartella).entryList(QDir::Files);
            lassu.sort();
            EXPECT_EQ(lassu, va ? QStringList({"NUOVO.TXT", "PRIMA.TXT"}) : QStringList{"PRIMA.TXT"});
            if (va) {
                EXPECT_EQ(readAll(cartella + QStringLiteral("NUOVO.TXT")), "ordine\r\nFINE FILE\r\n");
            }
        }
    }
}

// The shop's folder, named with a word of rights ("access", "restricted"), echoed in the server's words
// for a missing file: up under its own name into a listing of none, where nothing there can be asked,
// the folder is put back with the name and the words are of a missing file: the file goes.
TEST(FtpSession, TheFoldersNameSaysNothingOfAFile)
{
    FtpTestServer server;
    ASSERT_GT(server.port(), 0) << server.error().toStdString();
    QTemporaryDir local;
    write(local.filePath("ordine.txt"), "ordine\r\nFINE FILE\r\n");
    for (const char *cartella : {"access", "restricted"}) {
        SCOPED_TRACE(cartella);
        ASSERT_TRUE(QDir(server.folder()).mkpath(QString::fromLatin1(cartella)));
        server.rispondi({});
        net::Endpoint e = account(server);
        e.directUpload.yes = true;
        net::FtpSession ftp;
        ASSERT_TRUE(ftp.connect(e) && ftp.changeFolder(QString::fromLatin1(cartella)))
            << ftp.lastError().toStdString();
        const QString parole = QStringLiteral("550 Impossibile trovare il file specificato in {folder}.");
        server.rispondi({QStringLiteral("LIST=EMPTY"), QStringLiteral("SIZE:missing=") + parole,
                         QStringLiteral("MDTM:missing=") + parole, QStringLiteral("RETR:missing=") + parole});
        EXPECT_TRUE(ftp.put(local.filePath("ordine.txt"), QStringLiteral("NUOVO.TXT")))
            << ftp.lastError().toStdString();
        EXPECT_EQ(readAll(server.folder() + u'/' + QLatin1String(cartella) + QStringLiteral("/NUOVO.TXT")),
                  "ordine\r\nFINE FILE\r\n");
    }
}

// A rename is done only when RNTO is answered with a completion and the name then holds the whole
// file. Every other answer (150, 350, 421, 450, 550, the line cut) and a "250" that did nothing is
// a refusal in the server's words: the passing file removed, or named when it cannot be removed,
// nothing under the name. A rename done whose reply was lost is read back on a new connection and is
// done; one that cannot be read back may have been done (no refusal, the passing name not touched).
// An account that may store and not read: a completed rename shows by the name there and the passing
// one gone. A listing that hides uploads and a read back refused in words that say nothing of the
// file never make a completed rename "not on the server": the name there is the file, and a name the
// server will not say anything of may hold it.
TEST(FtpSession, ARenameIsDoneOnlyWhenTheNameHoldsTheWholeFile)
{
    using L = FtpTestServer::Limite;
    const QString rfc959 =
        QStringLiteral("550 Requested action not taken. File unavailable (e.g., file not found, no access).");
    const QString vago = QStringLiteral("550 Failed to open file.");
    const struct
    {
        const char *nome;
        QString rnto; // the answer to RNTO, empty: the server's own
        int limiti;
        bool fatto;
        net::Problem problem;
        QStringList parole;  // in lastError()
        QStringList restano; // on the server besides the file of the name, when not done
        QStringList altre;   // the server's other answers
        bool preso = false;  // done, the file taken from the server as it got its name
    } casi[] = {
        {"250 fatto", {}, 0, true, net::Problem::None, {}, {}},
        {"250 fatto, senza lettura", {}, L::SenzaLettura, true, net::Problem::None, {}, {}},
        {"150",
         QStringLiteral("150 Ok to send data."),
         0,
         false,
         net::Problem::Refused,
         {QStringLiteral("non ha completato il cambio di nome"), QStringLiteral("\"150 Ok to send data.\"")},
         {}},
        {"250 che non fa nulla",
         QStringLiteral("250 Rename successful."),
         0,
         false,
         net::Problem::Refused,
         {QStringLiteral("Il file ORDINE.TXT non è sul server"),
          QStringLiteral("\"250 Rename successful.\"")},
         {}},
        {"250 che non fa nulla, senza lettura",
         QStringLiteral("250 Rename successful."),
         L::SenzaLettura,
         false,
         net::Problem::Refused,
         {QStringLiteral("\"250 Rename successful.\"")},
         {}},
        {"350",
         QStringLiteral("350 Ready for destination name."),
         0,
         false,
         net::Problem::Refused,
         {QStringLiteral("\"350 Ready for destination name.\"")},
         {}},
        {"421",
         QStringLiteral("421 Timeout."),
         0,
         false,
         net::Problem::Refused,
         {QStringLiteral("ha chiuso il collegamento invece di rinominare"),
          QStringLiteral("\"421 Timeout.\"")},
         {}},
        {"450",
         QStringLiteral("450 Try again later."),
         0,
         false,
         net::Problem::Refused,
         {QStringLiteral("ha rifiutato di rinominare"), QStringLiteral("\"450 Try again later.\"")},
         {}},
        {"550",
         QStringLiteral("550 Permission denied."),
         0,
         false,
         net::Problem::Refused,
         {QStringLiteral("ha rifiutato di rinominare"), QStringLiteral("\"550 Permission denied.\"")},
         {}},
        {"linea tagliata",
         QStringLiteral("CUT"),
         0,
         false,
         net::Problem::Refused,
         {QStringLiteral("si è interrotto durante il cambio di nome")},
         {}},
        {"150, senza cancellare",
         QStringLiteral("150 Ok to send data."),
         L::SenzaCancellazione,
         false,
         net::Problem::Refused,
         {QStringLiteral("resta sul server con il nome ORDINE.TXT.part")},
         {QStringLiteral("ORDINE.TXT.part")}},
        {"fatto, risposta persa", {}, L::RinominaSenzaRisposta, true, net::Problem::None, {}, {}},
        {"fatto, risposta persa, senza lettura",
         {},
         L::RinominaSenzaRisposta | L::SenzaLettura,
         false,
         net::Problem::Dropped,
         {QStringLiteral("Non è stato possibile controllare se il file caricato")},
         {QStringLiteral("ORDINE.TXT")}},
        {"250, RETR \"Failed to open file.\", elenco che nasconde",
         {},
         L::SenzaElenco | L::LetturaVaga,
         true,
         net::Problem::None,
         {},
         {}},
        // Every name answered in RFC 959's words of two classes once renamed, the listing hiding what is
        // there: the server now tells nothing of names, and the file may have arrived.
        {"250, RETR e MDTM del RFC 959, elenco che nasconde",
         {},
         L::SenzaElenco,
         false,
         net::Problem::Dropped,
         {QStringLiteral("Non è stato possibile controllare se il file caricato")},
         {QStringLiteral("ORDINE.TXT")},
         {QStringLiteral("RETR=") + rfc959, QStringLiteral("SIZE=") + rfc959,
          QStringLiteral("MDTM>RNTO=") + rfc959}},
        {"250, RETR e MDTM \"Failed to open file.\", elenco che nasconde",
         {},
         L::SenzaElenco | L::LetturaVaga,
         true,
         net::Problem::None,
         {},
         {},
         {QStringLiteral("MDTM>RNTO=") + vago},
         true},
        {"preso nel cambio di nome, parole di vsftpd",
         {},
         0,
         true,
         net::Problem::None,
         {},
         {},
         {QStringLiteral("RNTO=MOVED"), QStringLiteral("SIZE:missing=550 Could not get file size."),
          QStringLiteral("MDTM:missing=550 Could not get file modification time."),
          QStringLiteral("RETR:missing=550 Failed to open file."),
          QStringLiteral("DELE:missing=550 Delete operation failed.")},
         true},
        {"preso subito dopo il cambio di nome",
         {},
         0,
         true,
         net::Problem::None,
         {},
         {},
         {QStringLiteral("RNTO=MOVED-AFTER")},
         true},
        // Words of rights for every name after the rename, nothing there to ask: it may have arrived.
        {"250, ogni nome negato, elenco che nasconde",
         {},
         L::SenzaElenco,
         false,
         net::Problem::Dropped,
         {QStringLiteral("Non è stato possibile controllare se il file caricato"),
          QStringLiteral("550 Permission denied.")},
         {QStringLiteral("ORDINE.TXT")},
         {QStringLiteral("RETR>RNTO=550 Permission denied."),
          QStringLiteral("SIZE>RNTO=550 Permission denied."),
          QStringLiteral("MDTM>RNTO=550 Permission denied.")}},
    };
    QTemporaryDir local;
    QByteArray ordine;
    for (int i = 0; i < 2000; ++i)
        ordine += QByteArray::number(i) + ";ARTICOLO;12\r\n";
    ordine += "FINE FILE\r\n";
    write(local.filePath("ordine.txt"), ordine);
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        FtpTestServer server(false, 0, true, 0, c.limiti,
                             c.rnto.isEmpty() ? QStringList{}
                                              : QStringList{QStringLiteral("RNTO=") + c.rnto});
        ASSERT_GT(server.port(), 0) << server.error().toStdString();
        server.rispondi(c.altre);
        net::FtpSession ftp;
        ASSERT_TRUE(ftp.connect(account(server))) << ftp.lastError().toStdString();
        EXPECT_EQ(ftp.put(local.filePath("ordine.txt"), QStringLiteral("ORDINE.TXT")), c.fatto)
            << ftp.lastError().toStdString();
        EXPECT_EQ(ftp.lastFailure().problem, c.problem) << ftp.lastError().toStdString();
        for (const QString &parola : c.parole)
            EXPECT_TRUE(ftp.lastError().contains(parola)) << ftp.lastError().toStdString();
        // A rename that may have been done is never told as a file not there.
        if (c.problem == net::Problem::Dropped) {
            EXPECT_FALSE(ftp.lastError().contains(QStringLiteral("non è sul server")))
                << ftp.lastError().toStdString();
        }
        EXPECT_EQ(ftp.takenAway(), c.preso);
        QStringList lassu = QDir(server.folder()).entryList(QDir::Files);
        lassu.sort();
        const QString preso = server.preso() + QStringLiteral("/ORDINE.TXT");
        if (c.fatto) {
            // Where the pickup took it, whole, or under its name.
            EXPECT_EQ(lassu,
                      QFile::exists(preso) ? QStringList{} : QStringList{QStringLiteral("ORDINE.TXT")});
            EXPECT_EQ(readAll(QFile::exists(preso) ? preso : server.folder() + QStringLiteral("/ORDINE.TXT")),
                      ordine);
        } else {
            EXPECT_EQ(lassu, c.restano);
        }
    }
}

// Every refusal and every end the server gives is told with its own words: a login refused at the
// user or at the password, and a 421 ("closing control connection") at the greeting or at any command
// a session sends, which is never a server that stopped answering. errori.log says what was read.
TEST(FtpSession, EveryRefusalAndEndIsToldInTheServersWords)
{
    FtpTestServer server;
    ASSERT_GT(server.port(), 0) << server.error().toStdString();
    QTemporaryDir local;
    const QString log = local.filePath(QStringLiteral("errori.log"));
    write(local.filePath("nuovo.txt"), "nuovo\r\n");
    ASSERT_TRUE(QDir(server.folder()).mkpath(QStringLiteral("sito")));
    const QString chiuso = QStringLiteral("421 Servizio non disponibile, chiusura del collegamento.");
    using Passo = std::function<bool(net::FtpSession &)>;
    const Passo nessuno = [](net::FtpSession &) { return true; };
    const Passo carica = [&](net::FtpSession &ftp) {
        return ftp.put(local.filePath("nuovo.txt"), QStringLiteral("NUOVO.TXT"));
    };
    const struct
    {
        const char *comando;
        QString risposta;
        bool nelCollegamento; // met while connecting
        Passo passo;
        net::Problem problem;
        QString parole;
    } casi[] = {
        {"USER", QStringLiteral("530 Utente sconosciuto."), true, nessuno, net::Problem::Login,
         QStringLiteral("ha rifiutato l'utente o la password")},
        {"PASS", QStringLiteral("530 Password errata."), true, nessuno, net::Problem::Login,
         QStringLiteral("ha rifiutato l'utente o la password")},
        {"CONNECT", chiuso, true, nessuno, net::Problem::Dropped,
         QStringLiteral("ha chiuso il collegamento")},
        {"USER", chiuso, true, nessuno, net::Problem::Dropped, QStringLiteral("ha chiuso il collegamento")},
        {"PASS", chiuso, true, nessuno, net::Problem::Dropped, QStringLiteral("ha chiuso il collegamento")},
        {"CWD", chiuso, false, [](net::FtpSession &ftp) { return ftp.changeFolder(QStringLiteral("sito")); },
         net::Problem::Dropped, QStringLiteral("ha chiuso il collegamento")},
        {"LIST", chiuso, false,
         [](net::FtpSession &ftp) {
             QStringList nomi;
             return ftp.list(&nomi);
         },
         net::Problem::Dropped, QStringLiteral("ha chiuso il collegamento")},
        {"SIZE", chiuso, false,
         [](net::FtpSession &ftp) {
             qint64 n = 0;
             return ftp.size(QStringLiteral("PRIMA.TXT"), &n);
         },
         net::Problem::Dropped, QStringLiteral("ha chiuso il collegamento")},
        {"MDTM", chiuso, false,
         [](net::FtpSession &ftp) {
             return ftp.presence(QStringLiteral("NUOVO.TXT")) != net::Presence::Unknown;
         },
         net::Problem::Dropped, QStringLiteral("ha chiuso il collegamento")},
        {"RETR", chiuso, false,
         [&](net::FtpSession &ftp) {
             return ftp.get(QStringLiteral("PRIMA.TXT"), local.filePath("prima.txt"));
         },
         net::Problem::Dropped, QStringLiteral("ha chiuso il collegamento")},
        // Closed before the transfer began: nothing went, and nothing may have.
        {"STOR", chiuso, false, carica, net::Problem::Refused, QStringLiteral("ha chiuso il collegamento")},
        {"RNFR", chiuso, false, carica, net::Problem::Refused,
         QStringLiteral("ha chiuso il collegamento invece di rinominare")},
        {"RNTO", chiuso, false, carica, net::Problem::Refused,
         QStringLiteral("ha chiuso il collegamento invece di rinominare")},
        {"DELE", chiuso, false, [](net::FtpSession &ftp) { return ftp.remove(QStringLiteral("PRIMA.TXT")); },
         net::Problem::Dropped, QStringLiteral("ha chiuso il collegamento")},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(std::string(c.comando) + " " + c.risposta.toStdString());
        server.rispondi({});
        write(server.folder() + QStringLiteral("/PRIMA.TXT"), "prima");
        QFile::remove(server.folder() + QStringLiteral("/NUOVO.TXT"));
        QFile::remove(log);
        net::Endpoint e = account(server);
        e.logFile = log;
        net::FtpSession ftp;
        if (!c.nelCollegamento) {
            ASSERT_TRUE(ftp.connect(e)) << ftp.lastError().toStdString();
        }
        server.rispondi({QString::fromLatin1(c.comando) + u'=' + c.risposta});
        EXPECT_FALSE(c.nelCollegamento ? ftp.connect(e) : c.passo(ftp));
        EXPECT_EQ(ftp.lastFailure().problem, c.problem) << ftp.lastError().toStdString();
        for (const QString &parola :
             {c.parole, QStringLiteral("Risposta del server: \"") + c.risposta + u'"'})
            EXPECT_TRUE(ftp.lastError().contains(parola)) << ftp.lastError().toStdString();
        EXPECT_FALSE(ftp.lastError().contains(QStringLiteral("non risponde")))
            << ftp.lastError().toStdString();
        EXPECT_TRUE(readAll(log).contains(c.risposta.toUtf8())) << readAll(log).toStdString();
        server.rispondi({});
        EXPECT_EQ(readAll(server.folder() + QStringLiteral("/PRIMA.TXT")), "prima");
        EXPECT_FALSE(QFile::exists(server.folder() + QStringLiteral("/NUOVO.TXT")));
    }
}

namespace {

// A distributor's pickup beside vsftpd: every file that takes its own name in the folder (a passing
// ".part" file is left alone) is moved at once into `preso`, as it arrives. Told to stop, it takes
// what the kernel already reported, then ends.
class Ritiro
{
public:
    Ritiro(const QString &cartella, const QString &preso)
        : m_cartella(cartella), m_preso(preso), m_inotify(inotify_init1(IN_NONBLOCK)),
          m_fine(eventfd(0, EFD_NONBLOCK))
    {
        QDir().mkpath(preso);
        inotify_add_watch(m_inotify, QFile::encodeName(cartella).constData(), IN_MOVED_TO | IN_CLOSE_WRITE);
        m_thread = std::thread([this] { gira(); });
    }
    ~Ritiro()
    {
        const uint64_t uno = 1;
        if (::write(m_fine, &uno, sizeof uno) < 0) {
        }
        m_thread.join();
        ::close(m_inotify);
        ::close(m_fine);
    }

private:
    void gira()
    {
        for (;;) {
            pollfd fd[2] = {{m_inotify, POLLIN, 0}, {m_fine, POLLIN, 0}};
            ::poll(fd, 2, -1);
            prendi();
            if (fd[1].revents & POLLIN)
                return;
        }
    }
    void prendi()
    {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(m_inotify, buffer, sizeof buffer)) > 0;) {
            for (char *p = buffer; p < buffer + n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(p);
                const QString nome = e->len ? QFile::decodeName(e->name) : QString();
                if (!nome.isEmpty() && !nome.endsWith(QStringLiteral(".part")))
                    QFile::rename(m_cartella + u'/' + nome, m_preso + u'/' + nome);
                p += sizeof(inotify_event) + e->len;
            }
        }
    }

    QString m_cartella, m_preso;
    int m_inotify, m_fine;
    std::thread m_thread;
};

} // namespace

// vsftpd with a pickup that moves every file away as soon as it has its own name (its answers then:
// RETR "550 Failed to open file.", SIZE "550 Could not get file size.", MDTM "550 Could not get file
// modification time."): each upload, under a passing name or its own, is done, once; the pickup holds
// each file whole, and nothing is left in the folder.
TEST(FtpSession, AFileVsftpdHandsToAPickupAsItArrivesIsDelivered)
{
    VsftpdServer server;
    if (server.port() == 0)
        GTEST_SKIP() << server.error().toStdString();
    QTemporaryDir local;
    const QByteArray ordine = "ordine\r\nFINE FILE\r\n";
    write(local.filePath("ordine.txt"), ordine);
    net::Endpoint e = anonimoSu(server);
    QStringList caricati;
    {
        const Ritiro ritiro(server.folder(), local.filePath("preso"));
        for (const bool diretto : {false, true}) {
            const QString nome = QStringLiteral("%1.TXT").arg(diretto);
            SCOPED_TRACE(nome.toStdString());
            e.directUpload.yes = diretto;
            net::FtpSession ftp;
            ASSERT_TRUE(ftp.connect(e)) << ftp.lastError().toStdString();
            ASSERT_TRUE(ftp.changeFolder(QStringLiteral("up"))) << ftp.lastError().toStdString();
            EXPECT_TRUE(ftp.put(local.filePath("ordine.txt"), nome)) << ftp.lastError().toStdString();
            caricati << nome;
        }
    }
    EXPECT_EQ(QDir(server.folder()).entryList(QDir::Files), QStringList{});
    QStringList presi = QDir(local.filePath("preso")).entryList(QDir::Files);
    presi.sort();
    EXPECT_EQ(presi, caricati);
    for (const QString &nome : std::as_const(presi))
        EXPECT_EQ(readAll(local.filePath("preso/") + nome), ordine) << nome.toStdString();
}

namespace {

// A round on a real server, in its account's folder "up" (`folder` here) holding the sub-folder
// "elaborati": with `ritiro` a pickup files each file into it as the file takes its name, else an
// earlier file holds each name. Under a passing name and directly: a download of a missing name is told
// missing, and every later reply of the line is its own command's; each file goes once, under its name
// or, beside the earlier file, which keeps its bytes, under the next; the pickup holds each whole; no
// passing file is left. (Whether the pickup took a file before the name was read back is its own race:
// either is done.)
void ogniFileUnaVolta(const net::Endpoint &account, const QString &folder, bool ritiro)
{
    QTemporaryDir local;
    const QByteArray ordine = "ordine\r\nFINE FILE\r\n";
    write(local.filePath("ordine.txt"), ordine);
    const QString elaborati = folder + QStringLiteral("/elaborati");
    ASSERT_TRUE(QDir().mkpath(elaborati));
    QFile::setPermissions(elaborati, QFile::Permissions(0x7777));
    std::optional<Ritiro> preso;
    if (ritiro)
        preso.emplace(folder, elaborati);
    net::Endpoint e = account;
    for (const bool diretto : {false, true}) {
        e.directUpload.yes = diretto;
        const QString nome = QStringLiteral("%1.TXT").arg(diretto);
        const QString seguente = QStringLiteral("%1-SEGUENTE.TXT").arg(diretto);
        SCOPED_TRACE(nome.toStdString());
        if (!ritiro)
            write(folder + u'/' + nome, "di un invio precedente");
        net::FtpSession::Naming naming;
        naming.next = [&](const QString &tenuto) { return tenuto == nome ? seguente : QString(); };
        net::FtpSession ftp;
        ASSERT_TRUE(ftp.connect(e)) << ftp.lastError().toStdString();
        ASSERT_TRUE(ftp.changeFolder(QStringLiteral("up"))) << ftp.lastError().toStdString();
        EXPECT_FALSE(ftp.get(QStringLiteral("MANCA.TXT"), local.filePath("manca.txt")));
        EXPECT_EQ(ftp.lastFailure().problem, net::Problem::NotFound) << ftp.lastError().toStdString();
        EXPECT_TRUE(ftp.put(local.filePath("ordine.txt"), nome, naming)) << ftp.lastError().toStdString();
        if (!ritiro) {
            EXPECT_EQ(readAll(folder + u'/' + nome), "di un invio precedente");
            EXPECT_EQ(readAll(folder + u'/' + seguente), ordine);
        }
    }
    preso.reset();
    QStringList lassu = QDir(folder).entryList(QDir::Files);
    lassu.sort();
    EXPECT_EQ(lassu,
              ritiro ? QStringList{} : QStringList({"0-SEGUENTE.TXT", "0.TXT", "1-SEGUENTE.TXT", "1.TXT"}));
    QStringList presi = QDir(elaborati).entryList(QDir::Files);
    presi.sort();
    EXPECT_EQ(presi, ritiro ? QStringList({"0.TXT", "1.TXT"}) : QStringList{});
    for (const QString &n : std::as_const(presi))
        EXPECT_EQ(readAll(elaborati + u'/' + n), ordine) << n.toStdString();
}

// The account of an unpacked proftpd or pure-ftpd, its certificate pinned.
net::Endpoint accountOn(const UnpackedFtpServer &server)
{
    net::Endpoint e = accountAt(server.port());
    e.pinnedKey = net::pinnedKeyOf(publicKeyHash(server.certificate()));
    return e;
}

} // namespace

// vsftpd, which answers SIZE, MDTM and RETR of a folder as it answers a name that holds no file: with a
// pickup into "elaborati" inside the watched folder, so that the listing shows that sub-folder alone,
// and refusing every listing ("dirlist_enable=NO"). See ogniFileUnaVolta.
TEST(FtpSession, VsftpdWithASubFolderOrNoListingTakesEachFileOnce)
{
    for (const bool ritiro : {true, false}) {
        SCOPED_TRACE(ritiro ? "ritiro in elaborati" : "dirlist_enable=NO");
        VsftpdServer server(ritiro ? QStringList{} : QStringList{QStringLiteral("dirlist_enable=NO")});
        if (server.port() == 0)
            GTEST_SKIP() << server.error().toStdString();
        ASSERT_NO_FATAL_FAILURE(ogniFileUnaVolta(anonimoSu(server), server.folder(), ritiro));
    }
}

// proftpd with mod_tls and pure-ftpd, TLS required (each answers a sub-folder in words of its own, and
// proftpd over TLS may leave a reply unread after a refused RETR), with and without a pickup. See
// ogniFileUnaVolta. Skipped where scripts/ftp-servers.sh could not unpack them.
TEST(FtpSession, ProftpdAndPureFtpdTakeEachFileOnce)
{
    int rounds = 0;
    QString missing;
    for (const auto kind : {UnpackedFtpServer::Proftpd, UnpackedFtpServer::PureFtpd}) {
        for (const bool ritiro : {false, true}) {
            SCOPED_TRACE(std::string(kind == UnpackedFtpServer::Proftpd ? "proftpd" : "pure-ftpd") +
                         (ritiro ? ", ritiro in elaborati" : ""));
            UnpackedFtpServer server(kind);
            if (!server.unpacked()) {
                missing += server.error() + u'\n';
                continue;
            }
            ASSERT_GT(server.port(), 0) << server.error().toStdString();
            ++rounds;
            ASSERT_NO_FATAL_FAILURE(ogniFileUnaVolta(accountOn(server), server.folder(), ritiro));
        }
    }
    if (rounds == 0)
        GTEST_SKIP() << missing.toStdString();
}

// A server over TLS that refuses RETR of a name that holds no file and resets the data line before its
// handshake is done, as proftpd with mod_tls does (libcurl then sends PASV and would read the refusal
// as its reply), SIZE and MDTM not implemented so that RETR is asked: every question's replies are its
// own. Under a passing name and directly, beside an earlier file of the same name, the file goes once
// under the next name and the earlier keeps its bytes; a download of a missing name is told missing.
TEST(FtpSession, ARetrRefusedOverTlsLeavesEveryReplyItsOwn)
{
    FtpTestServer server(true);
    ASSERT_GT(server.port(), 0) << server.error().toStdString();
    QTemporaryDir local;
    const QByteArray ordine = "ordine\r\nFINE FILE\r\n";
    write(local.filePath("ordine.txt"), ordine);
    const QStringList risposte{
        QStringLiteral("SIZE=502 Command not implemented."),
        QStringLiteral("MDTM=502 Command not implemented."),
        QStringLiteral("RETR:missing=DATA-RESET 550 {path}: No such file or directory")};
    for (const bool diretto : {false, true}) {
        SCOPED_TRACE(diretto ? "diretto" : "nome di passaggio");
        const QString nome = QStringLiteral("%1.TXT").arg(diretto);
        const QString seguente = QStringLiteral("%1-SEGUENTE.TXT").arg(diretto);
        write(server.folder() + u'/' + nome, "di un invio precedente");
        server.rispondi({});
        net::Endpoint e = account(server);
        e.caFile = server.certificate();
        e.directUpload.yes = diretto;
        net::FtpSession ftp;
        ASSERT_TRUE(ftp.connect(e)) << ftp.lastError().toStdString();
        server.rispondi(risposte);
        EXPECT_FALSE(ftp.get(QStringLiteral("MANCA.TXT"), local.filePath("manca.txt")));
        EXPECT_EQ(ftp.lastFailure().problem, net::Problem::NotFound) << ftp.lastError().toStdString();
        net::FtpSession::Naming naming;
        naming.next = [&](const QString &tenuto) { return tenuto == nome ? seguente : QString(); };
        EXPECT_TRUE(ftp.put(local.filePath("ordine.txt"), nome, naming)) << ftp.lastError().toStdString();
        server.rispondi({});
        EXPECT_EQ(readAll(server.folder() + u'/' + nome), "di un invio precedente");
        EXPECT_EQ(readAll(server.folder() + u'/' + seguente), ordine);
    }
    QStringList lassu = QDir(server.folder()).entryList(QDir::Files);
    lassu.sort();
    EXPECT_EQ(lassu, QStringList({"0-SEGUENTE.TXT", "0.TXT", "1-SEGUENTE.TXT", "1.TXT"}));
}

// A server that answers every name that holds no file in words of its own for that question (a ticket
// of random letters): no name is answered as the made-up one, so none is free, and after the names it
// tries the upload stops told in true words: the server answers each name its own way, never that it
// holds a file under each. Nothing is left on the server.
TEST(FtpSession, AServerAnsweringEachNameItsOwnWayIsToldSo)
{
    FtpTestServer server;
    ASSERT_GT(server.port(), 0) << server.error().toStdString();
    QTemporaryDir local;
    write(local.filePath("ordine.txt"), "ordine\r\nFINE FILE\r\n");
    for (const bool diretto : {false, true}) {
        SCOPED_TRACE(diretto ? "diretto" : "nome di passaggio");
        server.rispondi({QStringLiteral("MISSING=ticket")});
        net::Endpoint e = account(server);
        e.directUpload.yes = diretto;
        net::FtpSession ftp;
        ASSERT_TRUE(ftp.connect(e)) << ftp.lastError().toStdString();
        int tried = 0;
        net::FtpSession::Naming naming;
        naming.next = [&tried](const QString &) { return QStringLiteral("%1.TXT").arg(++tried); };
        EXPECT_FALSE(ftp.put(local.filePath("ordine.txt"), QStringLiteral("0.TXT"), naming));
        EXPECT_EQ(tried, net::FtpSession::maxNamesTried);
        EXPECT_TRUE(
            ftp.lastError().contains(QStringLiteral("risponde in modo diverso a ogni nome: non si può "
                                                    "sapere se un nome è libero")))
            << ftp.lastError().toStdString();
        EXPECT_FALSE(ftp.lastError().contains(QStringLiteral("dice di avere un file")))
            << ftp.lastError().toStdString();
        server.rispondi({});
        EXPECT_EQ(QDir(server.folder()).entryList(QDir::Files), QStringList{});
    }
}
