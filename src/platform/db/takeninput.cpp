#include "platform/db/takeninput.h"

#include "platform/db/database.h"
#include "platform/files/errorlog.h"
#include "platform/files/fileops.h"
#include "platform/files/readfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <utility>

using namespace files;

namespace {

const QString asideSuffix = QStringLiteral(".taken");

// The journal of taken files whose import was committed; rows of files deleted are dropped. Beside
// it, the folders files were taken from, so that the start settles them all.
void ensureJournal(Database &db)
{
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS taken_inputs (token TEXT PRIMARY KEY)"));
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS taken_folders (folder TEXT PRIMARY KEY)"));
}

bool recorded(Database &db, const QString &token)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM taken_inputs WHERE token = ?"), {token}).toInt() >
           0;
}

void forget(Database &db, const QString &token)
{
    try {
        db.exec(QStringLiteral("DELETE FROM taken_inputs WHERE token = ?"), {token});
    } catch (const DbError &) {
        // A row left behind names a file that no longer exists: harmless.
    }
}

// The token of a replacing door's file ends with this mark, so that what a stopped run left is
// settled by its kind without the door.
const QString replacesMark = QStringLiteral("-n");

// A token that sorts by the time of the taking, so the oldest file aside is taken first.
QString newToken(TakenInput::Kind kind)
{
    return QStringLiteral("%1-%2%3")
        .arg(QDateTime::currentMSecsSinceEpoch(), 12, 36, QLatin1Char('0'))
        .arg(QRandomGenerator::system()->generate64(), 13, 36, QLatin1Char('0'))
        .arg(kind == TakenInput::Kind::Replaces ? replacesMark : QString());
}

// ".<name>.<token>.taken"
QString asideName(const QString &name, const QString &token)
{
    return u'.' + name + u'.' + token + asideSuffix;
}

struct Aside
{
    QString path;
    QString original;
    QString token;
    TakenInput::Kind kind() const
    {
        return token.endsWith(replacesMark) ? TakenInput::Kind::Replaces : TakenInput::Kind::Adds;
    }
};

// The files left aside in a folder, oldest first.
std::vector<Aside> asideFiles(const QString &folder)
{
    std::vector<Aside> found;
    const QDir dir(folder);
    for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (!entry.startsWith(u'.') || !entry.endsWith(asideSuffix))
            continue;
        const QString middle = entry.mid(1, entry.size() - 1 - asideSuffix.size());
        const qsizetype dot = middle.lastIndexOf(u'.');
        if (dot <= 0)
            continue;
        found.push_back({dir.filePath(entry), dir.filePath(middle.left(dot)), middle.mid(dot + 1)});
    }
    std::sort(found.begin(), found.end(), [](const Aside &a, const Aside &b) { return a.token < b.token; });
    return found;
}

// The older file of a replacing door, set apart under a name the clerk sees: "<name>.vecchio-<when
// it was taken>", with a number when that is taken too.
QString setApart(const Aside &a)
{
    const qint64 when = a.token.section(u'-', 0, 0).toLongLong(nullptr, 36);
    const QString base = a.original + QStringLiteral(".vecchio-") +
                         QDateTime::fromMSecsSinceEpoch(when).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // A name something holds (a file, or a link, one that leads nowhere too) is passed over: the
    // older list is never written through it.
    for (int n = 1; n < 100; ++n) {
        const QString target = n == 1 ? base : base + QStringLiteral("-%1").arg(n);
        int code = 0;
        if (renameNoReplace(a.path, target, &code))
            return target;
        if (code != EEXIST)
            return {};
    }
    return {};
}

// Why a file could not be moved aside, in the clerk's words.
QString notMoved(int code)
{
    switch (code) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("il disco è pieno");
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("è aperto in un altro programma o la cartella è in sola lettura");
    default:
        return systemError(code);
    }
}

} // namespace

QString TakenInput::Settled::text() const
{
    const QString name = QDir::toNativeSeparators(original);
    if (kind == Kind::Replaces)
        return QStringLiteral("Il file %1 lasciato da un'elaborazione interrotta è più vecchio di quello "
                              "arrivato dopo con lo stesso nome: si legge il più recente, il vecchio è "
                              "stato messo da parte come %2.")
            .arg(name, QDir::toNativeSeparators(waiting));
    return QStringLiteral("Il file %1 lasciato da un'elaborazione interrotta attende la prossima "
                          "acquisizione, prima del file arrivato dopo con lo stesso nome.")
        .arg(name);
}

QString TakenInput::Left::text(const QString &shown) const
{
    switch (where) {
    case Where::InPlace:
        return {};
    case Where::SetApart:
        return QStringLiteral("Il file %1 è stato messo da parte come %2: al suo posto c'è un file arrivato "
                              "dopo con lo stesso nome.")
            .arg(shown, QDir::toNativeSeparators(path));
    case Where::Aside:
        return QStringLiteral("Il file %1 non si può rimettere al suo posto: resta nella stessa cartella "
                              "come %2, e la prossima importazione lo riprende.")
            .arg(shown, QFileInfo(path).fileName());
    }
    return {};
}

TakenInput::TakenInput(Database *db, Status status, QString original, QString aside, QString token,
                       QString reason, QString detail)
    : m_db(db), m_status(status), m_original(std::move(original)), m_aside(std::move(aside)),
      m_token(std::move(token)), m_reason(std::move(reason)), m_detail(std::move(detail)),
      m_open(status == Status::Taken)
{
    // The commit that precedes the deletion of an input must survive a power cut.
    if (m_open)
        m_db->setDurableCommits(true);
}

TakenInput::TakenInput(TakenInput &&other) noexcept
    : m_db(other.m_db), m_status(other.m_status), m_original(std::move(other.m_original)),
      m_aside(std::move(other.m_aside)), m_token(std::move(other.m_token)),
      m_reason(std::move(other.m_reason)), m_detail(std::move(other.m_detail)),
      m_settled(std::move(other.m_settled)), m_earlier(other.m_earlier), m_open(other.m_open)
{
    other.m_open = false;
}

TakenInput::~TakenInput()
{
    if (m_open)
        giveBack();
}

std::vector<TakenInput::Settled> TakenInput::settle(Database &db, const QString &folder)
{
    std::vector<Settled> told;
    settle(db, folder, told);
    return told;
}

void TakenInput::settle(Database &db, const QString &folder, std::vector<Settled> &told)
{
    const std::vector<Aside> files = asideFiles(folder);
    if (files.empty())
        return;
    ensureJournal(db);
    for (const Aside &a : files) {
        if (recorded(db, a.token)) {
            if (QFile::remove(a.path))
                forget(db, a.token);
            continue;
        }
        // A new file under the name keeps this one aside.
        int code = 0;
        if (renameNoReplace(a.path, a.original, &code) || code != EEXIST)
            continue; // put back, or it could not be moved: the next settling tries again
        if (a.kind() == Kind::Adds) {
            told.push_back({Kind::Adds, a.original, a.path});
        } else if (const QString apart = setApart(a); !apart.isEmpty()) {
            told.push_back({Kind::Replaces, a.original, apart});
        }
    }
}

std::vector<TakenInput::Settled> TakenInput::settleAll(Database &db, const QString &root)
{
    std::vector<Settled> told;
    settleAll(db, root, told);
    return told;
}

void TakenInput::settleAll(Database &db, const QString &root, std::vector<Settled> &told)
{
    ensureJournal(db);
    QString under = QDir(root).absolutePath();
    if (!under.endsWith(u'/'))
        under += u'/';
    QStringList folders;
    for (QSqlQuery q = db.exec(QStringLiteral("SELECT folder FROM taken_folders ORDER BY folder")); q.next();)
        folders << q.value(0).toString();
    for (const QString &folder : folders) {
        // A database moved with another root keeps the folders of the old one: not ours to touch.
        if (!(folder + u'/').startsWith(under))
            continue;
        settle(db, folder, told);
        if (asideFiles(folder).empty())
            db.exec(QStringLiteral("DELETE FROM taken_folders WHERE folder = ?"), {folder});
    }
}

TakenInput TakenInput::take(Database &db, const QString &localPath, Kind kind)
{
    const QFileInfo info(localPath);
    const QString original = info.absoluteFilePath();
    std::vector<Settled> settled;
    try {
        settle(db, info.absolutePath(), settled);
        ensureJournal(db);
        db.exec(QStringLiteral("INSERT OR IGNORE INTO taken_folders (folder) VALUES (?)"),
                {info.absolutePath()});
    } catch (const DbError &e) {
        // The database's refusal is in the clerk's words already ("il disco è pieno").
        const QString why = QString::fromUtf8(e.what());
        TakenInput refused(&db, Status::DatabaseRefused, original, {}, {}, why, why);
        refused.m_settled = std::move(settled);
        return refused;
    }
    const auto taken = [&](QString aside, QString token, bool earlier) {
        TakenInput in(&db, Status::Taken, original, std::move(aside), std::move(token));
        in.m_settled = std::move(settled);
        in.m_earlier = earlier;
        return in;
    };

    // Input that adds: a file of this name that an earlier run left aside comes before the newer one.
    if (kind == Kind::Adds) {
        for (const Aside &a : asideFiles(info.absolutePath())) {
            if (a.original == original)
                return taken(a.path, a.token, true);
        }
    }
    if (!info.isFile())
        return TakenInput(&db, Status::Missing, original, {}, {});
    // Of two names differing only in case neither is taken.
    if (const QString refused = notToRead(original); !refused.isEmpty())
        return TakenInput(&db, Status::CannotRename, original, {}, {}, refused, refused);
    const QString token = newToken(kind);
    const QString aside = info.dir().filePath(asideName(info.fileName(), token));
    int code = 0;
    if (!renameNoReplace(original, aside, &code))
        return TakenInput(&db, Status::CannotRename, original, {}, {}, notMoved(code),
                          QString::fromLocal8Bit(std::strerror(code)));
    return taken(aside, token, false);
}

void TakenInput::record()
{
    m_db->exec(QStringLiteral("INSERT INTO taken_inputs (token) VALUES (?)"), {m_token});
}

bool TakenInput::finish()
{
    if (!m_open)
        return false;
    close();
    if (!QFile::remove(m_aside))
        return false;
    forget(*m_db, m_token);
    return true;
}

TakenInput::Left TakenInput::giveBack()
{
    if (!m_open)
        return {Left::Where::InPlace, m_original};
    close();
    int code = 0;
    if (renameNoReplace(m_aside, m_original, &code))
        return {Left::Where::InPlace, m_original};
    // A newer file under the name keeps it aside by design; any other refusal is the system's.
    if (code != EEXIST)
        appendErrorLog(m_db->logFile(), QDir::toNativeSeparators(m_original),
                       QString::fromLocal8Bit(std::strerror(code)));
    return {Left::Where::Aside, m_aside};
}

TakenInput::Left TakenInput::leave()
{
    if (!m_open) // never taken: the file is where it was
        return {Left::Where::InPlace, m_original};
    close();
    // A newer file under the name keeps this one from it.
    int code = 0;
    if (renameNoReplace(m_aside, m_original, &code))
        return {Left::Where::InPlace, m_original};
    if (code == EEXIST) {
        if (const QString apart = setApart({m_aside, m_original, m_token}); !apart.isEmpty())
            return {Left::Where::SetApart, apart};
    }
    return {Left::Where::Aside, m_aside};
}

void TakenInput::close()
{
    m_open = false;
    m_db->setDurableCommits(false);
}
