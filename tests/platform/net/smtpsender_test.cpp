/*
 * Sends real mails through net::SmtpSender to SMTP servers started on the loopback address, then
 * compares what the sender reports with what the server received. One test follows a mail that
 * arrives, through TLS and login; the other two run tables of failures and check the kind of
 * problem, the words shown, the log and that no mail was delivered. In those tables the servers
 * outlive the single case, so each case starts by deleting the shared log and makes a sender of
 * its own.
 */
#include "platform/net/smtpsender.h"
#include "support/testmail.h"
#include "support/testservers.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A small attachment in the folder.
QString allegato(const QTemporaryDir &dir)
{
    // The file is closed, and so written out, when f goes out of scope, before the caller can
    // attach it by the path returned.
    QFile f(dir.filePath("a.pdf"));
    if (f.open(QIODevice::WriteOnly))
        f.write("pdf");
    return f.fileName();
}

// An endpoint on this machine. allowPlain is set because the failure tests need to reach the login
// and the later steps without a certificate in the endpoint; a test that wants TLS adds caFile
// itself.
net::Endpoint at(int port, const QString &user = {}, const QString &password = {})
{
    net::Endpoint e;
    e.host = QStringLiteral("127.0.0.1");
    e.port = port;
    e.user = user;
    e.password = password;
    e.allowPlain = true;
    return e;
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
    // Every byte value from 0 to 255, zero, CR and LF among them, so an attachment handled as text
    // or cut at a zero byte would not compare equal at the end.
    for (int i = 0; i < 256; ++i)
        content.append(char(i));
    QFile f(dir.filePath("ORD00123400042202403050915.TXT"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    // Needed before sending: the sender opens the file by its name, and these 256 bytes may still
    // sit in this object's buffer.
    f.close();

    net::Endpoint e = at(server.port(), QStringLiteral("negozio@example.com"), QStringLiteral("segreta"));
    // The test server's own certificate is given as the authority to check it against.
    e.caFile = server.certificate();
    net::SmtpSender sender(e);
    ASSERT_TRUE(sender.send(mailDiProva(f.fileName()))) << sender.lastError().toStdString();

    const QList<QVariantMap> mails = server.mails();
    // Exactly one mail, so a message sent twice fails too; first() below also needs the list not
    // to be empty.
    ASSERT_EQ(mails.size(), 1);
    const QVariantMap &m = mails.first();
    EXPECT_EQ(m["from"].toString(), QStringLiteral("negozio@example.com"));
    EXPECT_EQ(m["to"].toStringList(), QStringList{QStringLiteral("ufficio@example.com")});
    // The two spaces before the customer's name are part of the subject and must survive the
    // header's encoding.
    EXPECT_EQ(m["subject"].toString(), QStringLiteral("Ordine nr. 42  Alimentari Rossi"));
    // Trimmed because line ends around the text are not part of what is compared; the "è" checks
    // that the body's character set comes through.
    EXPECT_EQ(m["body"].toString().trimmed(),
              QStringLiteral("Questo ordine è stato inviato dal cliente Rossi"));
    // Both flags are the server's record, so they tell what happened on the line and not what the
    // sender believes.
    EXPECT_TRUE(m["tls"].toBool());
    EXPECT_TRUE(m["login"].toBool());
    const QVariantList attachments = m["attachments"].toList();
    ASSERT_EQ(attachments.size(), 1);
    // The bare file name: the temporary folder it was read from must not travel with the mail.
    EXPECT_EQ(attachments[0].toMap()["name"].toString(), QStringLiteral("ORD00123400042202403050915.TXT"));
    EXPECT_EQ(QByteArray::fromBase64(attachments[0].toMap()["data"].toByteArray()), content);
}

// Refusals come back in the user's words with the server's reply, which the log keeps too; nothing
// counts as sent, and a mail whose content the server refused for good is no mail that may have gone.
TEST(SmtpSender, RefusalsAreErrors)
{
    SmtpTestServer server(QStringLiteral("negozio@example.com"), QStringLiteral("segreta"));
    ASSERT_GT(server.port(), 0) << server.error().toStdString();
    // The last argument makes this server refuse the content once the message has been given, with
    // the 554 that the "content refused" case expects.
    SmtpTestServer respinge(QStringLiteral("negozio@example.com"), QStringLiteral("segreta"), false, false,
                            true);
    ASSERT_GT(respinge.port(), 0) << respinge.error().toStdString();
    QTemporaryDir dir;
    const QString pdf = allegato(dir);
    const QString log = dir.filePath("errori.log");

    // Each case departs from a good mail in one point: the password, the recipient, the server or
    // the attachment. The problem expected then has a single possible cause.
    struct Case
    {
        const char *name;
        QString password;
        QString recipient;
        QString attachment;
        int port;
        net::Problem problem;
        QString expected; // in the words shown
        // "onnect" fits the word with a capital or a small c. It is empty for the missing
        // attachment, which asks nothing of the log, since that failure is about a local file and
        // not about a server's reply.
        QString logged;   // in the log
    } cases[] = {
        {"wrong password", QStringLiteral("sbagliata"), QStringLiteral("ufficio@example.com"), pdf,
         server.port(), net::Problem::Login,
         QStringLiteral("server di posta 127.0.0.1 ha rifiutato l'utente o la password"),
         QStringLiteral("535")},
        {"refused recipient", QStringLiteral("segreta"), QStringLiteral("rifiuta@example.com"), pdf,
         server.port(), net::Problem::Refused,
         QStringLiteral(
             "ha rifiutato l'indirizzo o il messaggio. Risposta del server: \"550 5.1.1 Destinatario "
             "rifiutato: rifiuta@example.com\". Destinatario: rifiuta@example.com"),
         QStringLiteral("Destinatario rifiutato")},
        {"content refused", QStringLiteral("segreta"), QStringLiteral("ufficio@example.com"), pdf,
         respinge.port(), net::Problem::Refused,
         QStringLiteral("ha rifiutato l'indirizzo o il messaggio. Risposta del server: \"554 5.6.0 Messaggio "
                        "respinto\". Destinatario: ufficio@example.com"),
         QStringLiteral("554 5.6.0 Messaggio respinto")},
        {"server down", QStringLiteral("segreta"), QStringLiteral("ufficio@example.com"), pdf, closedPort(),
         net::Problem::Unreachable, QStringLiteral("non risponde"), QStringLiteral("onnect")},
        {"missing attachment",
         QStringLiteral("segreta"),
         QStringLiteral("ufficio@example.com"),
         dir.filePath("manca.pdf"),
         server.port(),
         net::Problem::LocalFile,
         QStringLiteral("manca.pdf"),
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a reply logged by an earlier case could satisfy the check of a later one.
        QFile::remove(log);
        net::Endpoint e = at(c.port, QStringLiteral("negozio@example.com"), c.password);
        e.logFile = log;
        net::SmtpSender sender(e);
        net::Mail mail = mailDiProva(c.attachment);
        mail.to = {c.recipient};
        EXPECT_FALSE(sender.send(mail));
        EXPECT_EQ(sender.lastFailure().problem, c.problem);
        EXPECT_FALSE(sender.lastFailure().maybeDone);
        EXPECT_TRUE(sender.lastError().contains(c.expected)) << sender.lastError().toStdString();
        QFile logFile(log);
        // A log that was not written reads as empty, which passes only where the case expects
        // nothing in it.
        const QByteArray logged = logFile.open(QIODevice::ReadOnly) ? logFile.readAll() : QByteArray();
        EXPECT_TRUE(logged.contains(c.logged.toUtf8())) << logged.toStdString();
        // The log keeps the server's replies, but the account's password must not appear in it as
        // readable text.
        EXPECT_FALSE(logged.contains("segreta"));
    }
    EXPECT_TRUE(server.mails().isEmpty());
    EXPECT_TRUE(respinge.mails().isEmpty());
}

// Every refusal and every end the mail server gives, at each step of the dialogue, is told with its
// own words, never as a line that dropped nor as a server that stopped answering: a 421 at the
// greeting or at any command, a login refused, a "250" where the server should ask for the message
// (DATA), a "354" (go ahead with the message) at the greeting or to the sender or the recipient, a
// refusal of the whole message. None is a mail that may have gone, and none is delivered.
TEST(SmtpSender, EveryRefusalAndEndIsToldInTheServersWords)
{
    SmtpTestServer server(QStringLiteral("negozio@example.com"), QStringLiteral("segreta"));
    ASSERT_GT(server.port(), 0) << server.error().toStdString();
    QTemporaryDir dir;
    const QString pdf = allegato(dir);
    const QString log = dir.filePath("errori.log");
    // Used at seven steps, from the greeting to the end of the message. At each one a 421 must
    // come out as Dropped, with the server's closing words, even at AUTH, where a 535 means Login
    // instead.
    const QString chiuso = QStringLiteral("421 4.3.2 Servizio non disponibile, chiusura del collegamento");
    const QString fine = QStringLiteral("ha chiuso il collegamento");
    const struct
    {
        // The step whose reply is replaced: CONNECT is the greeting, END the answer after the
        // whole message, the others the SMTP command of that name. A 250 or a 354 at the wrong
        // step is no refusal by its code, yet must be told as Refused with "risposta inattesa".
        const char *comando;
        QString risposta;
        net::Problem problem;
        QString parole;
    } casi[] = {
        {"CONNECT", chiuso, net::Problem::Dropped, fine},
        {"EHLO", chiuso, net::Problem::Dropped, fine},
        {"AUTH", chiuso, net::Problem::Dropped, fine},
        {"AUTH", QStringLiteral("535 5.7.8 Credenziali non valide"), net::Problem::Login,
         QStringLiteral("ha rifiutato l'utente o la password")},
        {"MAIL", chiuso, net::Problem::Dropped, fine},
        {"RCPT", chiuso, net::Problem::Dropped, fine},
        {"DATA", chiuso, net::Problem::Dropped, fine},
        {"DATA", QStringLiteral("250 2.0.0 OK"), net::Problem::Refused, QStringLiteral("risposta inattesa")},
        {"CONNECT", QStringLiteral("354 Start mail input"), net::Problem::Refused,
         QStringLiteral("risposta inattesa")},
        {"MAIL", QStringLiteral("354 Start mail input"), net::Problem::Refused,
         QStringLiteral("risposta inattesa")},
        {"RCPT", QStringLiteral("354 Start mail input"), net::Problem::Refused,
         QStringLiteral("risposta inattesa")},
        {"END", chiuso, net::Problem::Dropped, fine},
        {"END", QStringLiteral("451 4.3.0 Errore temporaneo"), net::Problem::Refused,
         QStringLiteral("ha rifiutato l'operazione")},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(std::string(c.comando) + " " + c.risposta.toStdString());
        QFile::remove(log);
        // Gives the server one pair such as "DATA=250 2.0.0 OK". The cases count on each call
        // taking the place of the one before: a 421 still in force at CONNECT would end every
        // later case at the greeting.
        server.rispondi({QString::fromLatin1(c.comando) + u'=' + c.risposta});
        net::Endpoint e = at(server.port(), QStringLiteral("negozio@example.com"), QStringLiteral("segreta"));
        e.logFile = log;
        net::SmtpSender sender(e);
        EXPECT_FALSE(sender.send(mailDiProva(pdf)));
        EXPECT_EQ(sender.lastFailure().problem, c.problem) << sender.lastError().toStdString();
        // Holds for END as well, where the whole message has already gone out: the server
        // answered, and its answer was not an acceptance, so there is no doubt to report.
        EXPECT_FALSE(sender.lastFailure().maybeDone);
        // Two pieces are looked for: the general words of the case and the exact reply in quotes,
        // for example Risposta del server: "451 4.3.0 Errore temporaneo".
        for (const QString &parola :
             {c.parole, QStringLiteral("Risposta del server: \"") + c.risposta + u'"'})
            EXPECT_TRUE(sender.lastError().contains(parola)) << sender.lastError().toStdString();
        // The words of a broken line and of a silent server. The server closes after a 421, so the
        // sender must report the reply it read before the closing and not the closing itself.
        for (const char *linea : {"si è interrotto", "non risponde"})
            EXPECT_FALSE(sender.lastError().contains(QString::fromUtf8(linea)))
                << sender.lastError().toStdString();
        // Here a log that cannot be opened is a failure, as every case has a reply that must be in
        // it.
        QFile logFile(log);
        EXPECT_TRUE(logFile.open(QIODevice::ReadOnly) && logFile.readAll().contains(c.risposta.toUtf8()));
    }
    // Checked once after the loop, since the one server collects the mails of all the cases.
    EXPECT_TRUE(server.mails().isEmpty());
}
