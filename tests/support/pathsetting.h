#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// An environment variable set for the life of the object (unset again when it was not set).
class EnvSetting
{
public:
    EnvSetting(const char *name, const QString &value)
        : m_name(name), m_was(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value.toLocal8Bit());
    }
    ~EnvSetting()
    {
        if (m_was)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvSetting(const EnvSetting &) = delete;
    EnvSetting &operator=(const EnvSetting &) = delete;

private:
    const char *m_name;
    bool m_was;
    QByteArray m_old;
};

// PATH set for the life of the object, so a test can put stand-in programs first.
class PathSetting : public EnvSetting
{
public:
    explicit PathSetting(const QString &path) : EnvSetting("PATH", path) {}
};
