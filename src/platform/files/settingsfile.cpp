#include "platform/files/settingsfile.h"

#include "platform/files/fileops.h"
#include "platform/files/readfile.h"
#include "platform/files/textfile.h"

#include <map>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace files {

namespace {

// --- Reading ---------------------------------------------------------------------------------

bool iniSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// One entry of the file: from begin, length bytes; equals is where its first "=" out of quotes
// stands (-1: none). An entry may run over several lines (a quoted value, an escaped line end);
// a ";" out of quotes ends it, and a line that begins with ";" is a comment.
struct IniEntry
{
    qsizetype begin = 0, length = 0, equals = -1;
};

bool nextEntry(QByteArrayView data, qsizetype &pos, IniEntry &entry)
{
    const qsizetype n = data.size();
    bool inQuotes = false;
    entry.equals = -1;
    qsizetype start = pos;
    while (start < n && iniSpace(data[start]))
        ++start;
    qsizetype i = start;
    while (i < n) {
        const char ch = data[i++];
        if (ch == '=') {
            if (!inQuotes && entry.equals == -1)
                entry.equals = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (ch == '\\') {
            if (i < n) {
                const char escaped = data[i++];
                // An escaped line end of two characters is one.
                if (i < n && ((escaped == '\n' && data[i] == '\r') || (escaped == '\r' && data[i] == '\n')))
                    ++i;
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else if (ch == ';') {
            if (i == start + 1) {
                while (i < n && data[i] != '\n' && data[i] != '\r')
                    ++i;
                while (i < n && iniSpace(data[i]))
                    ++i;
                start = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    pos = i;
    entry.begin = start;
    entry.length = i - start;
    return entry.length > 0;
}

// The text of the file (without its marks and end padding) as UTF-8, its line ends as they stand.
// The shop's editor may save it in the Windows code page: the one rule of every text file decides,
// and a file joined from both (a line added by the program stays UTF-8) has each line read by
// itself.
QByteArray asUtf8(const QByteArray &file)
{
    textfile::TextLines lines(file);
    if (lines.encoding() == textfile::Encoding::Utf8)
        return lines.text().toByteArray();
    QByteArray out;
    out.reserve(lines.text().size() + lines.text().size() / 8);
    for (textfile::TextLines::Line line; lines.next(line);) {
        out += line.text().toUtf8();
        out += line.end;
    }
    return out;
}

// "a\b" is "a/b"; "%XX" and "%UXXXX" are the character of that code.
QString unescapedKey(QByteArrayView key)
{
    const QString decoded = QString::fromUtf8(key);
    QString out;
    for (qsizetype i = 0; i < decoded.size();) {
        const QChar c = decoded.at(i);
        if (c == u'\\') {
            out += u'/';
            ++i;
            continue;
        }
        if (c != u'%' || i == decoded.size() - 1) {
            out += c;
            ++i;
            continue;
        }
        const bool wide = decoded.at(i + 1) == u'U';
        const qsizetype first = i + 1 + (wide ? 1 : 0);
        const qsizetype digits = wide ? 4 : 2;
        bool ok = false;
        const ushort code = first + digits <= decoded.size()
                                ? QStringView(decoded).sliced(first, digits).toUShort(&ok, 16)
                                : 0;
        if (!ok) {
            out += u'%';
            ++i;
            continue;
        }
        out += QChar(code);
        i = first + digits;
    }
    return out;
}

// "a//b/" is "a/b".
QString normalizedKey(const QString &key)
{
    return key.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

// A text as QSettings tells its kinds apart: "@@..." is a text that begins with "@".
QVariant typedValue(const QString &s)
{
    if (!s.startsWith(u'@'))
        return s;
    if (s.endsWith(u')')) {
        if (s.startsWith(QLatin1String("@ByteArray(")))
            return QStringView(s).sliced(11).chopped(1).toLatin1();
        if (s.startsWith(QLatin1String("@String(")))
            return QStringView(s).sliced(8).chopped(1).toString();
        if (s == QLatin1String("@Invalid()"))
            return {};
    }
    if (s.startsWith(QLatin1String("@@")))
        return s.sliced(1);
    return s;
}

void chopTrailingSpaces(QString &s, qsizetype limit)
{
    while (s.size() > limit && (s.back() == u' ' || s.back() == u'\t'))
        s.chop(1);
}

int octalDigit(char c)
{
    return c >= '0' && c <= '7' ? c - '0' : -1;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char simpleEscape(char c)
{
    switch (c) {
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    case '"':
    case '?':
    case '\'':
    case '\\':
        return c;
    default:
        return 0;
    }
}

// A value: blanks around an unquoted part go, quotes keep them; backslash escapes as in C (an
// unknown one is dropped, an escaped line end joins the lines); commas out of quotes make a list.
QVariant unescapedValue(QByteArrayView str)
{
    const qsizetype n = str.size();
    QString current;
    QStringList items;
    bool list = false, inQuotes = false, quoted = false;
    qsizetype i = 0, chopLimit = 0;
    const auto skipSpaces = [&] {
        while (i < n && (str[i] == ' ' || str[i] == '\t'))
            ++i;
    };
    skipSpaces();
    while (i < n) {
        const char ch = str[i];
        if (ch == '\\') {
            if (++i >= n)
                break;
            const char e = str[i++];
            if (const char c = simpleEscape(e)) {
                current += QLatin1Char(c);
            } else if (e == 'x' || octalDigit(e) >= 0) {
                const int base = e == 'x' ? 16 : 8;
                char32_t code = e == 'x' ? 0 : char32_t(octalDigit(e));
                bool any = e != 'x';
                for (int d; i < n && (d = base == 16 ? hexDigit(str[i]) : octalDigit(str[i])) >= 0; ++i) {
                    code = code * char32_t(base) + char32_t(d);
                    any = true;
                }
                if (any)
                    current += QString::fromUcs4(&code, 1);
            } else if (e == '\n' || e == '\r') {
                if (i < n && (str[i] == '\n' || str[i] == '\r') && str[i] != e)
                    ++i;
            }
            chopLimit = current.size();
        } else if (ch == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipSpaces();
                chopLimit = current.size();
            }
        } else if (ch == ',' && !inQuotes) {
            if (!quoted)
                chopTrailingSpaces(current, chopLimit);
            list = true;
            items.append(current);
            current.clear();
            quoted = false;
            ++i;
            skipSpaces();
            chopLimit = 0;
        } else {
            qsizetype j = i + 1;
            while (j < n && str[j] != '\\' && str[j] != '"' && str[j] != ',')
                ++j;
            current += QString::fromUtf8(str.sliced(i, j - i));
            i = j;
        }
    }
    if (!quoted)
        chopTrailingSpaces(current, chopLimit);
    if (!list)
        return typedValue(current);
    items.append(current);
    // A list is texts unless an item is of another kind.
    QStringList texts = items;
    for (QString &item : texts) {
        if (!item.startsWith(u'@'))
            continue;
        if (item.size() < 2 || item.at(1) != u'@') {
            QVariantList typed;
            for (const QString &original : std::as_const(items))
                typed.append(typedValue(original));
            return typed;
        }
        item.remove(0, 1);
    }
    return texts;
}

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

SettingsFile::SettingsFile(const QString &localPath)
{
    const QString shown = QDir::toNativeSeparators(localPath);
    const auto refuse = [this, &shown](const QString &why) {
        m_readable = false;
        m_refusal =
            why.isEmpty()
                ? QStringLiteral("Il file %1 non si può leggere come file di impostazioni.").arg(shown)
                : why;
    };
    // Two names differing only in case: neither is read, whichever spelling was asked for.
    if (const QString why = notToRead(localPath); !why.isEmpty()) {
        refuse(why);
        return;
    }
    QFile file(localPath);
    if (!file.exists())
        return;
    // A settings file is small: one larger than this is no settings file of the program.
    constexpr qint64 largest = qint64(16) << 20;
    if (!openToRead(file, localPath) || file.size() > largest) {
        refuse({});
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        refuse({});
        return;
    }
    // Read as UTF-8 or the Windows code page; a wider encoding would read as no values at all.
    // A Ctrl-Z or NUL padding after the text ends it. The one rule of every text file names it.
    const textfile::NotCodePage found = textfile::notCodePage(bytes);
    if (found.encoding == u"UTF-16" || found.encoding == u"UTF-32") {
        refuse(QStringLiteral("Il file %1 è scritto in %2: non è stato letto. I file di impostazioni si "
                              "leggono in UTF-8 o nella codifica di Windows (ANSI): salvarlo in una "
                              "delle due e riprovare.")
                   .arg(shown, textfile::unicodeEncodingName(bytes)));
        return;
    }
    // A NUL among the letters is damage, not an encoding.
    if (found.nulLine > 0) {
        refuse(QStringLiteral("Il file %1 %2: non è stato letto.").arg(shown, found.text()));
        return;
    }
    const QByteArray text = asUtf8(bytes);
    const QByteArrayView data(text);
    QString section; // "" or "group/"
    qsizetype pos = 0;
    IniEntry e;
    while (nextEntry(data, pos, e)) {
        const QByteArrayView entry = data.sliced(e.begin, e.length);
        if (entry.startsWith('[')) {
            const qsizetype close = entry.indexOf(']');
            if (close < 0)
                m_readable = false;
            const QByteArray name =
                entry.sliced(1, (close < 0 ? entry.size() : close) - 1).toByteArray().trimmed();
            if (name.compare("general", Qt::CaseInsensitive) == 0)
                section.clear();
            else if (name.compare("%general", Qt::CaseInsensitive) == 0)
                section = QString::fromLatin1(name.sliced(1)) + u'/';
            else
                section = unescapedKey(name) + u'/';
            continue;
        }
        if (e.equals < 0) {
            m_readable = false;
            continue;
        }
        qsizetype keyEnd = e.equals;
        while (keyEnd > e.begin && (data[keyEnd - 1] == ' ' || data[keyEnd - 1] == '\t'))
            --keyEnd;
        const QString key = normalizedKey(section + unescapedKey(data.sliced(e.begin, keyEnd - e.begin)));
        m_values[key] = unescapedValue(data.sliced(e.equals + 1, e.begin + e.length - e.equals - 1));
    }
    if (!m_readable)
        refuse({});
}

QVariant SettingsFile::value(const QString &key, const QVariant &fallback) const
{
    const auto v = m_values.find(normalizedKey(key));
    return v == m_values.end() ? fallback : v->second;
}

bool storeSettings(const QString &localPath, const SettingValues &values, QString *error)
{
    // section -> key -> value
    std::map<QString, std::map<QString, QVariant>> sections;
    const auto put = [&sections](const QString &path, const QVariant &value) {
        const qsizetype slash = path.indexOf(QLatin1Char('/'));
        const QString section = slash < 0 ? QStringLiteral("General") : path.left(slash);
        const QString key = slash < 0 ? path : path.mid(slash + 1);
        if (value.isValid())
            sections[section][key] = value;
        else if (const auto s = sections.find(section);
                 s != sections.end() && s->second.erase(key) > 0 && s->second.empty())
            sections.erase(s);
    };
    const SettingsFile ini(localPath);
    // A file not read whole would be written back without what was not read.
    if (!ini.readable()) {
        if (error)
            *error = ini.refusal() + QStringLiteral("\nNon è stato scritto nulla.");
        return false;
    }
    for (const auto &[key, value] : ini.values())
        put(key, value);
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
