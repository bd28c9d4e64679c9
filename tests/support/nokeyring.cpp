/*
 * Runs one test case again in a child of the same binary, whose environment has a bus address and
 * home folders of its own. The parent sets a variable that inNoKeyringChild() looks for in the
 * child, so the case can tell which side it is on.
 */
#include "support/nokeyring.h"
#include "support/childprocess.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

namespace {
const QString childFlag = QStringLiteral("TARVEK_KEYRING_CHILD");
}

bool inNoKeyringChild()
{
    return qEnvironmentVariableIsSet(childFlag.toLatin1().constData());
}

bool runWithoutKeyring(const char *gtestFilter, const QString &home, QByteArray *output)
{
    QProcessEnvironment env = environmentForOneCase();
    env.insert(childFlag, QStringLiteral("1"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home);
    env.remove(QStringLiteral("DISPLAY"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + QString::fromLatin1(gtestFilter)});
    const bool finished = child.waitForFinished(60000);
    *output = child.readAllStandardOutput();
    // The exit code is not enough: gtest also exits with 0 when the filter matches no case, but
    // then it reports 0 tests passed.
    return finished && child.exitCode() == 0 && output->contains("[  PASSED  ] 1 test");
}
