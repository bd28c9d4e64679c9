#include "platform/process/processservice.h"

#include "support/pathsetting.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <QPointer>
#include <QProcess>
#include <sys/stat.h>
#include <sys/wait.h>

// A started program gets a file as one argument, whatever characters its name holds: an argument
// vector, never a shell line. A stand-in program writes its arguments to a pipe that the test
// reads (the read waits for the detached program).
TEST(ProcessService, AFileNameIsOneArgument)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("argomenti"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QFile script(dir.filePath(QStringLiteral("programma")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + QFile::encodeName(fifo) +
                 "'\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString attachment = dir.filePath(QStringLiteral("ordine; rm -rf x $(id) 'a'.pdf"));
    QFile pdf(attachment);
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.close();

    PathSetting path(dir.path() + QStringLiteral(":/usr/bin:/bin"));
    QString error;
    ASSERT_TRUE(ProcessService::startDetached(QStringLiteral("programma"),
                                              {QStringLiteral("--attach"), attachment}, &error))
        << error.toStdString();
    QFile pipe(fifo);
    ASSERT_TRUE(pipe.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(pipe.readAll()),
              QStringLiteral("--attach\n") + attachment + QLatin1Char('\n'));
}

TEST(ProcessService, AMissingProgramIsAnError)
{
    QTemporaryDir dir;
    QString error;
    PathSetting path(dir.path());
    EXPECT_FALSE(ProcessService::startDetached(QStringLiteral("nessun-programma"), {}, &error));
    EXPECT_EQ(error, QStringLiteral("Programma non trovato: nessun-programma"));
}

namespace {

// A stand-in for xdg-open in a folder of its own: it writes its argument to `said` and ends with
// `code`, or (code < 0) waits until `said`, a pipe, is read.
QString standInOpener(const QTemporaryDir &dir, int code)
{
    QFile script(dir.filePath(QStringLiteral("xdg-open")));
    if (!script.open(QIODevice::WriteOnly))
        return {};
    const QByteArray said = QFile::encodeName(dir.filePath(QStringLiteral("detto")));
    script.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + said + "'\n" +
                 (code >= 0 ? "exit " + QByteArray::number(code) + "\n" : QByteArray()));
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return dir.path();
}

} // namespace

// An opener that ended goes with the service, also when the event loop has not yet seen its end
// (the program closing right after a document was handed over): nothing is left behind, and no
// one is told of its end any more. One still running outlives the service, as a program started
// from the shell does.
TEST(ProcessService, AnEndedOpenerGoesWithTheServiceARunningOneOutlivesIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PathSetting path(standInOpener(dir, 3) + QStringLiteral(":/usr/bin:/bin"));
    int told = 0;
    auto service = std::make_unique<ProcessService>();
    QString error;
    ASSERT_TRUE(service->openDocument(dir.filePath(QStringLiteral("ordine.pdf")), &error,
                                      [&told](const QString &) { ++told; }))
        << error.toStdString();
    const QList<QProcess *> started = service->findChildren<QProcess *>();
    ASSERT_EQ(started.size(), 1);
    QPointer<QProcess> opener = started.first();
    // It has ended, its end not yet seen by the event loop (waited for without taking it).
    siginfo_t info{};
    ::waitid(P_PID, id_t(opener->processId()), &info, WEXITED | WNOWAIT);
    service.reset();
    EXPECT_TRUE(opener.isNull());
    EXPECT_EQ(told, 0);

    // A pipe for its argument keeps the second one running until the test reads it.
    QTemporaryDir running;
    ASSERT_TRUE(running.isValid());
    ASSERT_EQ(::mkfifo(QFile::encodeName(running.filePath(QStringLiteral("detto"))).constData(), 0600), 0);
    PathSetting runningPath(standInOpener(running, -1) + QStringLiteral(":/usr/bin:/bin"));
    service = std::make_unique<ProcessService>();
    ASSERT_TRUE(service->openDocument(QStringLiteral("/tmp/ordine.pdf"), &error, [&told](const QString &) {
        ++told;
    })) << error.toStdString();
    opener = service->findChildren<QProcess *>().value(0);
    ASSERT_FALSE(opener.isNull());
    service.reset();
    ASSERT_FALSE(opener.isNull());
    EXPECT_EQ(opener->state(), QProcess::Running);
    QFile pipe(running.filePath(QStringLiteral("detto")));
    ASSERT_TRUE(pipe.open(QIODevice::ReadOnly));
    EXPECT_EQ(pipe.readAll(), QByteArray("/tmp/ordine.pdf"));
    EXPECT_TRUE(opener->waitForFinished(30000));
    delete opener.data();
    EXPECT_EQ(told, 0);
}
