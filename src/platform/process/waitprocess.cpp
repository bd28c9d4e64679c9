#include "platform/process/waitprocess.h"

#include <algorithm>
#include <csignal>
#include <memory>
#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <sys/types.h>

namespace process {

Wait waitFor(QProcess &program, std::chrono::seconds limit, const QString &label, const QString &title)
{
    // Its own loop, not QEventLoop::exec(): once the application was asked to quit (during a job,
    // say) exec() returns at once, and the wait would end with the program still at work.
    QObject context;
    Wait end = Wait::Finished;
    bool ended = false;
    const auto endWith = [&end, &ended](Wait how) {
        if (!ended)
            end = how;
        ended = true;
    };
    QObject::connect(&program, &QProcess::finished, &context, [&] { endWith(Wait::Finished); });
    QTimer timeLimit;
    timeLimit.setSingleShot(true);
    QObject::connect(&timeLimit, &QTimer::timeout, &context, [&] { endWith(Wait::TimedOut); });
    std::unique_ptr<QProgressDialog> dialog;
    QTimer tick;
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        const int seconds = static_cast<int>(limit.count());
        dialog = std::make_unique<QProgressDialog>(label, QStringLiteral("Interrompi"), 0, seconds,
                                                   QApplication::activeWindow());
        dialog->setWindowTitle(title);
        dialog->setWindowModality(Qt::ApplicationModal);
        // Given up only by a click or Esc: an Enter or a blank typed meanwhile (a scanner's, a
        // stray key) must not stop the import, so the button is neither default nor focused.
        if (auto *stop = dialog->findChild<QPushButton *>()) {
            stop->setAutoDefault(false);
            stop->setDefault(false);
            stop->setFocusPolicy(Qt::NoFocus);
        }
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        dialog->setMinimumDuration(0);
        dialog->setValue(0);
        QObject::connect(dialog.get(), &QProgressDialog::canceled, &context, [&] { endWith(Wait::GivenUp); });
        QObject::connect(&tick, &QTimer::timeout, dialog.get(), [&dialog, &label, seconds] {
            const int passed = std::min(dialog->value() + 1, seconds);
            dialog->setLabelText(label + QStringLiteral(" (%1 s su %2 al massimo)").arg(passed).arg(seconds));
            dialog->setValue(passed); // last: a modal dialog handles events here
        });
        tick.start(1000);
    }
    timeLimit.start(limit);
    // The dialog's first painting handles events: the program may be done already.
    while (!ended && program.state() != QProcess::NotRunning)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (dialog) {
        QWidget *sotto = dialog->parentWidget();
        dialog.reset();
        // What follows (an import) may run long without an event loop: the window under the box is
        // painted now rather than keeping the box's picture.
        if (sotto)
            sotto->window()->repaint();
    }
    return end;
}

void endGroup(QProcess &program)
{
    // Only the processes started here are ended; nothing else of the user's.
    ::kill(-static_cast<pid_t>(program.processId()), SIGKILL);
    program.waitForFinished(5000);
}

} // namespace process
