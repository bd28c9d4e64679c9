#pragma once

#include <chrono>
#include <QString>

class QProcess;

// Waiting for an outside program with a time limit, the windows going on painting meanwhile.
namespace process {

enum class Wait
{
    Finished,
    TimedOut,
    GivenUp
};

// Waits for the program to end, at most `limit`. With windows, a modal dialog shows the label with
// the time passed against the limit and lets the user give up.
Wait waitFor(QProcess &program, std::chrono::seconds limit, const QString &label, const QString &title);

// Ends a program started in a session of its own (setsid) with everything it started.
void endGroup(QProcess &program);

} // namespace process
