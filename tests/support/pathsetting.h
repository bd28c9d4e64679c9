#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// PATH set for the life of the object, so a test can put stand-in programs first.
class PathSetting
{
public:
    explicit PathSetting(const QString &path) : m_old(qgetenv("PATH"))
    {
        qputenv("PATH", path.toLocal8Bit());
    }
    ~PathSetting() { qputenv("PATH", m_old); }

private:
    QByteArray m_old;
};
