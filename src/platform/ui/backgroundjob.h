#pragma once

#include <functional>
#include <QString>

namespace ui {

// A step of a job that runs on a thread of its own: it tells how far it went, in thousandths,
// through the function it is given (from its own thread).
using BackgroundStep = std::function<void(const std::function<void(int permille)> &report)>;

// Runs the step on a worker thread while the window thread goes on serving its events. After a
// short while a modal window shows the text and a bar that follows the step's reports; it has no
// button and cannot be closed, since the step cannot be stopped halfway. Returns when the step
// has ended; an exception the step threw is thrown here. Without a window system (no
// QApplication, or called off its thread) the step runs here, unseen.
void runInBackground(const QString &text, const BackgroundStep &step);

// The object name of that window, for whoever looks for it.
inline constexpr const char *backgroundJobWindow = "backgroundJob";

} // namespace ui
