#pragma once

#include <QString>

// A small real filesystem (tmpfs) mounted on a folder while alive, to fill a disk without filling
// the machine's. Mounting needs root, as in CI; elsewhere mounted() is false with the reason.
class SmallDisk
{
public:
    // Mounts a filesystem of `kilobytes` on `folder`, which must exist and be empty.
    SmallDisk(const QString &folder, int kilobytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    const QString &error() const { return m_error; }
    // Fills the disk with a file of its own until no more than `bytes` are free; the bytes left.
    qint64 leaveFree(qint64 bytes);
    qint64 freeBytes() const;
    // Mounts it again read-only, or writable; false with the reason in error().
    bool setReadOnly(bool readOnly);

private:
    QString m_folder;
    QByteArray m_options;
    bool m_mounted = false;
    QString m_error;
};
