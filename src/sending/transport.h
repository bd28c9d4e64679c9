#pragma once

#include "platform/net/curlhandle.h"
#include "platform/net/ftpsession.h"
#include "platform/net/smtpsender.h"

#include <functional>
#include <memory>
#include <QString>
#include <QStringList>

// What the sending routines need of the outside world: an FTP upload, a mail sender and the
// start of the user's mail program. The program uses the platform's FTP session, SMTP sender and
// detached start; each is made anew for one sending.
namespace sending {

class Uploader
{
public:
    virtual ~Uploader() = default;
    virtual bool connect(const net::Endpoint &endpoint) = 0;
    // A missing folder is a failure.
    virtual bool changeFolder(const QString &folder) = 0;
    // The file up under the first name the server says is free (see net::FtpSession::put).
    virtual bool put(const QString &localPath, const QString &remoteName,
                     const net::FtpSession::Naming &naming = {}) = 0;
    // After a put() that succeeded: the file was taken from the server at once by the other side.
    virtual bool takenAway() const { return false; }
    // After a put() that failed: whether the file's transfer began, so that something of it may be on
    // the server (false: nothing went under any of its names). An uploader that cannot tell says it did.
    virtual bool storeSent() const { return true; }
    // The removal of a file in the current folder; an uploader that cannot tell fails. A sending
    // never lists a folder: what is under a name is asked by the name (presence()).
    virtual bool remove(const QString &) { return false; }
    // The size of a file in the current folder, and a copy of it as the server hands it over
    // (whatever its SIZE answer says); an uploader that cannot tell fails.
    virtual bool size(const QString &, qint64 *) { return false; }
    virtual bool get(const QString &, const QString &) { return false; }
    // Whether the current folder holds a file under each name, asked by the names themselves against
    // a name that cannot be there (see net::FtpSession::presence); `ours`, names this program itself
    // stored there, are held whatever the server says. An uploader that cannot tell does not know.
    virtual QList<net::Presence> presence(const QStringList &names, const QStringList & /*ours*/)
    {
        return QList<net::Presence>(names.size(), net::Presence::Unknown);
    }
    // Whether put() goes up under the file's own name at once (a server that refuses renaming), as
    // the server's settings said at connect(); an uploader that cannot tell uses the passing name.
    virtual net::YesNo directUpload() const { return {}; }
    virtual void disconnect() = 0;
    virtual QString lastError() const = 0;
    virtual net::Failure lastFailure() const = 0;
};

class MailSender
{
public:
    virtual ~MailSender() = default;
    virtual bool send(const net::Mail &mail) = 0;
    virtual QString lastError() const = 0;
    virtual net::Failure lastFailure() const { return {}; }
};

struct Transport
{
    std::function<std::unique_ptr<Uploader>()> uploader;
    std::function<std::unique_ptr<MailSender>(const net::Endpoint &)> mailer;
    // Starts a program detached, by argument vector; false with the reason.
    std::function<bool(const QString &program, const QStringList &arguments, QString *error)> start;
    // Where a program is found; empty when it is not installed.
    std::function<QString(const QString &program)> find;

    // The platform's FTP session, SMTP sender and process start.
    static Transport standard();
};

} // namespace sending
