/*
 * Mounts a tmpfs of a fixed size on a folder, so tests can meet a full or read-only disk, and
 * detaches it on destruction. A failed mount leaves m_mounted false and the reason in m_error, so
 * a test should ask mounted() first.
 */
#include "support/smalldisk.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <QByteArray>
#include <QFile>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

SmallDisk::SmallDisk(const QString &folder, int kilobytes)
    : m_folder(folder), m_options("size=" + QByteArray::number(kilobytes) + "k,mode=0755")
{
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, m_options.constData()) == 0)
        m_mounted = true;
    else
        m_error = QStringLiteral("tmpfs non montato su %1: %2")
                      .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH takes the mount out of the folder even while some file on it is still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

bool SmallDisk::setReadOnly(bool readOnly)
{
    // MS_REMOUNT changes the mount in place, so the files on it stay.
    const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    if (m_mounted &&
        ::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", flags, m_options.constData()) == 0)
        return true;
    m_error = QStringLiteral("tmpfs su %1 non rimontato: %2")
                  .arg(m_folder, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

qint64 SmallDisk::freeBytes() const
{
    struct statvfs s
    {
    };
    if (::statvfs(QFile::encodeName(m_folder).constData(), &s) != 0)
        return -1;
    // Blocks are counted in units of f_frsize: 16 free blocks of 4096 bytes give 65536.
    return qint64(s.f_bavail) * qint64(s.f_frsize);
}

qint64 SmallDisk::leaveFree(qint64 bytes)
{
    // O_APPEND lets a later call with a smaller target go on filling the same file.
    const int fd = ::open(QFile::encodeName(m_folder + QStringLiteral("/riempimento")).constData(),
                          O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0)
        return freeBytes();
    const QByteArray block(1024, 'r');
    while (freeBytes() > bytes) {
        // Measured again each round because space goes in whole blocks: a short write may take
        // none or a full one, so the result can end below the target.
        const qint64 over = freeBytes() - bytes;
        if (::write(fd, block.constData(), size_t(std::min<qint64>(over, block.size()))) <= 0)
            break;
        ::fsync(fd);
    }
    ::close(fd);
    return freeBytes();
}
