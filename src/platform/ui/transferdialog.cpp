#include "platform/ui/transferdialog.h"

#include "platform/ui/progress.h"

#include <limits>
#include <memory>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>

namespace {

// How long a transfer runs unseen before its window shows.
constexpr int quietMs = 400;

QString size(qint64 bytes)
{
    return QLocale(QLocale::Italian).formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

bool TransferDialog::progress(qint64 done, qint64 total)
{
    m_done = done;
    m_total = total;
    return !m_cancelled;
}

void TransferDialog::run(const std::function<void()> &transfer)
{
    if (m_cancelled) {
        // The user gave up the job: the transfer still runs, to fail at its first step.
        transfer();
        return;
    }
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) {
        transfer();
        return;
    }
    m_done = 0;
    m_total = 0;
    QProgressDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QApplication::applicationName());
    dialog.setWindowModality(Qt::ApplicationModal);
    // Given up only by a click or Esc: a scanner's Enter or a stray key typed meanwhile must not
    // stop a sending, so the button is neither the default one nor takes the focus.
    // The dialog's own button keeps its Esc shortcut (a second button would make Esc ambiguous).
    dialog.setCancelButtonText(QStringLiteral("Annulla"));
    if (auto *cancel = dialog.findChild<QPushButton *>()) {
        cancel->setAutoDefault(false);
        cancel->setDefault(false);
        cancel->setFocusPolicy(Qt::NoFocus);
    }
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    // Shown by the tick below, never by the dialog's own timer.
    dialog.setMinimumDuration(std::numeric_limits<int>::max());
    dialog.setMinimumWidth(420);
    dialog.setRange(0, 0);
    const auto giveUp = [&] {
        m_cancelled = true;
        dialog.setLabelText(QStringLiteral("Annullamento in corso..."));
    };
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, giveUp);

    bool finished = false;
    std::unique_ptr<QThread> worker(QThread::create(transfer));
    QObject::connect(worker.get(), &QThread::finished, &dialog, [&] { finished = true; });
    QTimer tick;
    tick.setInterval(100);
    QElapsedTimer clock;
    QObject::connect(&tick, &QTimer::timeout, &dialog, [&] {
        if (!dialog.isVisible()) {
            if (clock.elapsed() < quietMs)
                return;
            dialog.show();
        }
        if (m_cancelled)
            return;
        const qint64 done = m_done, total = m_total;
        QString text = QStringLiteral("Collegamento con il server %1 in corso").arg(m_server);
        if (done > 0 || total > 0) {
            text = QStringLiteral("Trasferimento con il server %1: %2").arg(m_server, size(done));
            if (total > 0)
                text += QStringLiteral(" di ") + size(total);
        }
        dialog.setLabelText(text);
        if (total > 0) {
            dialog.setRange(0, 1000);
            dialog.setValue(static_cast<int>(std::min<qint64>(1000, done * 1000 / total)));
        }
    });
    // Until this window shows, the job's own bar tells that the job goes on.
    const ui::JobGoingOn goingOn;
    clock.start();
    tick.start();
    worker->start();
    QEventLoop loop;
    while (!finished) {
        // Until the window shows, clicks and keys wait: no other job starts under this one.
        const QEventLoop::ProcessEventsFlags flags =
            dialog.isVisible() ? QEventLoop::WaitForMoreEvents
                               : QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents;
        loop.processEvents(flags);
    }
    worker->wait();
}
