#pragma once

#include <memory>
#include <QString>
#include <QTemporaryDir>

// A file nobody can delete while this lives, root included: a copy of it is bind-mounted over it,
// and unlinking a mount point fails (EBUSY) whoever asks; a read-only folder would not stop root,
// as CI runs the tests. It reads and writes as the file did. Mounting needs root, as in CI;
// elsewhere held() is false with the reason.
class BoundFile
{
public:
    // The file must exist.
    explicit BoundFile(const QString &path);
    ~BoundFile();
    BoundFile(const BoundFile &) = delete;
    BoundFile &operator=(const BoundFile &) = delete;

    bool held() const { return m_held; }
    const QString &error() const { return m_error; }

private:
    QString m_path;
    QTemporaryDir m_source;
    bool m_held = false;
    QString m_error;
};
