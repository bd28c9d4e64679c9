#pragma once

#include <optional>
#include <QByteArray>
#include <QString>

class QFile;

// Every file the program reads is opened here, so that two rules hold on every road:
// - a file the process holds through another layer is never opened: a database with its
//   -journal, -wal and -shm files (SQLite) and the lock file. On Linux closing any descriptor of a
//   file drops every POSIX lock the process holds on it: one look at a database's bytes would
//   leave it free for another program to checkpoint and delete its live log;
// - a name that answers more than one entry of its folder (names differing only in case) is
//   read in neither spelling.
namespace files {

// Held for its lifetime: registers a file that only its holder opens.
class HeldFile
{
public:
    enum class Kind
    {
        Database, // with its -journal, -wal and -shm files
        Lock
    };
    HeldFile(const QString &localPath, Kind kind);
    ~HeldFile();
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;

private:
    QString m_path;
};

// True when the local path leads to a held file, whatever spelling or link leads there.
bool isHeld(const QString &localPath);

// The message naming the entries of the file's folder that its name answers, when it answers
// more than one (names differing only in case); empty otherwise.
QString twinsOf(const QString &localPath);

// Why the file at the local path is not to be opened for reading, in the user's words; empty
// when it may be.
QString notToRead(const QString &localPath);

// Opens the file read-only, after the rules above; refused unopened with the reason.
bool openToRead(QFile &file, const QString &localPath, QString *reason = nullptr);

// Opens a file of a listing read-only only to tell what it is by its first bytes: never a held file,
// but one of two twins too, since a listing shows both and a read of either is refused.
bool openToPeek(QFile &file, const QString &localPath);

// The SHA-256 of the bytes, in hex: what tells one content from another.
QByteArray digest(const QByteArray &bytes);
// The same of a file's bytes, read after the rules above; nothing when it cannot be read.
std::optional<QByteArray> digestOf(const QString &localPath);

} // namespace files
