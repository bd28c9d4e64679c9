#pragma once

#include "platform/net/curlhandle.h"

#include <functional>
#include <QString>

namespace files {
class SettingsFile;
}

namespace net {

// A server the program talks to, told by its role, with the values an installation starts with.
struct ServerRole
{
    QString name; // "server_aggiornamenti"
    QString host;
    int port = 0;
    QString user;
    QString password;
    // The folder the program works in on that server.
    QString folder;
    // The group's "direct_upload" as a plain yes (see Endpoint::directUpload).
    bool directUpload = false;
};

// The key of an account's password, in the keyring and among a run's typed passwords: the role, the
// user and the host. A port is no part of the account: a server moved to another port keeps it.
QString accountKey(const QString &role, const QString &user, const QString &host);

// The installation's values of the servers: host, port, user and folder in a settings file,
// passwords in the system keyring only. A value never stored is the role's first value. The file
// is read each time a value is wanted.
// A role's group may also hold, for a server with its own certificate, "cafile" (the certificate
// or its authority, a PEM file) or "fingerprint" (the SHA-256 of its public key, hex or
// "sha256//BASE64"), "allow_plain" (a yes: a server without TLS is used, the password crossing
// the line in clear; a value refused refuses the connection), "direct_upload" (a yes: see
// Endpoint) and "stall_seconds", how long a silent line is waited for (60).
class ServerSettings
{
public:
    // Makes the watch of a server's transfers (see Endpoint::watch).
    using WatchMaker = std::function<std::shared_ptr<TransferWatch>(const QString &server)>;

    // logFile: where the technical side of a failure goes.
    explicit ServerSettings(QString path, QString logFile = {}, WatchMaker watch = {})
        : m_path(std::move(path)), m_logFile(std::move(logFile)), m_watch(std::move(watch))
    {}

    // The role's current values; the password is left empty (see endpoint()).
    ServerRole value(const ServerRole &role) const;
    // Every yes/no key of a group is read by one rule: yes is true, 1, yes or sì (in any case);
    // no is false, 0 or no, or no value at all; any other value ("off", "falso", "sí") is not yes
    // and is refused, by name.
    YesNo yesNo(const QString &group, const QString &key) const;
    // False with the failure naming the file when it could not be written; it then keeps every
    // value it had.
    bool store(const ServerRole &values, QString *error = nullptr) const;

    // Where to connect and who logs in, with the password from the keyring (the role's first
    // value while none was stored or the keyring cannot be reached). False with a message when
    // the certificate settings are not valid.
    bool endpoint(const ServerRole &role, Endpoint *endpoint, QString *folder, QString *error) const;
    // The trust settings of a group (certificate, plain server allowed, stall time), its
    // "direct_upload", the log and the watch into an endpoint whose host is set. False with a message when
    // they are not valid.
    bool trust(const QString &group, Endpoint *endpoint, QString *error) const;
    bool storePassword(const ServerRole &role, const QString &password, QString *error) const;

private:
    YesNo yesNo(const files::SettingsFile &ini, const QString &group, const QString &key) const;
    QString keyringKey(const ServerRole &current) const;

    QString m_path;
    QString m_logFile;
    WatchMaker m_watch;
};

} // namespace net
