#pragma once

#include <functional>
#include <QProcess>
#include <QProcessEnvironment>

// Runs the body in a child process that ends with _exit(body()), as a killed program ends: nothing
// of the program is cleaned up (the body's own locals are, unless it calls _exit itself). The exit
// code of the child, or -1 when it did not exit by itself.
int exitCodeInChild(const std::function<int()> &body);

// The environment for this test binary started again to run one case (--gtest_filter): this
// process's own, without gtest's sharding, which would give the child's one case to another shard.
QProcessEnvironment environmentForOneCase();

// Starts this test binary again in `child` to run the one case `testCase` (a disabled one too),
// with these environment variables added to environmentForOneCase(). False when it did not start.
bool startCaseInChild(QProcess &child, const QString &testCase, const QProcessEnvironment &added);
