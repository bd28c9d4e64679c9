#include "platform/net/serversettings.h"

#include "platform/files/errorlog.h"
#include "platform/files/settingsfile.h"
#include "platform/secrets/keyring.h"

#include <QDir>

namespace net {

namespace {

const QString directUploadKey = QStringLiteral("direct_upload");

// The key of a group's value in the file.
QString keyOf(const QString &group, const QString &key)
{
    return group + u'/' + key;
}

} // namespace

YesNo ServerSettings::yesNo(const QString &group, const QString &key) const
{
    return yesNo(files::SettingsFile(m_path), group, key);
}

YesNo ServerSettings::yesNo(const files::SettingsFile &ini, const QString &group, const QString &key) const
{
    YesNo out;
    if (!ini.readable()) {
        out.refused = ini.refusal();
        return out;
    }
    const QString value = ini.value(keyOf(group, key)).toString().trimmed();
    const QString word = value.toLower();
    out.yes = word == u"true" || word == u"1" || word == u"yes" || word == u"sì";
    // A plain no is no, as the line's absence is; "off" or a slip of the pen is named, never taken
    // for either.
    const bool no = value.isEmpty() || word == u"false" || word == u"0" || word == u"no";
    if (!out.yes && !no)
        out.refused = QStringLiteral("Il valore \"%1\" di %2 nel gruppo [%3] di %4 non è valido")
                          .arg(value, key, group, QDir::toNativeSeparators(m_path));
    return out;
}

ServerRole ServerSettings::value(const ServerRole &role) const
{
    // Read from the disk each time: a file put back by hand is taken as it is now.
    const files::SettingsFile ini(m_path);
    const auto text = [&](const char *key, const QVariant &fallback) {
        return ini.value(keyOf(role.name, QString::fromLatin1(key)), fallback);
    };
    ServerRole v;
    v.name = role.name;
    v.host = text("host", role.host).toString();
    v.port = text("port", role.port).toInt();
    v.user = text("user", role.user).toString();
    v.folder = text("folder", role.folder).toString();
    v.directUpload = yesNo(ini, role.name, directUploadKey).yes;
    return v;
}

bool ServerSettings::store(const ServerRole &values, QString *error) const
{
    const QString group = values.name + QLatin1Char('/');
    return files::storeSettings(
        m_path,
        {{group + QStringLiteral("host"), values.host},
         {group + QStringLiteral("port"), values.port},
         {group + QStringLiteral("user"), values.user},
         {group + QStringLiteral("folder"), values.folder},
         // Written only as a plain yes: no is the line's absence.
         {group + directUploadKey, values.directUpload ? QVariant(true) : QVariant()}},
        error);
}

QString accountKey(const QString &role, const QString &user, const QString &host)
{
    return role + QLatin1Char(' ') + user + QLatin1Char('@') + host;
}

QString ServerSettings::keyringKey(const ServerRole &current) const
{
    // One entry per account: a new host or user does not inherit the old password.
    return accountKey(current.name, current.user, current.host);
}

bool ServerSettings::trust(const QString &group, Endpoint *endpoint, QString *error) const
{
    const files::SettingsFile ini(m_path);
    // The shop's settings are never replaced by the role's first values unseen.
    if (!ini.readable()) {
        if (error)
            *error = ini.refusal() + QStringLiteral("\nNessun server è stato contattato.");
        return false;
    }
    const QString fingerprint = ini.value(keyOf(group, QStringLiteral("fingerprint"))).toString();
    const QString pin = pinnedKeyOf(fingerprint);
    if (!fingerprint.trimmed().isEmpty() && pin.isEmpty()) {
        if (error)
            *error =
                QStringLiteral("L'impronta del certificato (fingerprint) del gruppo %1 di server.ini non è "
                               "valida: servono le 64 cifre esadecimali dello SHA-256 della chiave pubblica.")
                    .arg(group);
        return false;
    }
    // A plain server is allowed in plain words only: any other value never lets the password cross
    // the line in clear, and the connection is not made until the value is mended.
    const YesNo plain = yesNo(ini, group, QStringLiteral("allow_plain"));
    if (!plain.refused.isEmpty()) {
        if (error)
            *error =
                plain.refused + QStringLiteral(": per usare il server senza protezione indicare true, 1, "
                                               "yes o sì; altrimenti false, 0 o no, o togliere la riga.");
        return false;
    }
    endpoint->caFile = ini.value(keyOf(group, QStringLiteral("cafile"))).toString();
    endpoint->pinnedKey = pin;
    endpoint->allowPlain = plain.yes;
    endpoint->settingsGroup = group;
    // Every road that uploads to the server connects here: none goes under another name than the
    // group says.
    endpoint->directUpload = yesNo(ini, group, directUploadKey);
    const int stall = ini.value(keyOf(group, QStringLiteral("stall_seconds")), 60).toInt();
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
    std::optional<QString> stored = keyring::read(keyringKey(current), &failure);
    // Earlier versions kept the password under the account and its port.
    if (!stored && failure.isEmpty())
        stored =
            keyring::read(keyringKey(current) + QLatin1Char(':') + QString::number(current.port), &failure);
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
