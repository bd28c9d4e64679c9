#include "terminals/exchange/terminalsettings.h"

#include "core/session.h"

#include <QSettings>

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
    QSettings ini(fileOf(session), QSettings::IniFormat);
    return ini.value(key, firstValue).toString();
}

void setValore(const Session &session, const QString &key, const QString &value)
{
    QSettings ini(fileOf(session), QSettings::IniFormat);
    ini.setValue(key, value);
}

QString cartellaNivela(const Session &session)
{
    QString folder = valore(session, nivelaKey, QStringLiteral("\\\\PC\\04\\"));
    if (!folder.endsWith(u'\\'))
        folder += u'\\';
    return folder;
}

void setCartellaNivela(const Session &session, const QString &folder)
{
    setValore(session, nivelaKey, folder);
}

} // namespace terminals::impostazioni
