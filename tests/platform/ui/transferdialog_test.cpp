#include "platform/net/ftpsession.h"
#include "platform/net/smtpsender.h"
#include "platform/ui/busy.h"
#include "platform/ui/progress.h"
#include "platform/ui/transferdialog.h"
#include "support/testmail.h"
#include "support/testservers.h"

#include <future>
#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

// The user presses "Annulla" as soon as the transfer window shows, noting its words.
void giveUpWhenShown(QTimer &user, QString *label)
{
    QObject::connect(&user, &QTimer::timeout, [&user, label] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QProgressDialog *>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            *label = dialog->labelText();
            for (QPushButton *b : dialog->findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("Annulla")) {
                    user.stop();
                    QTest::mouseClick(b, Qt::LeftButton);
                }
        }
    });
    user.start(50);
}

} // namespace

// A server that takes the connection and says nothing: the window thread goes on meanwhile, a
// window with the server's name and "Annulla" shows, and pressing it ends the wait at once; the
// job's later transfers stop too.
TEST(TransferDialog, SilentServerCanBeGivenUp)
{
    SilentListener silent;
    ASSERT_GT(silent.port(), 0);
    net::Endpoint e;
    e.host = QStringLiteral("127.0.0.1");
    e.port = silent.port();
    e.connectTime = std::chrono::seconds(60);
    e.watch = std::make_shared<TransferDialog>(e.host);

    int ticks = 0;
    QTimer alive;
    QObject::connect(&alive, &QTimer::timeout, [&] { ++ticks; });
    alive.start(20);
    QString label;
    QTimer user;
    giveUpWhenShown(user, &label);

    QElapsedTimer clock;
    clock.start();
    net::FtpSession ftp;
    EXPECT_FALSE(ftp.connect(e));
    EXPECT_EQ(ftp.lastFailure().problem, net::Problem::Cancelled) << ftp.lastError().toStdString();
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_GT(ticks, 10); // the window thread was not frozen
    EXPECT_TRUE(label.contains(QStringLiteral("127.0.0.1"))) << label.toStdString();

    clock.restart();
    EXPECT_FALSE(ftp.connect(e));
    EXPECT_EQ(ftp.lastFailure().problem, net::Problem::Cancelled);
    EXPECT_LT(clock.elapsed(), 5000);
}

// Return or Space typed while the window is up (a scanner's Enter) does not give the transfer up;
// Esc does.
TEST(TransferDialog, OnlyEscOrAClickGivesUp)
{
    SilentListener silent;
    ASSERT_GT(silent.port(), 0);
    for (const auto &[key, givesUp] : {std::pair{Qt::Key_Return, false}, std::pair{Qt::Key_Enter, false},
                                       std::pair{Qt::Key_Space, false}, std::pair{Qt::Key_Escape, true}}) {
        SCOPED_TRACE(key);
        net::Endpoint e;
        e.host = QStringLiteral("127.0.0.1");
        e.port = silent.port();
        e.stallTime = std::chrono::seconds(2);
        e.watch = std::make_shared<TransferDialog>(e.host);
        bool typed = false;
        QTimer user;
        // The key by an init-capture: clang 14 captures no structured binding.
        QObject::connect(&user, &QTimer::timeout, [&, key = key] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QProgressDialog *>(w);
                if (dialog && dialog->isVisible() && !typed) {
                    // The window in front, as on the shop's screen, and the key where the focus is.
                    if (!dialog->isActiveWindow()) {
                        dialog->activateWindow();
                        continue;
                    }
                    typed = true;
                    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : dialog;
                    QTest::keyClick(target, key);
                }
            }
        });
        user.start(50);
        net::FtpSession ftp;
        EXPECT_FALSE(ftp.connect(e));
        EXPECT_TRUE(typed);
        EXPECT_EQ(ftp.lastFailure().problem == net::Problem::Cancelled, givesUp)
            << ftp.lastError().toStdString();
    }
}

namespace {

// Records on which thread the transfer told its bytes.
class ThreadOfTransfer : public TransferDialog
{
public:
    using TransferDialog::TransferDialog;
    bool progress(qint64 done, qint64 total) override
    {
        offWindowThread = offWindowThread || QThread::currentThread() != qApp->thread();
        return TransferDialog::progress(done, total);
    }
    std::atomic<bool> offWindowThread{false};
};

} // namespace

// A mail with its order file goes on the transfer's thread while the window thread serves its
// timers; the mail arrives whole.
TEST(TransferDialog, MailGoesWhileTheWindowThreadRuns)
{
    SmtpTestServer server;
    ASSERT_GT(server.port(), 0) << server.error().toStdString();
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("00123400042202403050915.TXT")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray line("0001234 00000042 ARTICOLO DI PROVA           000015\r\n");
    for (int i = 0; i < 30000; ++i)
        f.write(line);
    f.close();

    net::Endpoint e;
    e.host = QStringLiteral("127.0.0.1");
    e.port = server.port();
    e.allowPlain = true;
    auto watch = std::make_shared<ThreadOfTransfer>(e.host);
    e.watch = watch;
    int ticks = 0;
    QTimer alive;
    QObject::connect(&alive, &QTimer::timeout, [&] { ++ticks; });
    alive.start(0);
    net::SmtpSender sender(e);
    ASSERT_TRUE(sender.send(mailDiProva(f.fileName()))) << sender.lastError().toStdString();
    EXPECT_TRUE(watch->offWindowThread);
    EXPECT_GT(ticks, 0); // the window thread was not held by the mail
    ASSERT_EQ(server.mails().size(), 1);
}

// A mail server that takes the connection and says nothing: the window with the server's name and
// "Annulla" shows, and pressing it ends the wait at once, as for a file transfer.
TEST(TransferDialog, SilentMailServerCanBeGivenUp)
{
    SilentListener silent;
    ASSERT_GT(silent.port(), 0);
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("ORDINE.TXT")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("riga\r\n");
    f.close();
    net::Endpoint e;
    e.host = QStringLiteral("127.0.0.1");
    e.port = silent.port();
    e.allowPlain = true;
    e.connectTime = std::chrono::seconds(60);
    e.stallTime = std::chrono::seconds(60);
    e.watch = std::make_shared<TransferDialog>(e.host);
    QString label;
    QTimer user;
    giveUpWhenShown(user, &label);
    QElapsedTimer clock;
    clock.start();
    net::SmtpSender sender(e);
    EXPECT_FALSE(sender.send(mailDiProva(f.fileName())));
    EXPECT_EQ(sender.lastFailure().problem, net::Problem::Cancelled) << sender.lastError().toStdString();
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(label.contains(QStringLiteral("127.0.0.1"))) << label.toStdString();
}

namespace {

// The paints of a bar while it shows work without a measure.
class PaintsWithoutMeasure : public QObject
{
public:
    std::function<void(int)> onPaint;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        auto *bar = qobject_cast<QProgressBar *>(o);
        if (e->type() == QEvent::Paint && bar && bar->minimum() == 0 && bar->maximum() == 0)
            onPaint(++paints);
        return false;
    }

private:
    int paints = 0;
};

} // namespace

// A job's transfer, before its own window shows, keeps the job's bar moving: the bar shows work
// without a measure and paints again and again; after the transfer the bar shows the job's
// step again.
TEST(TransferDialog, TheJobsBarMovesWhileItsTransferRuns)
{
    QWidget window;
    auto *bar = new QProgressBar(&window);
    bar->setRange(0, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    BusyScope job;
    ui::showProgress(bar, 40);

    std::promise<void> moved;
    PaintsWithoutMeasure paints;
    paints.onPaint = [&moved](int n) {
        if (n == 3)
            moved.set_value();
    };
    bar->installEventFilter(&paints);
    bool seen = false;
    TransferDialog dialog(QStringLiteral("127.0.0.1"));
    // The transfer ends when the bar has painted three times by itself, or gives up after a while.
    dialog.run(
        [&] { seen = moved.get_future().wait_for(std::chrono::seconds(20)) == std::future_status::ready; });
    bar->removeEventFilter(&paints);
    EXPECT_TRUE(seen);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 40);
}
