/*
 * Reads and stores the terminal windows' settings in one ini file, whose place goes through the
 * session's path mapping. Readers pass their own first value, so defaults live with the callers.
 */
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

std::optional<QString> valore(const Session &session, const QString &key, const QString &firstValue)
{
    const files::SettingsFile ini(fileOf(session));
    if (!ini.readable()) {
        session.messages().inform(ini.refusal(), msg::Icon::Critical);
        return std::nullopt;
    }
    return ini.value(key, firstValue).toString();
}

bool setValore(const Session &session, const QString &key, const QString &value, QString *error)
{
    return files::storeSettings(fileOf(session), {{key, value}}, error);
}

QString cartellaNivela(const Session &session)
{
    const std::optional<QString> stored = valore(session, nivelaKey, QStringLiteral("\\\\PC\\04\\"));
    if (!stored)
        return {};
    QString folder = *stored;
    // Callers can append a file name directly: a stored "\\PC\04" comes back as "\\PC\04\", and
    // one that already ends so is unchanged.
    if (!folder.endsWith(u'\\'))
        folder += u'\\';
    return folder;
}

} // namespace terminals::impostazioni
