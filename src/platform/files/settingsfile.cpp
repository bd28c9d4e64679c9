#include "platform/files/settingsfile.h"

#include "platform/files/fileops.h"

#include <map>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace files {

namespace {

// A value as QSettings reads it back: always quoted, so that commas, semicolons, backslashes and
// spaces at the ends stay as they are; a leading "@" is doubled, else it would read as a type.
QByteArray quoted(const QString &value)
{
    QString text = value.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + value : value;
    QByteArray out("\"");
    for (const QChar c : std::as_const(text)) {
        switch (c.unicode()) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += QString(c).toUtf8();
        }
    }
    return out + '"';
}

// A key or section name as QSettings writes it: "\\" between levels, other signs as %XX.
QByteArray iniKey(const QString &key)
{
    QByteArray out;
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        if (u == '/')
            out += '\\';
        else if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
                 u == '-' || u == '.')
            out += char(u);
        else if (u <= 0xff)
            out += '%' + QByteArray::number(u, 16).toUpper().rightJustified(2, '0');
        else
            out += "%U" + QByteArray::number(u, 16).toUpper().rightJustified(4, '0');
    }
    return out;
}

QByteArray iniValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::QStringList) {
        const QStringList items = value.toStringList();
        if (items.size() == 1)
            return quoted(items.front()); // QSettings itself writes a list of one as a plain value
        QByteArrayList parts;
        for (const QString &item : items)
            parts.append(quoted(item));
        return parts.join(", ");
    }
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? "true" : "false";
    return quoted(value.toString());
}

} // namespace

bool storeSettings(const QString &localPath, const SettingValues &values, QString *error)
{
    // section -> key -> value
    std::map<QString, std::map<QString, QVariant>> sections;
    const auto put = [&sections](const QString &path, const QVariant &value) {
        const qsizetype slash = path.indexOf(QLatin1Char('/'));
        const QString section = slash < 0 ? QStringLiteral("General") : path.left(slash);
        sections[section][slash < 0 ? path : path.mid(slash + 1)] = value;
    };
    {
        const QSettings ini(localPath, QSettings::IniFormat);
        // A file not read whole would be written back without what was not read.
        if (ini.status() != QSettings::NoError) {
            if (error)
                *error = QStringLiteral("Il file %1 non è stato scritto: non si può leggere come file di "
                                        "impostazioni.")
                             .arg(QDir::toNativeSeparators(localPath));
            return false;
        }
        for (const QString &key : ini.allKeys())
            put(key, ini.value(key));
    }
    for (const auto &[key, value] : values)
        put(key, value);

    QByteArray text;
    for (const auto &[section, keys] : sections) {
        if (!text.isEmpty())
            text += '\n';
        text += '[' + iniKey(section) + "]\n";
        for (const auto &[key, value] : keys)
            text += iniKey(key) + '=' + iniValue(value) + '\n';
    }
    WholeFile out;
    // QSettings made a missing folder; so does this writer.
    QDir().mkpath(QFileInfo(localPath).absolutePath());
    if (out.open(localPath) && out.write(text) && out.commit())
        return true;
    if (error)
        *error = out.failure();
    return false;
}

} // namespace files
