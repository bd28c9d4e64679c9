#pragma once

#include "platform/net/curlhandle.h"

#include <QString>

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
};

// The installation's values of the servers: host, port, user and folder in a settings file,
// passwords in the system keyring only. A value never stored is the role's first value.
class ServerSettings
{
public:
    explicit ServerSettings(QString path) : m_path(std::move(path)) {}

    // The role's current values; the password is left empty (see endpoint()).
    ServerRole value(const ServerRole &role) const;
    void store(const ServerRole &values) const;

    // Where to connect and who logs in, with the password from the keyring (the role's first
    // value while none was stored). False with a message when the keyring fails.
    bool endpoint(const ServerRole &role, Endpoint *endpoint, QString *folder, QString *error) const;
    bool storePassword(const ServerRole &role, const QString &password, QString *error) const;

private:
    QString keyringKey(const ServerRole &current) const;

    QString m_path;
};

} // namespace net
