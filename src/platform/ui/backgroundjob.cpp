/*
 * Runs a step on a worker thread while the window thread serves events until that thread has
 * ended. They share an atomic progress value, which a timer polls to move the bar, and an
 * exception pointer, read once the worker has been joined. Both live on the caller's stack, so the
 * function must not return or unwind while the step still runs.
 */
#include "platform/ui/backgroundjob.h"

#include <atomic>
#include <exception>
#include <memory>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

namespace {

// How long a step runs unseen before its window shows.
constexpr int quietMs = 250;

// Neither Esc nor the window's close button ends it: the step goes on regardless.
class JobWindow : public QDialog
{
public:
    explicit JobWindow(const QString &text)
    {
        setObjectName(QLatin1String(backgroundJobWindow));
        setWindowTitle(QApplication::applicationName());
        setWindowModality(Qt::ApplicationModal);
        setWindowFlag(Qt::WindowCloseButtonHint, false);
        setWindowFlag(Qt::WindowContextHelpButtonHint, false);
        auto *layout = new QVBoxLayout(this);
        auto *label = new QLabel(text, this);
        label->setWordWrap(true);
        layout->addWidget(label);
        bar = new QProgressBar(this);
        // Thousandths, as the step reports them: 437 shows as 43%.
        bar->setRange(0, 1000);
        bar->setValue(0);
        bar->setTextVisible(true);
        bar->setFormat(QStringLiteral("%p%"));
        layout->addWidget(bar);
        setMinimumWidth(420);
    }
    void reject() override {}
    QProgressBar *bar = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

} // namespace

void runInBackground(const QString &text, const BackgroundStep &step)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) {
        step([](int) {});
        return;
    }
    std::atomic<int> permille{0};
    std::exception_ptr failure;
    bool finished = false;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            step([&permille](int value) { permille = std::clamp(value, 0, 1000); });
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    JobWindow window(text);
    // With the window as context this runs on the window thread, through its event queue, so the
    // flag needs no lock and its arrival wakes the wait below.
    QObject::connect(worker.get(), &QThread::finished, &window, [&] { finished = true; });
    QElapsedTimer clock;
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, &window, [&] {
        if (!window.isVisible()) {
            // Ticks come every 100 ms: those near 100 and 200 ms return here, the one near 300 ms
            // shows the window.
            if (clock.elapsed() < quietMs)
                return;
            window.show();
        }
        window.bar->setValue(permille);
    });
    clock.start();
    tick.start();
    worker->start();
    QEventLoop loop;
    // Not exec(), which returns at once after a request to quit, with the worker still using these
    // locals.
    while (!finished)
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    worker->wait();
    tick.stop();
    window.hide();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace ui
