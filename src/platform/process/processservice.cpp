#include "platform/process/processservice.h"

#include <QFileInfo>
#include <QStandardPaths>

ProcessService::~ProcessService()
{
    for (auto &p : m_children) {
        if (!p)
            continue;
        // Whoever asked to be told of its end goes away with this service.
        p->disconnect(this);
        // A program that ended goes with this service, also when the event loop has not yet seen
        // its end. One still running outlives this program, as it would started from the shell:
        // its QProcess, whose deletion would end it, is let go.
        if (p->state() != QProcess::NotRunning && !p->waitForFinished(0))
            p->setParent(nullptr);
    }
}

bool ProcessService::start(const QString &program, const QStringList &arguments)
{
    auto *process = new QProcess(this);
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->start();
    if (!process->waitForStarted(5000)) {
        process->deleteLater();
        return false;
    }
    m_children.append(process);
    return true;
}

int ProcessService::terminate(const QString &imageName)
{
    int ended = 0;
    for (auto &p : m_children) {
        if (!p || p->state() == QProcess::NotRunning)
            continue;
        if (QFileInfo(p->program()).fileName() != imageName)
            continue;
        p->terminate();
        if (!p->waitForFinished(2000))
            p->kill();
        ++ended;
    }
    m_children.removeIf([](const QPointer<QProcess> &p) { return p.isNull(); });
    return ended;
}

int ProcessService::runningCount() const
{
    int n = 0;
    for (const auto &p : m_children)
        if (p && p->state() != QProcess::NotRunning)
            ++n;
    return n;
}

bool ProcessService::startDetached(const QString &program, const QStringList &arguments, QString *error)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty() && !QFileInfo(program).isExecutable()) {
        *error = QStringLiteral("Programma non trovato: ") + program;
        return false;
    }
    QProcess process;
    process.setProgram(path.isEmpty() ? program : path);
    process.setArguments(arguments);
    if (!process.startDetached()) {
        *error =
            QStringLiteral("Impossibile avviare ") + program + QStringLiteral(": ") + process.errorString();
        return false;
    }
    return true;
}

bool ProcessService::openDocument(const QString &file, QString *error,
                                  std::function<void(const QString &reason)> notShown)
{
    const QString path = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (path.isEmpty()) {
        *error = QStringLiteral("Programma non trovato: xdg-open");
        return false;
    }
    auto *opener = new QProcess(this);
    opener->setProgram(path);
    opener->setArguments({QFileInfo(file).absoluteFilePath()});
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    // On a desktop xdg-open hands the file over and ends soon, failing when no program takes it
    // (seconds later on some desktops); elsewhere it runs the viewer itself and ends with it. So
    // it is never taken as done by a timer: only its end tells, whenever it comes.
    connect(opener, &QProcess::finished, this, [opener, notShown](int code, QProcess::ExitStatus status) {
        opener->deleteLater();
        if ((status != QProcess::NormalExit || code != 0) && notShown)
            notShown(QStringLiteral("nessun programma per questo tipo di file lo ha aperto"));
    });
    opener->start();
    if (!opener->waitForStarted(5000)) {
        *error = QStringLiteral("Impossibile avviare xdg-open: ") + opener->errorString();
        opener->disconnect(this);
        opener->deleteLater();
        return false;
    }
    m_children.append(opener);
    return true;
}
