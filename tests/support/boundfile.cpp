/*
 * Copies the file into a temporary folder and mounts that copy over its path until destruction, so
 * writes made meanwhile land in the copy and the original content shows again afterwards.
 */
#include "support/boundfile.h"

#include <cerrno>
#include <cstring>
#include <QFile>
#include <sys/mount.h>

BoundFile::BoundFile(const QString &path) : m_path(path)
{
    const QString source = m_source.filePath(QStringLiteral("copia"));
    if (!m_source.isValid() || !QFile::copy(path, source)) {
        m_error = QStringLiteral("%1 non si può copiare").arg(path);
        return;
    }
    if (::mount(QFile::encodeName(source).constData(), QFile::encodeName(path).constData(), nullptr, MS_BIND,
                nullptr) == 0)
        m_held = true;
    else
        m_error = QStringLiteral("%1 non si può tenere con un bind mount: %2")
                      .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
}

BoundFile::~BoundFile()
{
    // Runs before m_source removes its folder; MNT_DETACH succeeds even while the file is still
    // open.
    if (m_held)
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
}
