#include "platform/process/processservice.h"

#include "support/pathsetting.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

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
