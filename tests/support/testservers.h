#pragma once

#include <memory>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A test server on loopback (the python scripts of support/servers under Debian's python),
// started on a free port and ended when the object goes, with every connection it took. Each runs
// on a thread of one host per test process (serverhost.py), with state of its own.
class LoopbackServer
{
public:
    // script: "ftpserver.py" or "smtpserver.py"; arguments as the script takes them.
    LoopbackServer(const QString &script, const QStringList &arguments);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    // 0 when the server did not start; error() says why.
    int port() const { return m_port; }
    QString error() const { return m_error; }

private:
    int m_line = -1; // the server's standard input and output
    int m_port = 0;
    QString m_error;
};

// An FTP account on a temporary folder. With tls the server requires FTPS and its certificate
// is in certificate(); with a rate, files move at most that many bytes a second; without rename
// the account may store but not rename; with dropAfter, the first upload resets the line (both channels)
// once that many bytes arrived; limits take away more rights (Limite).
class FtpTestServer
{
public:
    enum Limite
    {
        SenzaLettura = 1,           // files are stored, never handed back (RETR refused)
        SenzaCancellazione = 2,     // DELE refused
        DimensioneSbagliata = 4,    // SIZE answers one byte more than the file has
        TaglioInLettura = 8,        // the first download resets the line once 4096 bytes went
        RinominaSenzaRisposta = 16, // a rename is done, and the line dropped before its reply
        LetturaOccupata = 32,       // every download and SIZE of a file there is answered "450 File busy."
        LetturaNegata = 64,         // every download and SIZE is answered "550 Permission denied."
        LetturaVaga = 128,          // every download and SIZE is answered "550 Failed to open file."
        SenzaElenco = 256,          // every listing is empty
        // Permanent refusals ("550 Permission denied."), the command doing nothing:
        CaricamentoRifiutato = 512, // every STOR, before any byte moves
        RinominaRifiutata = 1024,   // every RNTO, once RNFR was taken
        ElencoRifiutato = 2048      // every listing; folders are entered and files read by name all the same
    };
    // answers: "CMD=REPLY", a command answered so and not done ("LIST=450 Try again later.", LIST
    // standing for every listing, CONNECT for the greeting; the reply "CUT" resets the line, a 421
    // closes it after the reply); "426=N": the first upload is taken whole, cut to N bytes (-1: kept
    // whole) and answered 426.
    explicit FtpTestServer(bool tls = false, int bytesPerSecond = 0, bool rename = true, int dropAfter = 0,
                           int limits = 0, const QStringList &answers = {});
    // From now on these answers too, as "CMD=REPLY" above (and "LIST=EMPTY": a listing of no names;
    // "CMD>EARLIER=REPLY": CMD answered so once the server took EARLIER, as "MDTM>RNTO=..."; "CMD:missing=
    // REPLY" and "CMD:there=REPLY": SIZE, MDTM, RETR or DELE of a name that holds no file, or one, answered
    // so, "{path}" standing for its path; "RNTO=MOVED": the file renamed and taken away at once into
    // preso(), "RNTO=MOVED-AFTER": taken away before the next command, "RNTO=MOVED-INTO:SUB": moved at once
    // into the sub-folder SUB of its folder; "EXT=.TXT .PART", "MAXNAME=32": SIZE, MDTM and RETR of a name
    // of another extension, or longer, refused; "MISSING=counter", "MISSING=stem" or "MISSING=ticket": a name
    // that holds no file answered with the count of questions, the name without its extension, or random
    // letters), in place of those set here before; the server keeps running.
    void rispondi(const QStringList &answers) const;
    QString folder() const { return m_root.path(); }
    // Where the files taken away as they got their name are (out of the account's reach).
    QString preso() const { return m_cert.path() + QStringLiteral("/preso"); }
    QString certificate() const { return m_cert.path() + QStringLiteral("/ftp.pem"); }
    int port() const { return m_server->port(); }
    QString error() const { return m_server->error(); }
    static QString user() { return QStringLiteral("negozio"); }
    static QString password() { return QStringLiteral("k7pq2mzw"); }
    // How many times a password reached the server.
    int logins() const;

private:
    QTemporaryDir m_root;
    QTemporaryDir m_cert;
    std::unique_ptr<LoopbackServer> m_server;
};

// A real FTP server started as this process's own on a free loopback port, its account working in the
// folder "up" of its top, TLS required with a certificate of its own; ended when the object goes.
// port() is 0 where it did not start (error() says why).
class OwnFtpServer
{
public:
    OwnFtpServer(const OwnFtpServer &) = delete;
    OwnFtpServer &operator=(const OwnFtpServer &) = delete;
    int port() const { return m_port; }
    QString error() const { return m_error; }
    QString folder() const { return m_dir.path() + QStringLiteral("/root/up"); }
    QString certificate() const { return m_dir.path() + QStringLiteral("/cert.pem"); }

protected:
    OwnFtpServer() = default;
    ~OwnFtpServer();
    // The folders made and the certificate; false, with error(), when it cannot be.
    bool prepared();
    // The program started with its arguments; port() once it takes connections.
    void started(const QString &program, const QStringList &arguments, int port);

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_error;
};

// vsftpd as Debian ships it (TLS 1.3, FTPS and TLS session reuse required), with a configuration of
// its own: an anonymous account that may store, rename and delete in its folder "up". port() is 0
// where vsftpd is not installed or did not start. `settings`: lines added to its configuration
// ("dirlist_enable=NO").
class VsftpdServer : public OwnFtpServer
{
public:
    explicit VsftpdServer(const QStringList &settings = {});
};

// proftpd (mod_tls, TLS required) or pure-ftpd (TLS required) as Debian ships them, unpacked into the
// build folder by scripts/ftp-servers.sh (their packages conflict with vsftpd's, so they are never
// installed), with a configuration of their own: the account FtpTestServer::user(), which may store,
// rename and delete in its folder "up".
class UnpackedFtpServer : public OwnFtpServer
{
public:
    enum Kind
    {
        Proftpd,
        PureFtpd
    };
    explicit UnpackedFtpServer(Kind kind);
    // Whether scripts/ftp-servers.sh unpacked it: a server unpacked that does not start is a failure.
    bool unpacked() const { return m_unpacked; }

private:
    // The account in a password file of crypt(3)'s form, its password hashed by SHA-512; false, with
    // error(), when it cannot be written.
    bool passwordFile(const QString &path, const QString &home, bool ownerOnly);

    bool m_unpacked = false;
};

// A mail server whose accepted mails are read back as JSON objects.
class SmtpTestServer
{
public:
    // With a user, logging in is required; with tls, STARTTLS is offered and required; with
    // loseReply, each mail is taken whole and the line dropped before the server's acceptance; with
    // refuseData, each mail is taken whole and refused for good ("554 5.6.0 Messaggio respinto");
    // answers: "CMD=REPLY", a command answered so and not done (CONNECT: the greeting, END: the reply
    // to a whole message; "CUT" resets the line, a 421 closes it after the reply).
    explicit SmtpTestServer(const QString &user = {}, const QString &password = {}, bool tls = false,
                            bool loseReply = false, bool refuseData = false, const QStringList &answers = {});
    // From now on these answers, as above, in place of those set here before.
    void rispondi(const QStringList &answers) const;
    int port() const { return m_server->port(); }
    QString error() const { return m_server->error(); }
    QString certificate() const { return m_dir.path() + QStringLiteral("/smtp.pem"); }
    // The mails received so far, in order (see smtpserver.py for the fields).
    QList<QVariantMap> mails() const;
    // How many times a login (AUTH) reached the server.
    int logins() const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<LoopbackServer> m_server;
};

// The SHA-256 of a certificate's public key in hex, as the openssl tool computes it (a server's
// "fingerprint" in server.ini).
QString publicKeyHash(const QString &certificate);

// An FTP server's refusals of a file (550) in words that say neither that the file is missing nor
// anything certain of it: the C library's for the file `name`, RFC 959's own example, servers' words
// for rights and for a file they would not open.
QStringList vagueRefusals(const QString &name);

// The words servers of other languages and makes answer a name that holds no file with ("{path}"
// standing for its path): none of them a word any table of "missing" must know.
QStringList wordsOfAMissingFile();

// Each question of a name that holds no file (SIZE, MDTM, RETR) answered with `reply`, as told to
// FtpTestServer::rispondi.
QStringList missingAnsweredWith(const QString &reply);

// The test servers speak without TLS: the installation's server.ini allows that in plain words for
// the given groups (a server role's name, "server_posta" for the mail server).
void allowPlain(const QString &serverIni, const QStringList &groups);

// A loopback port that accepts connections (the kernel's backlog) and never answers.
class SilentListener
{
public:
    SilentListener();
    ~SilentListener();
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

// A loopback port where nobody listens.
int closedPort();
