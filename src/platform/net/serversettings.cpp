#include "platform/net/serversettings.h"

#include "platform/files/errorlog.h"
#include "platform/files/settingsfile.h"
#include "platform/secrets/keyring.h"

#include <QSettings>

namespace net {

namespace {

bool plainAllowed(const QString &value)
{
    const QString word = value.toLower();
    return word == u"true" || word == u"1" || word == u"yes" || word == u"sì";
}

} // namespace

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

bool ServerSettings::store(const ServerRole &values, QString *error) const
{
    const QString group = values.name + QLatin1Char('/');
    return files::storeSettings(m_path,
                                {{group + QStringLiteral("host"), values.host},
                                 {group + QStringLiteral("port"), values.port},
                                 {group + QStringLiteral("user"), values.user},
                                 {group + QStringLiteral("folder"), values.folder},
                                 {group + QStringLiteral("direct_upload"), values.directUpload}},
                                error);
}

QString ServerSettings::keyringKey(const ServerRole &current) const
{
    // One entry per account: a new host or user does not inherit the old password.
    return current.name + QLatin1Char(' ') + current.user + QLatin1Char('@') + current.host +
           QLatin1Char(':') + QString::number(current.port);
}

bool ServerSettings::trust(const QString &group, Endpoint *endpoint, QString *error) const
{
    QSettings ini(m_path, QSettings::IniFormat);
    ini.beginGroup(group);
    const QString fingerprint = ini.value(QStringLiteral("fingerprint")).toString();
    const QString pin = pinnedKeyOf(fingerprint);
    if (!fingerprint.trimmed().isEmpty() && pin.isEmpty()) {
        if (error)
            *error =
                QStringLiteral("L'impronta del certificato (fingerprint) del gruppo %1 di server.ini non è "
                               "valida: servono le 64 cifre esadecimali dello SHA-256 della chiave pubblica.")
                    .arg(group);
        return false;
    }
    // A plain server is allowed in plain words only: "no", "off" or a slip of the pen never let the
    // password cross the line in clear.
    const QString plain = ini.value(QStringLiteral("allow_plain")).toString().trimmed();
    const bool allowPlain = plainAllowed(plain);
    if (!plain.isEmpty() && !allowPlain) {
        if (error)
            *error = QStringLiteral(
                         "Il valore \"%1\" di allow_plain nel gruppo [%2] di server.ini non è valido: per "
                         "usare il server senza protezione indicare true, 1, yes o sì; altrimenti "
                         "togliere la riga.")
                         .arg(plain, group);
        return false;
    }
    endpoint->caFile = ini.value(QStringLiteral("cafile")).toString();
    endpoint->pinnedKey = pin;
    endpoint->allowPlain = allowPlain;
    endpoint->settingsGroup = group;
    const int stall = ini.value(QStringLiteral("stall_seconds"), 60).toInt();
    endpoint->stallTime = std::chrono::seconds(stall > 0 ? stall : 60);
    endpoint->logFile = m_logFile;
    if (m_watch)
        endpoint->watch = m_watch(endpoint->host);
    return true;
}

bool ServerSettings::endpoint(const ServerRole &role, Endpoint *endpoint, QString *folder,
                              QString *error) const
{
    const ServerRole current = value(role);
    endpoint->host = current.host;
    endpoint->port = current.port;
    endpoint->user = current.user;
    if (!trust(role.name, endpoint, error))
        return false;
    // A keyring that cannot be reached (no Secret Service on this machine) holds nothing: the
    // role's first value is tried, and a refused login asks for the password.
    QString failure;
    const std::optional<QString> stored = keyring::read(keyringKey(current), &failure);
    if (!failure.isEmpty())
        appendErrorLog(m_logFile, role.name, failure, QStringLiteral("Portachiavi non disponibile"));
    endpoint->password = stored.value_or(role.password);
    if (folder)
        *folder = current.folder;
    return true;
}

bool ServerSettings::storePassword(const ServerRole &role, const QString &password, QString *error) const
{
    return keyring::save(keyringKey(value(role)), password, error);
}

} // namespace net
