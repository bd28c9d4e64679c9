#include "app/avvio.h"
#include "core/session.h"
#include "core/startup.h"
#include "core/windownames.h"
#include "support/childprocess.h"
#include "support/core_testsession.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTimer>

namespace {

// A second program on a root another one works on is refused before its main window is built,
// and its process ends; the refusal is the one message it shows.
TEST(Avvio, SecondProgramOnTheRootEndsWithoutAWindow)
{
    CoreTestSession primo;
    ASSERT_TRUE(primo.creaDatabase());
    ASSERT_TRUE(startup::prendiRadice(primo.session()));
    const QString root = primo.root();

    const int code = exitCodeInChild([&root] {
        auto *messaggi = new ScriptedMessageService;
        Session secondo(root, std::unique_ptr<MessageService>(messaggi));
        // A program that went on to its main window would wait for it to close: the test ends it.
        QTimer::singleShot(10000, [] { QApplication::exit(99); });
        const int result = app::esegui(secondo);
        if (result == 99)
            return 99;
        const bool refused =
            messaggi->texts().size() == 1 &&
            messaggi->texts().first().startsWith(QStringLiteral("Il programma è già aperto"));
        return !secondo.windows().isOpen(win::Main) && refused ? result : 98;
    });
    EXPECT_EQ(code, 1) << "99: it kept running; 98: a window was built or the refusal not shown";
}

} // namespace
