#include "platform/net/smtpsender.h"
#include "support/testservers.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

net::Endpoint at(int port, const QString &user = {}, const QString &password = {})
{
    net::Endpoint e;
    e.host = QStringLiteral("127.0.0.1");
    e.port = port;
    e.user = user;
    e.password = password;
    e.timeout = std::chrono::seconds(20);
    return e;
}

net::Mail ordine(const QString &attachment)
{
    net::Mail m;
    m.from = QStringLiteral("negozio@example.com");
    m.to = {QStringLiteral("ufficio@example.com")};
    m.subject = QStringLiteral("Ordine nr. 42  Alimentari Rossi");
    m.body = QStringLiteral("Questo ordine è stato inviato dal cliente Rossi");
    m.attachments = {attachment};
    return m;
}

} // namespace

// The mail that arrives is the one sent: addresses, subject, body and attachment, with login
// and STARTTLS.
TEST(SmtpSender, MailArrivesWithAttachment)
{
    SmtpTestServer server(QStringLiteral("negozio@example.com"), QStringLiteral("segreta"), true);
    ASSERT_GT(server.port(), 0) << server.error().toStdString();
    QTemporaryDir dir;
    QByteArray content;
    for (int i = 0; i < 256; ++i)
        content.append(char(i));
    QFile f(dir.filePath("ORD00123400042202403050915.TXT"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();

    net::Endpoint e = at(server.port(), QStringLiteral("negozio@example.com"), QStringLiteral("segreta"));
    e.caFile = server.certificate();
    net::SmtpSender sender(e);
    ASSERT_TRUE(sender.send(ordine(f.fileName()))) << sender.lastError().toStdString();

    const QList<QVariantMap> mails = server.mails();
    ASSERT_EQ(mails.size(), 1);
    const QVariantMap &m = mails.first();
    EXPECT_EQ(m["from"].toString(), QStringLiteral("negozio@example.com"));
    EXPECT_EQ(m["to"].toStringList(), QStringList{QStringLiteral("ufficio@example.com")});
    EXPECT_EQ(m["subject"].toString(), QStringLiteral("Ordine nr. 42  Alimentari Rossi"));
    EXPECT_EQ(m["body"].toString().trimmed(),
              QStringLiteral("Questo ordine è stato inviato dal cliente Rossi"));
    EXPECT_TRUE(m["tls"].toBool());
    EXPECT_TRUE(m["login"].toBool());
    const QVariantList attachments = m["attachments"].toList();
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_EQ(attachments[0].toMap()["name"].toString(), QStringLiteral("ORD00123400042202403050915.TXT"));
    EXPECT_EQ(QByteArray::fromBase64(attachments[0].toMap()["data"].toByteArray()), content);
}

// Refusals come back with the server's reply; nothing counts as sent.
TEST(SmtpSender, RefusalsAreErrors)
{
    SmtpTestServer server(QStringLiteral("negozio@example.com"), QStringLiteral("segreta"));
    ASSERT_GT(server.port(), 0) << server.error().toStdString();
    QTemporaryDir dir;
    QFile f(dir.filePath("a.pdf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("pdf");
    f.close();

    struct Case
    {
        const char *name;
        QString password;
        QString recipient;
        QString attachment;
        QString expected;
    } cases[] = {
        {"wrong password", QStringLiteral("sbagliata"), QStringLiteral("ufficio@example.com"), f.fileName(),
         QStringLiteral("535")},
        {"refused recipient", QStringLiteral("segreta"), QStringLiteral("rifiuta@example.com"), f.fileName(),
         QStringLiteral("Destinatario rifiutato")},
        {"missing attachment", QStringLiteral("segreta"), QStringLiteral("ufficio@example.com"),
         dir.filePath("manca.pdf"), QStringLiteral("manca.pdf")},
    };
    for (const Case &c : cases) {
        net::SmtpSender sender(at(server.port(), QStringLiteral("negozio@example.com"), c.password));
        net::Mail mail = ordine(c.attachment);
        mail.to = {c.recipient};
        EXPECT_FALSE(sender.send(mail)) << c.name;
        EXPECT_TRUE(sender.lastError().contains(c.expected))
            << c.name << ": " << sender.lastError().toStdString();
    }
    EXPECT_TRUE(server.mails().isEmpty());
}
