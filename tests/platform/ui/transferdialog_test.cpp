#include "platform/net/ftpsession.h"
#include "platform/ui/transferdialog.h"
#include "support/testservers.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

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
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QProgressDialog *>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            label = dialog->labelText();
            for (QPushButton *b : dialog->findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("Annulla")) {
                    user.stop();
                    QTest::mouseClick(b, Qt::LeftButton);
                }
        }
    });
    user.start(50);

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
