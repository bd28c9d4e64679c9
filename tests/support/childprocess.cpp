/*
 * Runs test code in another process, either as a fork that carries on from the current state or as
 * a fresh start of this binary limited to one case.
 */
#include "support/childprocess.h"

#include <QCoreApplication>
#include <sys/wait.h>
#include <unistd.h>

int exitCodeInChild(const std::function<int()> &body)
{
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0)
        _exit(body());
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    // Only the low eight bits of the body's result arrive: 256 reads as 0.
    return WEXITSTATUS(status);
}

QProcessEnvironment environmentForOneCase()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    return env;
}

bool startCaseInChild(QProcess &child, const QString &testCase, const QProcessEnvironment &added)
{
    QProcessEnvironment env = environmentForOneCase();
    // Inserted last, so an added variable replaces an inherited one of the same name.
    env.insert(added);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + testCase,
                                                          QStringLiteral("--gtest_also_run_disabled_tests")});
    return child.waitForStarted();
}
