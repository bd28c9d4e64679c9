#include "platform/net/ftpsession.h"
#include "support/testservers.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

net::Endpoint account(const FtpTestServer &server)
{
    net::Endpoint e;
    e.host = QStringLiteral("127.0.0.1");
    e.port = server.port();
    e.user = FtpTestServer::user();
    e.password = FtpTestServer::password();
    e.timeout = std::chrono::seconds(20);
    return e;
}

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
    ASSERT_TRUE(ftp.getMatching(QStringLiteral("*123456.txt"), local.path(), &count));
    EXPECT_EQ(count, 2); // case is ignored, as on the shop's servers
    EXPECT_EQ(readAll(local.filePath("B123456.TXT")), "due");
    ASSERT_TRUE(ftp.get(QStringLiteral("c999999.txt"), local.filePath("copia.txt")));
    EXPECT_EQ(readAll(local.filePath("copia.txt")), "tre");

    // A folder name with a trailing blank is kept as it is.
    ASSERT_TRUE(ftp.changeFolder(QStringLiteral("AGENTI/ROSSI ")));
    write(local.filePath("ordine.xls"), QByteArray(100000, 'x'));
    ASSERT_TRUE(ftp.put(local.filePath("ordine.xls"), QStringLiteral("ordine.xls")));
    EXPECT_EQ(readAll(server.folder() + QStringLiteral("/sito/AGENTI/ROSSI /ordine.xls")),
              QByteArray(100000, 'x'));

    ASSERT_TRUE(ftp.changeFolder(QStringLiteral("/sito")));
    EXPECT_EQ(ftp.folder(), QStringLiteral("/sito"));
    ASSERT_TRUE(ftp.removeMatching(QStringLiteral("?123456.*"), &count));
    EXPECT_EQ(count, 2);
    ASSERT_TRUE(ftp.remove(QStringLiteral("c999999.txt")));
    EXPECT_EQ(QDir(server.folder() + QStringLiteral("/sito")).entryList(QDir::Files), QStringList{});
    ftp.disconnect();
    EXPECT_FALSE(ftp.list(&names));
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
}

// Every failing step comes back as an error with the server's words, and changes nothing.
TEST(FtpSession, FailuresCarryTheServersText)
{
    FtpTestServer server;
    ASSERT_GT(server.port(), 0) << server.error().toStdString();
    QTemporaryDir local;

    net::Endpoint wrong = account(server);
    wrong.password = QStringLiteral("sbagliata");
    net::FtpSession ftp;
    EXPECT_FALSE(ftp.connect(wrong));
    EXPECT_TRUE(ftp.lastError().contains(QStringLiteral("530"))) << ftp.lastError().toStdString();
    EXPECT_FALSE(ftp.isConnected());

    ASSERT_TRUE(ftp.connect(account(server)));
    EXPECT_FALSE(ftp.changeFolder(QStringLiteral("manca")));
    EXPECT_TRUE(ftp.lastError().contains(QStringLiteral("550"))) << ftp.lastError().toStdString();
    EXPECT_EQ(ftp.folder(), QString());

    EXPECT_FALSE(ftp.get(QStringLiteral("manca.txt"), local.filePath("manca.txt")));
    EXPECT_TRUE(ftp.lastError().contains(QStringLiteral("550"))) << ftp.lastError().toStdString();
    EXPECT_FALSE(QFile::exists(local.filePath("manca.txt"))); // no empty file left behind
    EXPECT_FALSE(ftp.remove(QStringLiteral("manca.txt")));
    EXPECT_FALSE(ftp.lastError().isEmpty());
    EXPECT_FALSE(ftp.put(local.filePath("manca.txt"), QStringLiteral("x.txt")));

    // Nobody listening on the port.
    net::Endpoint closed = account(server);
    closed.port = closedPort();
    EXPECT_FALSE(ftp.connect(closed));
    EXPECT_FALSE(ftp.lastError().isEmpty());
}

// A server that accepts the connection and never answers ends in a timeout, not a hang.
TEST(FtpSession, SilentServerTimesOut)
{
    SilentListener silent;
    ASSERT_GT(silent.port(), 0);
    net::Endpoint e;
    e.host = QStringLiteral("127.0.0.1");
    e.port = silent.port();
    e.timeout = std::chrono::seconds(1);
    net::FtpSession ftp;
    EXPECT_FALSE(ftp.connect(e));
    EXPECT_TRUE(ftp.lastError().contains(QStringLiteral("imed out"), Qt::CaseInsensitive))
        << ftp.lastError().toStdString();
}

// A server that requires TLS is logged in to with FTPS, and its certificate is checked.
// (Transfers over TLS are not tried here: the test server's TLS data channel does not work with
// this libcurl.)
TEST(FtpSession, TlsWhenOffered)
{
    FtpTestServer server(true);
    ASSERT_GT(server.port(), 0) << server.error().toStdString();

    net::FtpSession untrusted;
    EXPECT_FALSE(untrusted.connect(account(server))); // self-signed: refused without its CA
    EXPECT_TRUE(untrusted.lastError().contains(QStringLiteral("certificate")))
        << untrusted.lastError().toStdString();

    net::Endpoint e = account(server);
    e.caFile = server.certificate();
    net::FtpSession ftp;
    EXPECT_TRUE(ftp.connect(e)) << ftp.lastError().toStdString();
}
