/*
 * Starts mail and FTP servers on loopback for tests and gives back their ports, errors and traces.
 * The scripted ones share one Python host process, spawned at the first use: each opens its own
 * Unix socket line to it, sends a JSON request, reads the port and ends by closing its writing
 * side. Their options go in as script arguments, and what they saw comes back through files in
 * temporary folders. The real FTP servers run as child processes instead: folders and certificate
 * first, then the configuration, then the start, which polls the port until it accepts. On a
 * failure the port stays 0 and the error text tells why.
 */
#include "support/testservers.h"
#include "support/testpaths.h"

#include <cstdio>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QVariantMap>
#include <utility>

#include <arpa/inet.h>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The host of this process's loopback servers (serverhost.py), started at the first server and
// waited for at the process's end, once its input closed (the servers left end with it).
class ServerStarter
{
public:
    // The socket listens before the host is spawned, so a connect() made while Python is still
    // starting waits in the backlog instead of being refused. The host gets the pipe's reading end
    // as descriptor 0 and the listener as descriptor 3.
    ServerStarter()
    {
        // An abstract socket: nothing left in the file system, one name per process.
        m_address.sun_family = AF_UNIX;
        const QByteArray name = "tarvek-test-servers-" + QByteArray::number(::getpid());
        // The zeroed byte before the name is what makes the address abstract; the name itself
        // starts at the second byte.
        std::memcpy(m_address.sun_path + 1, name.constData(), size_t(name.size()));
        // In an abstract address all bytes within the length belong to the name, so the length
        // stops at its last one: for process 1234 the name has 24 bytes, and the length is 2 + 1 +
        // 24 = 27 on Linux.
        m_length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
        const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int input[2] = {-1, -1};
        // The pipe comes last in the chain, so a failure at any step leaves at most the listener
        // to close.
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&m_address), m_length) != 0 ||
            ::listen(listener, 64) != 0 || ::pipe2(input, O_CLOEXEC) != 0) {
            // Taken before close(), which may overwrite errno.
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            if (listener >= 0)
                ::close(listener);
            return;
        }
        const QByteArray python = TARVEK_PYTHON;
        const QByteArray script = testpaths::servers() + "/serverhost.py";
        char *argv[] = {const_cast<char *>(python.constData()), const_cast<char *>(script.constData()),
                        nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The duplicates do not inherit close-on-exec, so these two stay open in the host while
        // the originals close at its exec.
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, listener, 3);
        const int failed = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(listener);
        // Being close-on-exec, the writing end is not passed on to the host or to other programs
        // the tests run; closing it here is therefore what gives the host its end of input.
        m_input = input[1];
        // posix_spawn returns its error number rather than setting errno. The process number is
        // unspecified then, so it goes back to 0, which connect() and the destructor read as no
        // host.
        if (failed != 0) {
            m_pid = 0;
            m_error = QString::fromLocal8Bit(std::strerror(failed));
        }
    }
    ~ServerStarter()
    {
        // Closed before the wait: the host ends on its input's end, and waiting first would block
        // for good.
        if (m_input >= 0)
            ::close(m_input);
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
    }
    ServerStarter(const ServerStarter &) = delete;
    ServerStarter &operator=(const ServerStarter &) = delete;

    // A line to a new server, or -1 (error says why).
    int connect(QString &error) const
    {
        // A host that failed to start is not tried again; each later server reports the
        // constructor's error.
        if (m_pid <= 0) {
            error = QStringLiteral("serverhost.py: ") + m_error;
            return -1;
        }
        const int line = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (line >= 0 && ::connect(line, reinterpret_cast<const sockaddr *>(&m_address), m_length) == 0)
            return line;
        // Reached when either the socket or the connection failed, with errno still that of the
        // failed call.
        error = QStringLiteral("serverhost.py: ") + QString::fromLocal8Bit(std::strerror(errno));
        if (line >= 0)
            ::close(line);
        return -1;
    }

private:
    sockaddr_un m_address{};
    socklen_t m_length = 0;
    // 0 while there is no host to connect to or wait for.
    pid_t m_pid = 0;
    int m_input = -1;
    QString m_error;
};

// What the line brings within the time, up to a line's end (or, without `line`, its close).
QByteArray readLine(int fd, int milliseconds, bool line = true)
{
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    // Without `line` the loop ignores line ends and runs until the other side closes or the time
    // is up.
    while (!line || !got.contains('\n')) {
        // The time limit covers the whole read, not each chunk: of 20000 ms, a first chunk after
        // 5000 leaves 15000 for the rest.
        const qint64 left = milliseconds - clock.elapsed();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, int(left)) <= 0)
            break;
        char chunk[4096];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        // 0 is the other side's close, -1 an error; both hand back what came so far, which may be
        // empty or lack its line end.
        if (n <= 0)
            break;
        got.append(chunk, n);
    }
    return got;
}

} // namespace

LoopbackServer::LoopbackServer(const QString &script, const QStringList &arguments)
{
    // A static local is built once, at the first server, even with several threads, and destroyed
    // at the process's exit, when the host is waited for.
    static const ServerStarter starter;
    m_line = starter.connect(m_error);
    if (m_line < 0)
        return;
    QJsonArray request{script};
    for (const QString &argument : arguments)
        request.append(argument);
    // Compact JSON has no line breaks, and one inside an argument is escaped, so the added newline
    // alone ends the request: ["smtpserver.py","--out","/tmp/x/out"].
    const QByteArray command = QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n';
    // A short write counts as a failure too. The line stays open here and the destructor closes
    // it.
    if (::write(m_line, command.constData(), size_t(command.size())) != command.size()) {
        m_error = script + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    // The script says its port as soon as it listens; its end or silence is a failure.
    const QByteArray line = readLine(m_line, 20000);
    // "PORT 40123" with its line end gives 40123. Text that is no number gives 0 and so falls into
    // the failure below.
    if (line.startsWith("PORT "))
        m_port = line.mid(5).trimmed().toInt();
    // What was read may be just the first line of a longer message; the rest is collected until
    // the line closes or two seconds pass.
    if (m_port == 0)
        m_error = script + QStringLiteral(": ") + QString::fromUtf8(line + readLine(m_line, 2000, false));
}

LoopbackServer::~LoopbackServer()
{
    if (m_line < 0)
        return;
    // Closing its input ends the server; its end closes the line.
    ::shutdown(m_line, SHUT_WR);
    // Only the writing side was shut, so the server's close can still be seen. Waiting for it, up
    // to five seconds, lets the server finish before the owner's temporary folders are removed:
    // they are declared before the server and so destroyed after it.
    readLine(m_line, 5000, false);
    ::close(m_line);
}

// Turns the parameters into the script's options and starts the server as the last step. The
// server object exists even when the start failed, so port() and error() can be called in either
// case.
FtpTestServer::FtpTestServer(bool tls, int bytesPerSecond, bool rename, int dropAfter, int limits,
                             const QStringList &answers)
{
    QStringList args{QStringLiteral("--root"),     m_root.path(), QStringLiteral("--user"), user(),
                     QStringLiteral("--password"), password()};
    if (tls)
        args << QStringLiteral("--tls") << certificate();
    if (bytesPerSecond > 0)
        args << QStringLiteral("--rate") << QString::number(bytesPerSecond);
    // This file and the answers lie in the certificate's folder, not the account's, so they do not
    // show up among the files a test stores or lists.
    args << QStringLiteral("--logins") << m_cert.path() + QStringLiteral("/logins.txt");
    // The path is passed even while no such file exists, which lets rispondi() supply answers
    // later without a restart.
    args << QStringLiteral("--answers-file") << m_cert.path() + QStringLiteral("/risposte.txt");
    if (!rename)
        args << QStringLiteral("--no-rename");
    if (dropAfter > 0)
        args << QStringLiteral("--drop-after") << QString::number(dropAfter);
    // Each limit is a bit of its own, so they add up: 3 is SenzaLettura with SenzaCancellazione
    // and gives both --no-read and --no-delete.
    if (limits & SenzaLettura)
        args << QStringLiteral("--no-read");
    if (limits & SenzaCancellazione)
        args << QStringLiteral("--no-delete");
    if (limits & DimensioneSbagliata)
        args << QStringLiteral("--size-off") << QStringLiteral("1");
    if (limits & TaglioInLettura)
        args << QStringLiteral("--cut-read") << QStringLiteral("4096");
    if (limits & RinominaSenzaRisposta)
        args << QStringLiteral("--lose-rename-reply");
    // These limits differ just in the reply, so one option carries its text; LetturaNegata passes
    // "550 Permission denied." after --retr-reply.
    for (const auto &[limit, reply] :
         {std::pair{LetturaOccupata, "450 File busy."}, std::pair{LetturaNegata, "550 Permission denied."},
          std::pair{LetturaVaga, "550 Failed to open file."}})
        if (limits & limit)
            args << QStringLiteral("--retr-reply") << QString::fromLatin1(reply);
    if (limits & SenzaElenco)
        args << QStringLiteral("--empty-listing");
    // Here the option takes the command to refuse, LIST standing for listings of any kind.
    for (const auto &[limit, command] :
         {std::pair{CaricamentoRifiutato, "STOR"}, std::pair{RinominaRifiutata, "RNTO"},
          std::pair{ElencoRifiutato, "LIST"}})
        if (limits & limit)
            args << QStringLiteral("--refuse") << QString::fromLatin1(command);
    for (const QString &answer : answers) {
        const bool abort = answer.startsWith(QLatin1String("426="));
        // "426=1000" becomes --abort-upload 1000, its first four characters dropped; "LIST=450 Try
        // again later." goes whole after --answer.
        args << (abort ? QStringLiteral("--abort-upload") : QStringLiteral("--answer"))
             << (abort ? answer.mid(4) : answer);
    }
    m_server = std::make_unique<LoopbackServer>(QStringLiteral("ftpserver.py"), args);
}

namespace {

// The answers a test server reads at every command, written whole before it reads them.
void scriviRisposte(const QString &path, const QStringList &answers)
{
    // Written under another name and then renamed over the real one, so a server reading between
    // two commands finds the old list or the new one, not a half of either.
    QFile f(path + QStringLiteral(".tmp"));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(answers.join(u'\n').toUtf8() + '\n');
    // Closing flushes Qt's buffer; a rename before it could put a short file in place.
    f.close();
    // std::rename replaces an existing target, where QFile::rename would refuse, and the second
    // call of rispondi() needs that.
    std::rename(QFile::encodeName(f.fileName()).constData(), QFile::encodeName(path).constData());
}

} // namespace

// The list replaces the whole file, so answers that must hold together go in one call. Those given
// to the constructor travelled as arguments and are not in this file.
void FtpTestServer::rispondi(const QStringList &answers) const
{
    scriviRisposte(m_cert.path() + QStringLiteral("/risposte.txt"), answers);
}

SmtpTestServer::SmtpTestServer(const QString &user, const QString &password, bool tls, bool loseReply,
                               bool refuseData, const QStringList &answers)
{
    // Made before the start, as the server is handed this path for its mails and login log.
    QDir(m_dir.path()).mkdir(QStringLiteral("out"));
    QStringList args{QStringLiteral("--out"), m_dir.path() + QStringLiteral("/out"),
                     QStringLiteral("--answers-file"), m_dir.path() + QStringLiteral("/risposte.txt")};
    for (const QString &answer : answers)
        args << QStringLiteral("--answer") << answer;
    if (loseReply)
        args << QStringLiteral("--lose-reply");
    if (refuseData)
        args << QStringLiteral("--refuse-data");
    // The password is passed along with a user only; without one it is ignored.
    if (!user.isEmpty())
        args << QStringLiteral("--user") << user << QStringLiteral("--password") << password;
    if (tls)
        args << QStringLiteral("--tls") << certificate();
    m_server = std::make_unique<LoopbackServer>(QStringLiteral("smtpserver.py"), args);
}

void SmtpTestServer::rispondi(const QStringList &answers) const
{
    scriviRisposte(m_dir.path() + QStringLiteral("/risposte.txt"), answers);
}

// Asks the server to end, forces it after five seconds and then waits again so that the process is
// reaped. This body runs before the members go, so the server has its files until it ends.
OwnFtpServer::~OwnFtpServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(2000);
}

bool OwnFtpServer::prepared()
{
    const QString dir = m_dir.path();
    // Every user the server may run as reaches the account's folder; the account's top may not be
    // writable (vsftpd refuses it), its folder is.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                   QFile::ExeOther);
    // Both folders are made while the top is still writable; once "root" loses its write
    // permission, an ordinary user could not create "up" in it.
    QDir(dir).mkpath(QStringLiteral("root/up"));
    QFile::setPermissions(dir + QStringLiteral("/root"),
                          QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    // Qt's flags use one hex digit each for owner, user, group and others, and 7 is read, write
    // and execute: anyone may store here.
    QFile::setPermissions(folder(), QFile::Permissions(0x7777));
    QProcess openssl;
    // A self-signed certificate, its key left without a passphrase because no one is there to type
    // it when a server starts. The servers' configurations rely on the names key.pem and cert.pem.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-keyout"), dir + QStringLiteral("/key.pem"), QStringLiteral("-out"),
                   certificate()});
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl: ") + QString::fromUtf8(openssl.readAllStandardError());
        return false;
    }
    return true;
}

// Expects the configuration to be on disk and m_process to have its environment already. Sets
// m_port solely after a connection succeeded, so a port other than 0 means the server was reached.
void OwnFtpServer::started(const QString &program, const QStringList &arguments, int port)
{
    // Merged so that the message at the end holds the server's words whichever channel it used.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(20000)) {
        m_error = m_process.errorString();
        return;
    }
    // Ready once it takes a connection; a server that ended says why on its output.
    for (int attempt = 0; attempt < 500 && m_process.state() == QProcess::Running; ++attempt) {
        // A new socket for each attempt, since one whose connect failed cannot portably be used
        // again.
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(quint16(port));
        const bool listening =
            probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        if (probe >= 0)
            ::close(probe);
        if (listening) {
            m_port = port;
            return;
        }
        // Serves as the pause between attempts, about five seconds over all 500, and lets QProcess
        // notice the server's end without an event loop; the loop's condition then stops at once.
        m_process.waitForFinished(10);
    }
    // Both a server that ended and one that ran but did not accept in time arrive here.
    m_error = QFileInfo(program).fileName() + QStringLiteral(": ") + QString::fromUtf8(m_process.readAll());
}

VsftpdServer::VsftpdServer(const QStringList &settings)
{
    const QString program = QStringLiteral("/usr/sbin/vsftpd");
    if (!QFile::exists(program)) {
        m_error = QStringLiteral("vsftpd is not installed");
        return;
    }
    if (!prepared())
        return;
    const QString dir = m_dir.path();
    // The configuration needs a definite number, so a free port is looked up first and then
    // written in.
    const int port = closedPort();
    QFile conf(dir + QStringLiteral("/vsftpd.conf"));
    if (!conf.open(QIODevice::WriteOnly)) {
        m_error = conf.errorString();
        return;
    }
    // background=NO keeps vsftpd as the child itself; had it detached, m_process would look ended
    // and could not stop it. The first arg() fills %1 with the port, the second fills %2 with the
    // folder, in both its places, and %3 with the certificate.
    conf.write(QStringLiteral("listen=YES\nlisten_address=127.0.0.1\nlisten_port=%1\nbackground=NO\n"
                              "run_as_launching_user=YES\nanonymous_enable=YES\nlocal_enable=NO\n"
                              "write_enable=YES\nanon_upload_enable=YES\nanon_other_write_enable=YES\n"
                              "anon_umask=022\nanon_root=%2/root\nno_anon_password=YES\nssl_enable=YES\n"
                              "allow_anon_ssl=YES\nforce_anon_logins_ssl=YES\nforce_anon_data_ssl=YES\n"
                              "require_ssl_reuse=YES\nrsa_cert_file=%3\nrsa_private_key_file=%2/key.pem\n"
                              "seccomp_sandbox=NO\n")
                   .arg(port)
                   .arg(dir, certificate())
                   .toUtf8());
    for (const QString &line : settings)
        conf.write(line.toUtf8() + '\n');
    // Closed before the start, or the server could read a file whose last lines are still
    // buffered.
    conf.close();
    started(program, {conf.fileName()}, port);
}

// Writes one record: user, hash, user number, group number, an empty field, then `home`. That
// parameter also carries the fields after the folder: "/tmp/x/root:/bin/sh" adds the shell
// proftpd's form has, and a row of colons leaves pure-ftpd's further fields empty.
bool UnpackedFtpServer::passwordFile(const QString &path, const QString &home, bool ownerOnly)
{
    // Run by root, the servers take the account as nobody's; run by a user, as that user's.
    const bool root = ::getuid() == 0;
    const QString uid = root ? QStringLiteral("65534") : QString::number(::getuid());
    const QString gid = root ? QStringLiteral("65534") : QString::number(::getgid());
    QProcess crypt;
    crypt.start(QStringLiteral("openssl"),
                {QStringLiteral("passwd"), QStringLiteral("-6"), QStringLiteral("-salt"),
                 QStringLiteral("tarvektest"), FtpTestServer::password()});
    QFile passwd(path);
    // The file is opened only after the hash succeeded, so a failed openssl leaves no half-made
    // record.
    if (!crypt.waitForFinished(20000) || crypt.exitCode() != 0 || !passwd.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("the password file cannot be written: ") + passwd.errorString();
        return false;
    }
    // openssl ends the hash with a line break, which untrimmed would split the record in two.
    passwd.write((FtpTestServer::user() + u':' +
                  QString::fromLatin1(crypt.readAllStandardOutput()).trimmed() + u':' + uid + u':' + gid +
                  QStringLiteral("::") + home + u'\n')
                     .toUtf8());
    passwd.close();
    if (ownerOnly)
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

UnpackedFtpServer::UnpackedFtpServer(Kind kind)
{
    const QString unpacked = testpaths::ftpServers();
    const QString program = unpacked + (kind == Proftpd ? QStringLiteral("/usr/sbin/proftpd")
                                                        : QStringLiteral("/usr/sbin/pure-ftpd"));
    // Set before anything else can fail, so a test can tell a server that is absent from one that
    // would not start.
    m_unpacked = QFile::exists(program);
    if (!m_unpacked) {
        m_error = program + QStringLiteral(" is not unpacked (scripts/ftp-servers.sh)");
        return;
    }
    if (!prepared())
        return;
    const QString dir = m_dir.path();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The unpacked libraries lie outside the loader's usual folders. The variable is set for the
    // server here and again for pure-pw below, which is a process of its own.
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), unpacked + QStringLiteral("/usr/lib/x86_64-linux-gnu"));
    m_process.setProcessEnvironment(env);
    const int port = closedPort();
    if (kind == Proftpd) {
        // proftpd takes no password file others may read.
        if (!passwordFile(dir + QStringLiteral("/passwd"), dir + QStringLiteral("/root:/bin/sh"), true))
            return;
        QFile conf(dir + QStringLiteral("/proftpd.conf"));
        if (!conf.open(QIODevice::WriteOnly)) {
            m_error = conf.errorString();
            return;
        }
        const bool root = ::getuid() == 0;
        // Root hands the server over to an unprivileged account, matching the numbers in the
        // password file. Otherwise it stays the current user, whose group is taken to have the
        // same name.
        const QString user = root ? QStringLiteral("nobody") : qEnvironmentVariable("USER");
        const QString group = root ? QStringLiteral("nogroup") : user;
        // After the port, the four values fill %2 to %5 in order: user, group, temporary folder,
        // unpacked folder. TLS is required as with vsftpd, but a data connection need not reuse
        // the session. DefaultRoot makes the account's home its top, so "up" is found directly
        // below it.
        conf.write(
            QStringLiteral(
                "ServerType standalone\nServerName \"tarvek test\"\nPort %1\n"
                "DefaultAddress 127.0.0.1\nSocketBindTight on\nUseIPv6 off\nUseReverseDNS off\n"
                "User %2\nGroup %3\nPidFile \"%4/proftpd.pid\"\nScoreboardFile \"%4/proftpd.scoreboard\"\n"
                "DelayTable none\nWtmpLog off\nModulePath \"%5/usr/lib/proftpd\"\n"
                "LoadModule mod_tls.c\nAuthOrder mod_auth_file.c\nAuthUserFile \"%4/passwd\"\n"
                "RequireValidShell off\nDefaultRoot ~\nAllowOverwrite off\nUmask 022\n"
                "TLSEngine on\nTLSRequired on\nTLSProtocol TLSv1.2 TLSv1.3\n"
                "TLSRSACertificateFile \"%4/cert.pem\"\nTLSRSACertificateKeyFile \"%4/key.pem\"\n"
                "TLSOptions NoSessionReuseRequired\nTLSVerifyClient off\n"
                "<Directory />\n  <Limit WRITE>\n    AllowAll\n  </Limit>\n</Directory>\n")
                .arg(port)
                .arg(user, group, dir, unpacked)
                .toUtf8());
        conf.close();
        // -n keeps proftpd in the foreground, so that the process watched and terminated is the
        // server.
        started(program, {QStringLiteral("-n"), QStringLiteral("-q"), QStringLiteral("-c"), conf.fileName()},
                port);
        return;
    }
    // pure-ftpd's own hash of pure-pw takes seconds at every login: crypt(3)'s SHA-512, then its database.
    const QString passwd = dir + QStringLiteral("/pure.passwd");
    if (!passwordFile(passwd, dir + QStringLiteral("/root/./::::::::::::"), false))
        return;
    QProcess pw;
    pw.setProcessEnvironment(env);
    // The server is pointed at the compiled database, not the text file, so this has to succeed
    // before it starts.
    pw.start(unpacked + QStringLiteral("/usr/bin/pure-pw"),
             {QStringLiteral("mkdb"), dir + QStringLiteral("/pure.pdb"), QStringLiteral("-f"), passwd});
    if (!pw.waitForFinished(20000) || pw.exitCode() != 0) {
        m_error = QStringLiteral("pure-pw: ") + QString::fromUtf8(pw.readAllStandardError());
        return;
    }
    // The key and the certificate in one file.
    QFile pem(dir + QStringLiteral("/pure.pem"));
    QFile key(dir + QStringLiteral("/key.pem")), cert(certificate());
    if (!pem.open(QIODevice::WriteOnly) || !key.open(QIODevice::ReadOnly) ||
        !cert.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("pure-ftpd: the certificate cannot be written");
        return;
    }
    pem.write(key.readAll() + cert.readAll());
    pem.close();
    // The joined file holds the private key, so others lose access to it.
    QFile::setPermissions(pem.fileName(), QFile::ReadOwner | QFile::WriteOwner);
    started(program,
            {QStringLiteral("-S"), QStringLiteral("127.0.0.1,%1").arg(port), QStringLiteral("-l"),
             QStringLiteral("puredb:") + dir + QStringLiteral("/pure.pdb"), QStringLiteral("-A"),
             QStringLiteral("-E"), QStringLiteral("-H"), QStringLiteral("-Y"), QStringLiteral("2"),
             QStringLiteral("-2"), pem.fileName()},
            port);
}

QList<QVariantMap> SmtpTestServer::mails() const
{
    QList<QVariantMap> result;
    // Mails are numbered from 1 without gaps: with three received, 1.json to 3.json are read and
    // the missing 4.json ends the loop. A file that is not valid JSON still adds an entry, an
    // empty map.
    for (int n = 1;; ++n) {
        QFile f(m_dir.path() + QStringLiteral("/out/%1.json").arg(n));
        if (!f.open(QIODevice::ReadOnly))
            break;
        result.append(QJsonDocument::fromJson(f.readAll()).toVariant().toMap());
    }
    return result;
}

namespace {

// Counts line ends, so a last line still being written is left out. A file that does not exist yet
// gives 0, as before the first login.
int linesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
}

} // namespace

int FtpTestServer::logins() const
{
    return linesOf(m_cert.path() + QStringLiteral("/logins.txt"));
}

// The log lies beside the mails, but its name is no number, so mails() does not pick it up.
int SmtpTestServer::logins() const
{
    return linesOf(m_dir.path() + QStringLiteral("/out/logins.txt"));
}

QString publicKeyHash(const QString &certificate)
{
    QProcess p;
    // A shell is needed for the pipes; the quotes keep a path with spaces as one word.
    p.start(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("openssl x509 -in '%1' -pubkey -noout | openssl pkey -pubin "
                                              "-outform der | openssl dgst -sha256 -hex")
                                   .arg(certificate)});
    p.waitForFinished();
    // The tool prints a label before the hash, as in "SHA2-256(stdin)= 3f9a"; the part after the
    // last equals sign is kept, so the label's form does not matter.
    return QString::fromLatin1(p.readAllStandardOutput()).section(QLatin1Char('='), -1).trimmed();
}

// The "Requested action not taken" reply is in wordsOfAMissingFile() as well: the same words can
// mean either case, so they cannot settle it. `name` appears in the first reply alone.
QStringList vagueRefusals(const QString &name)
{
    return {
        QStringLiteral("550 %1: Operation not permitted").arg(name),
        QStringLiteral("550 Requested action not taken. File unavailable (e.g., file not found, no access)."),
        QStringLiteral("550 Unauthorized"),
        QStringLiteral("550 Insufficient rights"),
        QStringLiteral("550 Restricted file"),
        QStringLiteral("550 Not permitted"),
        QStringLiteral("550 Failed to open file."),
        QStringLiteral("550 Can't check for file existence")};
}

QStringList wordsOfAMissingFile()
{
    // "{path}" in the last entry is left as it is, for the test server to fill in.
    return {
        QStringLiteral("550 Impossibile trovare il file specificato."),
        QStringLiteral("550 Datei existiert nicht"),
        QStringLiteral("550 Fichier introuvable"),
        QStringLiteral("550 Datei oder Verzeichnis nicht gefunden"),
        QStringLiteral("550 Aucun fichier ou dossier de ce type"),
        QStringLiteral("550 No existe el archivo o el directorio"),
        QStringLiteral("550 Requested action not taken. File unavailable (e.g., file not found, no access)."),
        QStringLiteral("550 File unavailable."),
        QStringLiteral("550 Nessun file o directory con questo nome"),
        QStringLiteral("550 File not found in user home"),
        QStringLiteral("550 {path}: No such file or directory")};
}

// With "550 Unauthorized" the first entry is "SIZE:missing=550 Unauthorized". Further answers must
// be joined to this list before rispondi(), which would otherwise replace it.
QStringList missingAnsweredWith(const QString &reply)
{
    return {QStringLiteral("SIZE:missing=") + reply, QStringLiteral("MDTM:missing=") + reply,
            QStringLiteral("RETR:missing=") + reply};
}

void allowPlain(const QString &serverIni, const QStringList &groups)
{
    QSettings ini(serverIni, QSettings::IniFormat);
    // The group "server_posta" gives the key allow_plain in the section [server_posta]; other
    // settings in the file stay.
    for (const QString &group : groups)
        ini.setValue(group + QStringLiteral("/allow_plain"), true);
    // Written out now, so that a reader opening the file after this call finds the keys.
    ini.sync();
}

// The port is left at 0 in the address, so the kernel picks a free one and getsockname tells
// which. If any step fails, m_port stays 0. Nothing calls accept(): the kernel completes the
// connections and they stay silent.
SilentListener::SilentListener()
{
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::listen(m_fd, 4) == 0 && ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        m_port = ntohs(address.sin_port);
}

SilentListener::~SilentListener()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The temporary listener lives until its port has been copied, then closes, which frees the number
// for a server to bind. The result is 0 if no port could be had.
int closedPort()
{
    // The port was free a moment ago and nothing listens on it now.
    return SilentListener().port();
}
