#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class RootMap;

// Small file operations on local paths.
namespace files {

// A file written under a temporary name beside its target and renamed over it once complete and
// on the disk. Plain system calls: every short write is an error (Qt's QSaveFile committed a file
// cut at the size limit as if whole). Until commit() the target stays as it was; a writer given up
// leaves no temporary file.
class WholeFile
{
public:
    WholeFile() = default;
    ~WholeFile();
    WholeFile(const WholeFile &) = delete;
    WholeFile &operator=(const WholeFile &) = delete;

    bool open(const QString &target);
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &data) { return write(data.constData(), data.size()); }
    // Flushes to the disk and renames over the target.
    bool commit();
    bool setMode(unsigned mode);
    // The cause of the last failure in the user's words ("disco pieno").
    const QString &error() const { return m_error; }
    // The failure as a sentence naming the file by its local path.
    QString failure() const;

private:
    QString m_target;
    QByteArray m_temp;
    int m_fd = -1;
    QString m_error;
};

// Deletes the temporaries a whole-file writer of that target left when its program was ended
// midway (".NAME.XXXXXX" beside it); the number deleted. One program works on a root, so none of
// them belongs to a writer still at work. WholeFile::open settles them first.
int settleTemporaries(const QString &target);

// The cause of a system error number in the user's words ("disco pieno", "accesso negato").
QString systemError(int code);

// "The file was not written" with the local path as the user's system shows it and the reason.
QString notWritten(const QString &localPath, const QString &reason);

// Writes a whole file: into a temporary file of the same folder, flushed to the disk, then renamed
// over the target in one step. A failure (a full disk) leaves the previous file as it was and
// no half-written file. False with the reason (WholeFile::error()).
bool writeWhole(const QString &localPath, const QByteArray &content, QString *error = nullptr);

// Copies a file onto another, replacing it. The target is replaced only once the copy is complete,
// so a failed copy leaves the old target; copying a file onto itself changes nothing. False with
// the reason in the user's words (a folder where the target should be is named as a folder).
bool copyReplace(const QString &from, const QString &to, QString *error = nullptr);

// Clears the place of a file the program is about to write anew: the old file there is deleted.
// False with the reason in the user's words when it cannot be: a folder in its place (never
// deleted), no right to delete it.
bool removeToReplace(const QString &localPath, QString *error = nullptr);

// Renames a file to a name nothing holds, in one step: it never replaces what is there (a file, a
// folder, a link, one that leads nowhere too) and never copies. False with the system's error
// number in *code.
bool renameNoReplace(const QString &from, const QString &to, int *code = nullptr);

// Renames a finished file over the target in one step: there is no moment without a target.
bool replaceWith(const QString &from, const QString &target, QString *error = nullptr);

// Why a file cannot be written at that local path, in the user's words (Italian): a folder in
// its place, a missing folder, no right to write, else a failed write.
QString cannotWriteReason(const QString &localPath);

// Deletes the files; the number deleted. Those still there after are added to *left.
int removeFiles(const QStringList &localPaths, QStringList *left = nullptr);

// Deletes every file that matches a program pattern such as "\meteor\eacq*.*"; the number deleted.
int removeMatching(const RootMap &map, const QString &programPattern, QStringList *left = nullptr);

} // namespace files
