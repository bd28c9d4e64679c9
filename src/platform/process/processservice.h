#pragma once

#include <functional>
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

    // Starts a program that lives on its own (not ended with terminate, not waited for);
    // false with the reason when it cannot be started.
    static bool startDetached(const QString &program, const QStringList &arguments, QString *error);
    // Opens a document in the desktop's viewer for its type (xdg-open FILE); tests replace it.
    // False with the reason when the opener cannot start. The opener is watched to its end: when
    // it fails later (no program took the file), notShown gets the reason from the event loop.
    virtual bool openDocument(const QString &file, QString *error,
                              std::function<void(const QString &reason)> notShown);

private:
    QList<QPointer<QProcess>> m_children;
};
