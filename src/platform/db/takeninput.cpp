#include "platform/db/takeninput.h"

#include "platform/db/database.h"
#include "platform/files/readfile.h"

#include <algorithm>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <utility>

namespace files {

namespace {

const QString asideSuffix = QStringLiteral(".taken");

// The journal of taken files whose import was committed; rows of files deleted are dropped.
void ensureJournal(Database &db)
{
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS taken_inputs (token TEXT PRIMARY KEY)"));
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

// A token that sorts by the time of the taking, so the oldest file aside is taken first.
QString newToken()
{
    return QStringLiteral("%1-%2")
        .arg(QDateTime::currentMSecsSinceEpoch(), 12, 36, QLatin1Char('0'))
        .arg(QRandomGenerator::system()->generate64(), 13, 36, QLatin1Char('0'));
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

} // namespace

TakenInput::TakenInput(Database *db, Status status, QString original, QString aside, QString token,
                       QString reason)
    : m_db(db), m_status(status), m_original(std::move(original)), m_aside(std::move(aside)),
      m_token(std::move(token)), m_reason(std::move(reason)), m_open(status == Status::Taken)
{
    // The commit that precedes the deletion of an input must survive a power cut.
    if (m_open)
        m_db->setDurableCommits(true);
}

TakenInput::TakenInput(TakenInput &&other) noexcept
    : m_db(other.m_db), m_status(other.m_status), m_original(std::move(other.m_original)),
      m_aside(std::move(other.m_aside)), m_token(std::move(other.m_token)),
      m_reason(std::move(other.m_reason)), m_open(other.m_open)
{
    other.m_open = false;
}

TakenInput::~TakenInput()
{
    if (m_open)
        giveBack();
}

void TakenInput::settle(Database &db, const QString &folder)
{
    const std::vector<Aside> files = asideFiles(folder);
    if (files.empty())
        return;
    ensureJournal(db);
    for (const Aside &a : files) {
        if (recorded(db, a.token)) {
            if (QFile::remove(a.path))
                forget(db, a.token);
        } else {
            // QFile::rename never replaces: a new file under the name keeps this one aside.
            QFile::rename(a.path, a.original);
        }
    }
}

TakenInput TakenInput::take(Database &db, const QString &localPath)
{
    const QFileInfo info(localPath);
    const QString original = info.absoluteFilePath();
    try {
        settle(db, info.absolutePath());
        ensureJournal(db);
    } catch (const DbError &e) {
        return TakenInput(&db, Status::CannotRename, original, {}, {}, QString::fromUtf8(e.what()));
    }

    // A file of this name that an earlier run left aside comes before the newer one.
    for (const Aside &a : asideFiles(info.absolutePath())) {
        if (a.original == original)
            return TakenInput(&db, Status::Taken, original, a.path, a.token);
    }
    if (!info.isFile())
        return TakenInput(&db, Status::Missing, original, {}, {});
    // Of two names differing only in case neither is taken.
    if (const QString refused = notToRead(original); !refused.isEmpty())
        return TakenInput(&db, Status::CannotRename, original, {}, {}, refused);
    const QString token = newToken();
    const QString aside = info.dir().filePath(asideName(info.fileName(), token));
    QFile file(original);
    if (!file.rename(aside))
        return TakenInput(&db, Status::CannotRename, original, {}, {}, file.errorString());
    return TakenInput(&db, Status::Taken, original, aside, token);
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

void TakenInput::giveBack()
{
    if (!m_open)
        return;
    close();
    QFile::rename(m_aside, m_original);
}

void TakenInput::close()
{
    m_open = false;
    m_db->setDurableCommits(false);
}

} // namespace files
