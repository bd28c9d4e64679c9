// The loopback servers the tests start share one host per test process: each must still be a server
// of its own, as a process of its own was, and take its connections with it when it ends.
#include "support/testservers.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QStringList>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A client's line to a loopback port, read a reply line at a time.
class ClientLine
{
public:
    explicit ClientLine(int port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(quint16(port));
        if (m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~ClientLine()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ClientLine(const ClientLine &) = delete;
    ClientLine &operator=(const ClientLine &) = delete;
    bool connected() const { return m_fd >= 0; }

    // One reply line; empty when the line ended or stayed silent for ten seconds.
    QByteArray reply()
    {
        while (!m_read.contains('\n') && more()) {
        }
        const qsizetype end = m_read.indexOf('\n');
        if (end < 0)
            return {};
        const QByteArray line = m_read.left(end).trimmed();
        m_read.remove(0, end + 1);
        return line;
    }
    QByteArray ask(const QByteArray &command)
    {
        const QByteArray sent = command + "\r\n";
        if (::send(m_fd, sent.constData(), size_t(sent.size()), MSG_NOSIGNAL) != sent.size())
            return {};
        return reply();
    }
    // Whether the server ended the line (closed or reset), as a client sees a server's process end.
    bool ended()
    {
        ::send(m_fd, "NOOP\r\n", 6, MSG_NOSIGNAL);
        while (more()) {
        }
        return m_ended;
    }

private:
    bool more()
    {
        pollfd p{m_fd, POLLIN, 0};
        if (m_fd < 0 || ::poll(&p, 1, 10000) <= 0)
            return false;
        char chunk[4096];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n <= 0) {
            m_ended = true;
            return false;
        }
        m_read.append(chunk, n);
        return true;
    }

    int m_fd = -1;
    QByteArray m_read;
    bool m_ended = false;
};

// The greeting, then the account's login, binary mode; the line stays open.
QByteArray greetedAndLoggedIn(ClientLine &line)
{
    const QByteArray greeting = line.reply();
    if (!line.ask("USER " + FtpTestServer::user().toUtf8()).startsWith("331") ||
        !line.ask("PASS " + FtpTestServer::password().toUtf8()).startsWith("230") ||
        !line.ask("TYPE I").startsWith("200"))
        return "no login";
    return greeting;
}

void fileWith(const QString &path, const QByteArray &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

bool takesConnections(int port)
{
    return ClientLine(port).connected();
}

} // namespace

// A server told a greeting and a wrong SIZE beside one told nothing, then one after the first ended:
// each answers from its own folder, with its own answers, and counts its own logins.
TEST(LoopbackServers, EachServerKeepsItsOwnFolderAnswersAndLogins)
{
    auto told = std::make_unique<FtpTestServer>(false, 0, true, 0, FtpTestServer::DimensioneSbagliata,
                                                QStringList{QStringLiteral("CONNECT=220 primo")});
    FtpTestServer beside;
    ASSERT_NE(told->port(), 0) << told->error().toStdString();
    ASSERT_NE(beside.port(), 0) << beside.error().toStdString();
    fileWith(told->folder() + QStringLiteral("/a.txt"), "12345");
    fileWith(beside.folder() + QStringLiteral("/b.txt"), "1234567");

    ClientLine toTold(told->port()), toBeside(beside.port());
    EXPECT_EQ(greetedAndLoggedIn(toTold), "220 primo");
    EXPECT_EQ(greetedAndLoggedIn(toBeside), "220 tarvek test server ready");
    EXPECT_EQ(toTold.ask("SIZE a.txt"), "213 6");
    EXPECT_TRUE(toTold.ask("SIZE b.txt").startsWith("550")) << "another server's folder";
    EXPECT_EQ(toBeside.ask("SIZE b.txt"), "213 7");
    EXPECT_TRUE(toBeside.ask("SIZE a.txt").startsWith("550")) << "another server's folder";
    EXPECT_EQ(told->logins(), 1);
    EXPECT_EQ(beside.logins(), 1);

    told.reset();
    FtpTestServer after;
    ASSERT_NE(after.port(), 0) << after.error().toStdString();
    fileWith(after.folder() + QStringLiteral("/a.txt"), "12345");
    ClientLine toAfter(after.port());
    EXPECT_EQ(greetedAndLoggedIn(toAfter), "220 tarvek test server ready");
    EXPECT_EQ(toAfter.ask("SIZE a.txt"), "213 5");
    EXPECT_EQ(after.logins(), 1);
    EXPECT_EQ(toBeside.ask("SIZE b.txt"), "213 7") << "a server beside one that ended still serves";
}

// A server that ends closes every line it took and its port, whatever the client was doing; so does
// a mail server, TLS offered or not.
TEST(LoopbackServers, AServerThatEndsTakesItsLinesAndItsPort)
{
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "TLS" : "plain");
        auto ftp = std::make_unique<FtpTestServer>(tls);
        auto smtp = std::make_unique<SmtpTestServer>(QString(), QString(), tls);
        ASSERT_NE(ftp->port(), 0) << ftp->error().toStdString();
        ASSERT_NE(smtp->port(), 0) << smtp->error().toStdString();
        const int ftpPort = ftp->port(), smtpPort = smtp->port();
        ClientLine toFtp(ftpPort), toSmtp(smtpPort);
        ASSERT_TRUE(toFtp.connected());
        ASSERT_TRUE(toSmtp.connected());
        int dataPort = 0;
        if (tls) {
            EXPECT_TRUE(toFtp.reply().startsWith("220"));
        } else {
            // Logged in, a data port open and waiting for the client.
            EXPECT_EQ(greetedAndLoggedIn(toFtp), "220 tarvek test server ready");
            const QByteArray passive = toFtp.ask("PASV");
            ASSERT_TRUE(passive.startsWith("227")) << passive.toStdString();
            const QList<QByteArray> numbers = passive.mid(passive.indexOf('(') + 1).split(',');
            ASSERT_EQ(numbers.size(), 6);
            dataPort = numbers[4].toInt() * 256 + numbers[5].toInt();
        }
        EXPECT_TRUE(toSmtp.reply().startsWith("220"));

        ftp.reset();
        smtp.reset();
        EXPECT_TRUE(toFtp.ended());
        EXPECT_TRUE(toSmtp.ended());
        EXPECT_FALSE(takesConnections(ftpPort));
        EXPECT_FALSE(takesConnections(smtpPort));
        if (dataPort != 0) {
            EXPECT_FALSE(takesConnections(dataPort));
        }
    }
}
