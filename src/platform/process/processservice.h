#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>

// Programs that this program starts. Only these can be ended again: the program never ends
// processes of the user or of other programs.
class ProcessService : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~ProcessService() override;

    // Starts a program detached from any shell (argument vector, never a command line).
    bool start(const QString &program, const QStringList &arguments);
    // Ends every started process whose program's file name equals imageName (case-sensitive,
    // as the original compared image names). Failures are ignored.
    int terminate(const QString &imageName);
    int runningCount() const;

private:
    QList<QPointer<QProcess>> m_children;
};
