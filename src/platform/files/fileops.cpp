/*
 * Writes, copies, renames and deletes local files so that a target is either its old self or
 * complete. New content passes through WholeFile in the order open, write, commit: a temporary in
 * the target's folder is filled, synced and renamed into place, and the destructor drops it if any
 * step failed. writeWhole and copyReplace are built on that path, while the rename and delete
 * helpers call the system directly. Failures come back as false, mostly with a cause that
 * systemError words from errno.
 */
#include "platform/files/fileops.h"

#include "platform/files/readfile.h"
#include "platform/files/rootmap.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

// ENOENT is put down to the folder because a writer creates its file, so only a missing folder on
// the path can give it. A code without words of its own keeps its number and the system's text,
// such as 5 with "Input/output error".
QString systemError(int code)
{
    switch (code) {
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return QStringLiteral("disco pieno");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("accesso negato");
    case ENOENT:
        return QStringLiteral("la cartella non esiste");
    case EISDIR:
        return QStringLiteral("c'è una cartella con quel nome");
    case ENOTDIR:
        return QStringLiteral("al posto di una cartella del percorso c'è un file");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("il file è in uso");
    default:
        return QStringLiteral("errore di sistema ") + QString::number(code) + QStringLiteral(" (") +
               QString::fromLocal8Bit(std::strerror(code)) + QLatin1Char(')');
    }
}

// A name counts only if it is the prefix plus exactly six ASCII letters or digits, the form
// mkstemp gives. For "a.txt" the prefix ".a.txt." has 7 characters, so ".a.txt.Ab12Cd" with 13
// goes and ".a.txt.backup1" stays.
int settleTemporaries(const QString &target)
{
    const QFileInfo info(target);
    const QString prefix = QStringLiteral(".") + info.fileName() + QLatin1Char('.');
    const auto temporary = [&prefix](const QString &name) {
        if (name.size() != prefix.size() + 6 || !name.startsWith(prefix))
            return false;
        for (qsizetype i = prefix.size(); i < name.size(); ++i)
            if (!(name.at(i).isLetterOrNumber() && name.at(i).unicode() < 128))
                return false;
        return true;
    };
    int removed = 0;
    const QDir folder(info.absolutePath());
    // Hidden is needed because the temporaries begin with a dot.
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (temporary(name) && QFile::remove(folder.filePath(name)))
            ++removed;
    return removed;
}

WholeFile::~WholeFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // The name is still set after a failed write, sync or rename, and empty after a successful
    // commit.
    if (!m_temp.isEmpty())
        ::unlink(m_temp.constData());
}

bool WholeFile::open(const QString &target)
{
    // Made absolute at once, so that a later change of the working directory cannot move the
    // target.
    m_target = QFileInfo(target).absoluteFilePath();
    const QFileInfo info(m_target);
    settleTemporaries(m_target);
    QByteArray temp = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                        QStringLiteral(".XXXXXX"));
    // mkstemp fills in the six X in place and creates the file readable by its owner alone, hence
    // the wider mode set below.
    m_fd = ::mkstemp(temp.data());
    if (m_fd < 0) {
        m_error = systemError(errno);
        return false;
    }
    // Stored only once the file exists, so the destructor never unlinks a name that was not
    // created.
    m_temp = temp;
    ::fchmod(m_fd, 0644);
    return true;
}

bool WholeFile::write(const char *data, qint64 size)
{
    if (m_fd < 0)
        return false;
    // A short write is no error yet: the loop goes on with the rest, and the next call either
    // takes it or tells the cause. With 100 bytes to write and 60 taken, it asks again for 40.
    while (size > 0) {
        const ssize_t done = ::write(m_fd, data, std::size_t(size));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            // A write of zero bytes sets no errno, so it is reported as a full disk.
            m_error = systemError(done < 0 ? errno : ENOSPC);
            return false;
        }
        data += done;
        size -= done;
    }
    return true;
}

// The sync comes before the rename, so the target's name never passes to content that has not
// reached the disk.
bool WholeFile::commit()
{
    if (m_fd < 0)
        return false;
    const bool synced = ::fsync(m_fd) == 0;
    // Kept aside because close may overwrite errno.
    const int syncError = errno;
    const bool closed = ::close(m_fd) == 0;
    // Cleared even when close fails: the descriptor must not be closed twice, and a later write or
    // commit is then refused.
    m_fd = -1;
    if (!synced || !closed) {
        m_error = systemError(synced ? errno : syncError);
        return false;
    }
    if (std::rename(m_temp.constData(), QFile::encodeName(m_target).constData()) != 0) {
        m_error = systemError(errno);
        return false;
    }
    // The temporary name is gone after the rename, so the destructor has nothing left to delete.
    m_temp.clear();
    return true;
}

// Needs an open file and must follow open, which sets 0644. A failure leaves error() empty and its
// cause in errno.
bool WholeFile::setMode(unsigned mode)
{
    return ::fchmod(m_fd, mode) == 0;
}

QString WholeFile::failure() const
{
    return notWritten(m_target, m_error);
}

QString notWritten(const QString &localPath, const QString &reason)
{
    // Both values go in with one arg call, so a "%2" inside a file name stays as it is.
    return QStringLiteral("Il file %1 non è stato scritto: %2.")
        .arg(QDir::toNativeSeparators(localPath), reason);
}

bool writeWhole(const QString &localPath, const QByteArray &content, QString *error)
{
    WholeFile out;
    if (out.open(localPath) && out.write(content.constData(), content.size()) && out.commit())
        return true;
    setError(error, out.error());
    return false;
}

// Judges by the state of the path at the time of the call, not by an errno; the last answer is
// what remains when nothing there explains the failure.
QString cannotWriteReason(const QString &localPath)
{
    const QFileInfo file(localPath);
    const QFileInfo folder(file.absolutePath());
    if (file.isDir())
        return QStringLiteral("al suo posto c'è una cartella");
    if (!folder.isDir())
        return QStringLiteral("la cartella che deve contenerlo non esiste");
    if (!folder.isWritable() || (file.exists() && !file.isWritable()))
        return QStringLiteral("accesso negato");
    return QStringLiteral("scrittura non riuscita (disco pieno o non disponibile)");
}

bool copyReplace(const QString &from, const QString &to, QString *error)
{
    const QFileInfo source(from);
    if (!source.isFile()) {
        setError(error, QStringLiteral("il file %1 non c'è").arg(QDir::toNativeSeparators(from)));
        return false;
    }
    const QFileInfo target(to);
    // Existence is asked first because the canonical path of a missing file is empty. Comparing
    // canonical paths also catches a link to the source.
    if (target.exists() && source.canonicalFilePath() == target.canonicalFilePath())
        return true;
    // A folder where the file should be stays, named: a rename over it would say less.
    if (target.isDir() && !target.isSymLink()) {
        setError(error, systemError(EISDIR));
        return false;
    }

    QFile in;
    QString reason;
    if (!openToRead(in, from, &reason)) {
        setError(error, reason);
        return false;
    }
    if (isHeld(to)) {
        setError(error, systemError(EBUSY));
        return false;
    }
    // The copy keeps the source's permission bits: a program copied aside must still run.
    struct stat st;
    WholeFile out;
    // The mask keeps the permission bits and drops the file type. When fstat or setMode fails,
    // out.error() is empty and errno gives the reason.
    if (::fstat(in.handle(), &st) != 0 || !out.open(to) || !out.setMode(st.st_mode & 07777)) {
        setError(error, out.error().isEmpty() ? systemError(errno) : out.error());
        return false;
    }
    constexpr qint64 chunk = 1 << 16;
    while (!in.atEnd()) {
        const QByteArray block = in.read(chunk);
        // An empty block alone does not tell an error from the end of the file, so the error state
        // is asked before anything is written.
        if (in.error() != QFileDevice::NoError) {
            setError(error, in.errorString());
            return false;
        }
        if (!out.write(block.constData(), block.size())) {
            setError(error, out.error());
            return false;
        }
    }
    if (out.commit())
        return true;
    setError(error, out.error());
    return false;
}

bool removeToReplace(const QString &localPath, QString *error)
{
    const QFileInfo file(localPath);
    // A link to a folder passes, since unlink removes the link and not the folder.
    if (file.isDir() && !file.isSymLink()) {
        setError(error, systemError(EISDIR));
        return false;
    }
    // A file already missing counts as success: its place is clear.
    if (::unlink(QFile::encodeName(localPath).constData()) == 0 || errno == ENOENT)
        return true;
    setError(error, systemError(errno));
    return false;
}

bool renameNoReplace(const QString &from, const QString &to, int *code)
{
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // A file system that cannot refuse to replace in its rename: a second name, then the first
    // one dropped (a name that is there refuses the link).
    if ((errno == EINVAL || errno == ENOSYS) && ::link(a.constData(), b.constData()) == 0) {
        ::unlink(a.constData());
        return true;
    }
    // After a refused link this is the errno of link, otherwise that of renameat2.
    if (code)
        *code = errno;
    return false;
}

// Both paths must be on one file system, as rename does not copy across two.
bool replaceWith(const QString &from, const QString &target, QString *error)
{
    // rename() replaces the target atomically; QFile::rename would refuse an existing one.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(target).constData()) != 0) {
        setError(error, systemError(errno));
        return false;
    }
    return true;
}

// A path that was already missing is neither counted nor added to the list.
int removeFiles(const QStringList &localPaths, QStringList *left)
{
    int removed = 0;
    for (const QString &path : localPaths) {
        if (QFile::remove(path))
            ++removed;
        else if (left && QFileInfo::exists(path))
            *left << path;
    }
    return removed;
}

int removeMatching(const RootMap &map, const QString &programPattern, QStringList *left)
{
    return removeFiles(map.matches(programPattern), left);
}

} // namespace files
