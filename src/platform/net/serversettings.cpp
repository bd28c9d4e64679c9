#include "platform/net/serversettings.h"

#include "platform/secrets/keyring.h"

#include <QSettings>

namespace net {

ServerRole ServerSettings::value(const ServerRole &role) const
{
    QSettings ini(m_path, QSettings::IniFormat);
    ini.beginGroup(role.name);
    ServerRole v;
    v.name = role.name;
    v.host = ini.value(QStringLiteral("host"), role.host).toString();
    v.port = ini.value(QStringLiteral("port"), role.port).toInt();
    v.user = ini.value(QStringLiteral("user"), role.user).toString();
    v.folder = ini.value(QStringLiteral("folder"), role.folder).toString();
    v.directUpload = ini.value(QStringLiteral("direct_upload"), role.directUpload).toBool();
    return v;
}

void ServerSettings::store(const ServerRole &values) const
{
    QSettings ini(m_path, QSettings::IniFormat);
    ini.beginGroup(values.name);
    ini.setValue(QStringLiteral("host"), values.host);
    ini.setValue(QStringLiteral("port"), values.port);
    ini.setValue(QStringLiteral("user"), values.user);
    ini.setValue(QStringLiteral("folder"), values.folder);
    ini.setValue(QStringLiteral("direct_upload"), values.directUpload);
    ini.endGroup();
    ini.sync();
}

QString ServerSettings::keyringKey(const ServerRole &current) const
{
    // One entry per account: a new host or user does not inherit the old password.
    return current.name + QLatin1Char(' ') + current.user + QLatin1Char('@') + current.host +
           QLatin1Char(':') + QString::number(current.port);
}

bool ServerSettings::endpoint(const ServerRole &role, Endpoint *endpoint, QString *folder,
                              QString *error) const
{
    const ServerRole current = value(role);
    QSettings ini(m_path, QSettings::IniFormat);
    ini.beginGroup(role.name);
    const QString fingerprint = ini.value(QStringLiteral("fingerprint")).toString();
    const QString pin = pinnedKeyOf(fingerprint);
    if (!fingerprint.trimmed().isEmpty() && pin.isEmpty()) {
        if (error)
            *error =
                QStringLiteral("L'impronta del certificato (fingerprint) del gruppo %1 di server.ini non è "
                               "valida: servono le 64 cifre esadecimali dello SHA-256 della chiave pubblica.")
                    .arg(role.name);
        return false;
    }
    QString failure;
    const std::optional<QString> stored = keyring::read(keyringKey(current), &failure);
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return false;
    }
    endpoint->host = current.host;
    endpoint->port = current.port;
    endpoint->user = current.user;
    endpoint->password = stored.value_or(role.password);
    endpoint->caFile = ini.value(QStringLiteral("cafile")).toString();
    endpoint->pinnedKey = pin;
    const int stall = ini.value(QStringLiteral("stall_seconds"), 60).toInt();
    endpoint->stallTime = std::chrono::seconds(stall > 0 ? stall : 60);
    endpoint->logFile = m_logFile;
    if (m_watch)
        endpoint->watch = m_watch(current.host);
    if (folder)
        *folder = current.folder;
    return true;
}

bool ServerSettings::storePassword(const ServerRole &role, const QString &password, QString *error) const
{
    return keyring::save(keyringKey(value(role)), password, error);
}

} // namespace net
