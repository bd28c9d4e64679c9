#include "platform/files/rootmap.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace {

bool isSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

// Windows ignores trailing blanks and dots of a name; texts cut from fixed-width fields carry them.
QString trimTrailing(QString name, const QString &what)
{
    while (!name.isEmpty() && what.contains(name.back()))
        name.chop(1);
    return name;
}

// A program path's components as written, the drive letter before them dropped. "\\PC\share\x"
// gives PC, share, x.
QStringList writtenComponents(const QString &programPath)
{
    QString path = programPath;
    if (path.size() >= 2 && path.at(1) == u':' && path.at(0).isLetter() && path.at(0).unicode() < 128)
        path.remove(0, 2);

    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i == path.size() || isSeparator(path.at(i))) {
            if (i > start)
                parts << path.mid(start, i - start);
            start = i + 1;
        }
    }
    return parts;
}

// A component read as a step up: ".." with the trailing blanks a name drops.
bool isStepUp(const QString &component)
{
    return trimTrailing(component, QStringLiteral(" ")) == QLatin1String("..");
}

// The components of a program path below the drive, with "." dropped and each step up taking off
// the component before it, none at the top: what local() maps never leaves the root.
QStringList programComponents(const QString &programPath)
{
    const QStringList parts = writtenComponents(programPath);
    QStringList result;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (isStepUp(parts.at(i))) {
            if (!result.isEmpty())
                result.removeLast();
            continue;
        }
        QString part = trimTrailing(parts.at(i), QStringLiteral(" "));
        if (part == u'.')
            continue;
        const bool lastPattern = i == parts.size() - 1 && RootMap::hasWildcards(part);
        if (!lastPattern)
            part = trimTrailing(part, QStringLiteral(" ."));
        if (!part.isEmpty())
            result << part;
    }
    return result;
}

// The spellings of the existing entries of a folder that equal name without regard to case, in
// name order.
QStringList spellings(const QString &folder, const QString &name)
{
    // Every read asks: an iterator reads the folder's names without sorting or examining each entry
    // (a tenth of a full listing's time in a folder of 10,000 files).
    QStringList found;
    for (QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
         it.hasNext();) {
        it.next();
        if (it.fileName().compare(name, Qt::CaseInsensitive) == 0)
            found << it.fileName();
    }
    std::sort(found.begin(), found.end(), &RootMap::nameLess);
    return found;
}

// The first of them; the name as given when there is none.
QString existingSpelling(const QString &folder, const QString &name)
{
    const QStringList found = spellings(folder, name);
    return found.isEmpty() ? name : found.first();
}

} // namespace

RootMap::RootMap(QString root)
{
    if (root.isEmpty())
        root = QDir::homePath();
    m_root = QDir::cleanPath(QDir(root).absolutePath());
}

bool RootMap::hasWildcards(const QString &text)
{
    return text.contains(u'*') || text.contains(u'?');
}

bool RootMap::isPlainName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') &&
           !name.contains(QLatin1String(".."));
}

bool RootMap::climbs(const QString &path)
{
    const QStringList parts = writtenComponents(path);
    return std::any_of(parts.begin(), parts.end(), &isStepUp);
}

QString RootMap::climbText(const QString &path)
{
    return QStringLiteral("Il percorso %1 sale di cartella con \"..\": un percorso delle impostazioni "
                          "va scritto senza \"..\".")
        .arg(path);
}

QString RootMap::named(const QString &programPath) const
{
    return climbs(programPath) ? programPath : local(programPath);
}

bool RootMap::nameLess(const QString &a, const QString &b)
{
    const int byCase = a.toUpper().compare(b.toUpper());
    return byCase != 0 ? byCase < 0 : a < b;
}

bool RootMap::wildcardMatch(const QString &pattern, const QString &name)
{
    const qsizetype p = pattern.size();
    const qsizetype n = name.size();
    // rest[i][j]: pattern from i matches name from j.
    std::vector<std::vector<char>> rest(p + 1, std::vector<char>(n + 1, 0));
    rest[p][n] = 1;
    const qsizetype lastDot = name.lastIndexOf(u'.');
    for (qsizetype i = p - 1; i >= 0; --i) {
        const QChar c = pattern.at(i);
        // At the end of the name only '*', '?' and dots (an absent extension) may remain.
        rest[i][n] = (c == u'*' || c == u'?' || c == u'.') && rest[i + 1][n];
        for (qsizetype j = n - 1; j >= 0; --j) {
            const QChar s = name.at(j);
            bool ok = false;
            if (c == u'*') {
                // A '*' before a dot stops at the name's last dot ("*." is a name without extension).
                const bool stopsHere = j == lastDot && i + 1 < p && pattern.at(i + 1) == u'.';
                ok = rest[i + 1][j] || (!stopsHere && rest[i][j + 1]);
            } else if (c == u'?') {
                ok = rest[i + 1][j + 1] || (s == u'.' && rest[i + 1][j]);
            } else {
                ok = c.toCaseFolded() == s.toCaseFolded() && rest[i + 1][j + 1];
            }
            rest[i][j] = ok;
        }
    }
    return rest[0][0];
}

QString RootMap::join(const QString &folder, const QString &name) const
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

bool RootMap::isLocalInside(const QString &path) const
{
    if (!path.startsWith(u'/') || path.contains(u'\\'))
        return false;
    const QString clean = QDir::cleanPath(path);
    return clean == m_root || clean.startsWith(m_root.endsWith(u'/') ? m_root : m_root + u'/');
}

QString RootMap::resolve(const QStringList &components) const
{
    QString current = m_root;
    bool folderExists = QFileInfo(current).isDir();
    for (const QString &component : components) {
        current = join(current, folderExists ? existingSpelling(current, component) : component);
        folderExists = folderExists && QFileInfo(current).isDir();
    }
    return current;
}

QString RootMap::local(const QString &programPath) const
{
    if (isLocalInside(programPath))
        return QDir::cleanPath(programPath);
    return resolve(programComponents(programPath));
}

RootMap::Found RootMap::find(const QString &programPath) const
{
    Found f;
    if (isLocalInside(programPath)) {
        return listed(QDir::cleanPath(programPath));
    }
    QString current = m_root;
    bool folderExists = QFileInfo(current).isDir();
    for (const QString &component : programComponents(programPath)) {
        const QStringList found = folderExists ? spellings(current, component) : QStringList();
        if (found.size() > 1) {
            for (const QString &spelling : found)
                f.ambiguous << join(current, spelling);
            f.path = f.ambiguous.first();
            return f;
        }
        current = join(current, found.isEmpty() ? component : found.first());
        folderExists = folderExists && QFileInfo(current).isDir();
    }
    f.path = current;
    return f;
}

RootMap::Found RootMap::listed(const QString &localPath)
{
    Found f;
    f.path = localPath;
    if (const QStringList same = sameName(localPath); same.size() > 1)
        f.ambiguous = same;
    return f;
}

QStringList RootMap::sameName(const QString &localPath)
{
    const QFileInfo info(localPath);
    const QString folder = info.path();
    QStringList result;
    for (const QString &spelling : spellings(folder, info.fileName()))
        result << (folder.endsWith(u'/') ? folder + spelling : folder + u'/' + spelling);
    return result;
}

QString RootMap::ambiguousText(const QStringList &localPaths)
{
    QString text =
        QStringLiteral("Questi file hanno lo stesso nome, diverso solo per maiuscole e minuscole:");
    for (const QString &path : localPaths) {
        const QDateTime when = QFileInfo(path).lastModified();
        text += QStringLiteral("\n") + QDir::toNativeSeparators(path);
        if (when.isValid())
            text += QStringLiteral(" (del ") + when.toString(QStringLiteral("dd/MM/yyyy HH:mm")) + u')';
    }
    return text + QStringLiteral("\nNessuno è stato letto: togliere dalla cartella quelli da non leggere, "
                                 "lasciandone uno solo, e riprovare.");
}

bool RootMap::exists(const QString &programPath) const
{
    return !matches(programPath).isEmpty();
}

QStringList RootMap::matches(const QString &programPattern) const
{
    QString folder;
    QString last;
    if (isLocalInside(programPattern)) {
        const QFileInfo info(QDir::cleanPath(programPattern));
        folder = info.path();
        last = info.fileName();
    } else {
        QStringList components = programComponents(programPattern);
        if (components.isEmpty())
            return {};
        last = components.takeLast();
        folder = resolve(components);
    }

    if (!hasWildcards(last)) {
        const QString path = join(folder, existingSpelling(folder, last));
        return QFileInfo(path).isFile() ? QStringList{path} : QStringList{};
    }

    // Hidden files (dot files) are left out, as a Windows listing leaves out hidden files.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
    names.erase(
        std::remove_if(names.begin(), names.end(),
                       [&](const QString &name) { return !isPlainName(name) || !wildcardMatch(last, name); }),
        names.end());
    std::sort(names.begin(), names.end(), &RootMap::nameLess);
    QStringList result;
    result.reserve(names.size());
    for (const QString &name : names)
        result << join(folder, name);
    return result;
}
