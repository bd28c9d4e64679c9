#include "platform/process/waitprocess.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProgressDialog>
#include <QTimer>

// The wait for an outside program lasts until the program ends, its window on screen meanwhile,
// also once the application was asked to quit (its last window closed during the job, say): the
// program here ends only when the test, having seen the window for a while, closes its input.
TEST(WaitProcess, AQuitAskedForMeanwhileDoesNotEndTheWait)
{
    for (const bool uscita : {false, true}) {
        SCOPED_TRACE(uscita);
        QProcess programma;
        programma.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("read riga")});
        ASSERT_TRUE(programma.waitForStarted());
        QElapsedTimer vista;
        bool chiuso = false;
        QTimer occhio;
        occhio.setInterval(20);
        QObject::connect(&occhio, &QTimer::timeout, [&] {
            auto *finestra = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
            if (chiuso || !finestra || !finestra->isVisible())
                return;
            if (!vista.isValid())
                vista.start();
            else if (vista.elapsed() >= 300) {
                chiuso = true;
                programma.closeWriteChannel();
            }
        });
        occhio.start();
        if (uscita)
            QCoreApplication::exit(0);
        EXPECT_EQ(process::waitFor(programma, std::chrono::seconds(20), QStringLiteral("Attendere"),
                                   QStringLiteral("Prova")),
                  process::Wait::Finished);
        EXPECT_TRUE(chiuso);
        EXPECT_EQ(programma.state(), QProcess::NotRunning);
        if (!chiuso) {
            programma.kill();
            programma.waitForFinished();
        }
        // The quit asked for ends with a loop of its own, so the case after runs as before.
        if (uscita) {
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
            QCoreApplication::exec();
        }
    }
}
