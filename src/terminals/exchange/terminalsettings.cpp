#include "terminals/exchange/terminalsettings.h"

#include "core/session.h"
#include "platform/files/settingsfile.h"

namespace terminals::impostazioni {

namespace {

QString fileOf(const Session &session)
{
    // Beside the settings database.
    return session.local(QStringLiteral("C:\\tarvek\\terminali.ini"));
}

const QString nivelaKey = QStringLiteral("nivela/cartella");

} // namespace

QString valore(const Session &session, const QString &key, const QString &firstValue)
{
    return files::SettingsFile(fileOf(session)).value(key, firstValue).toString();
}

bool setValore(const Session &session, const QString &key, const QString &value, QString *error)
{
    return files::storeSettings(fileOf(session), {{key, value}}, error);
}

QString cartellaNivela(const Session &session)
{
    QString folder = valore(session, nivelaKey, QStringLiteral("\\\\PC\\04\\"));
    if (!folder.endsWith(u'\\'))
        folder += u'\\';
    return folder;
}

} // namespace terminals::impostazioni
