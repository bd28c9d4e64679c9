/*
 * Drives a WindowRegistry through the life of a window: a name is bound to a factory, show or load
 * makes the window on the first request, and later requests hand back the same object until it is
 * closed. Closing through unload or by the user frees the name at once but leaves the object to a
 * deferred delete, so those tests flush the queue before they check what is left. unloadAll
 * destroys its windows on the spot. A QPointer watches an object where a test must know that it
 * died.
 */
#include "platform/ui/windowregistry.h"

#include <gtest/gtest.h>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QScreen>

namespace {

// No event loop runs in these tests, so a deleteLater would stay queued. Sending the
// DeferredDelete events by hand, with nullptr for every receiver, destroys closed windows at a
// moment the test picks.
void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A window that may refuse to close, as one with unsaved work does.
class Stubborn : public QWidget
{
public:
    bool refuse = true;

protected:
    // Ignoring the event makes QWidget::close return false and leaves the window up. The flag is
    // read at each attempt, so a test can let the same window go later.
    void closeEvent(QCloseEvent *event) override { refuse ? event->ignore() : event->accept(); }
};

// Counts how often its factory runs. The lambda holds a pointer to this object, so the object must
// stay alive as long as the registry may still call the factory.
struct Counted
{
    int made = 0;
    WindowRegistry::Factory factory()
    {
        return [this] {
            ++made;
            return new QLabel(QStringLiteral("made %1").arg(made));
        };
    }
};

} // namespace

TEST(WindowRegistry, ShowsOneInstanceAndBringsItToTheFrontUnchanged)
{
    WindowRegistry windows;
    Counted counted;
    windows.registerFactory(QStringLiteral("ord02"), counted.factory());
    EXPECT_TRUE(windows.isAvailable(QStringLiteral("ord02")));
    // A name without a factory is reported as not available, and show answers it with nullptr.
    EXPECT_FALSE(windows.isAvailable(QStringLiteral("Ord03")));
    EXPECT_EQ(windows.show(QStringLiteral("Ord03")), nullptr);

    auto *first = qobject_cast<QLabel *>(windows.show(QStringLiteral("ord02")));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->isWindow());
    EXPECT_TRUE(first->testAttribute(Qt::WA_DeleteOnClose));
    // Changes the state of the window by hand. A rebuilt label would read "made 2", so finding
    // "typed" after the second show proves that the window was neither remade nor reset.
    first->setText(QStringLiteral("typed"));

    QWidget *second = windows.show(QStringLiteral("ord02"));
    EXPECT_EQ(second, first);
    EXPECT_EQ(counted.made, 1);
    EXPECT_EQ(first->text(), QStringLiteral("typed"));
    EXPECT_EQ(windows.find<QLabel>(QStringLiteral("ord02")), first);
    EXPECT_EQ(windows.openNames(), QStringList{QStringLiteral("ord02")});
    windows.unloadAll();
}

TEST(WindowRegistry, LoadMakesWithoutShowingAndShowThenShowsTheSameWindow)
{
    WindowRegistry windows;
    Counted counted;
    windows.registerFactory(QStringLiteral("x"), counted.factory());
    QWidget *loaded = windows.load(QStringLiteral("x"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->isVisible());
    // made stays at 1 after both calls, so show took the hidden window that load had prepared and
    // did not run the factory again.
    EXPECT_EQ(windows.show(QStringLiteral("x")), loaded);
    EXPECT_TRUE(loaded->isVisible());
    EXPECT_EQ(counted.made, 1);
    windows.unloadAll();
}

TEST(WindowRegistry, UnloadClosesAndDeletesAndTheNextShowMakesANewWindow)
{
    WindowRegistry windows;
    Counted counted;
    windows.registerFactory(QStringLiteral("x"), counted.factory());
    QPointer<QWidget> first = windows.show(QStringLiteral("x"));
    EXPECT_TRUE(windows.unload(QStringLiteral("x")));
    EXPECT_FALSE(windows.isOpen(QStringLiteral("x")));
    EXPECT_TRUE(windows.openNames().isEmpty());

    // The second window is made while the first still waits for its deletion. When the first is
    // destroyed afterwards, its late end must not drop the entry that now belongs to the second
    // under the same name.
    QWidget *second = windows.show(QStringLiteral("x"));
    EXPECT_EQ(counted.made, 2);
    runDeferredDeletes();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(windows.find(QStringLiteral("x")), second);
    // Unloading what is not open is harmless.
    EXPECT_TRUE(windows.unload(QStringLiteral("nothing")));
    windows.unloadAll();
}

TEST(WindowRegistry, AWindowClosedByTheUserIsNoLongerOpen)
{
    WindowRegistry windows;
    Counted counted;
    windows.registerFactory(QStringLiteral("x"), counted.factory());
    QWidget *first = windows.show(QStringLiteral("x"));
    // Closes the widget directly, past the registry, which has to notice it without a call to
    // unload.
    first->close();
    // Before the deferred deletion runs the closed window must not be handed out again.
    EXPECT_EQ(windows.find(QStringLiteral("x")), nullptr);
    QWidget *second = windows.show(QStringLiteral("x"));
    // The first window is still allocated here, its deletion only queued, so the new one cannot
    // have got the same address and comparing the pointers means something.
    EXPECT_NE(second, first);
    runDeferredDeletes();
    EXPECT_EQ(windows.find(QStringLiteral("x")), second);
    EXPECT_TRUE(second->isVisible());
    windows.unloadAll();
}

TEST(WindowRegistry, AWindowThatRefusesToCloseStaysOpen)
{
    WindowRegistry windows;
    auto *stubborn = new Stubborn;
    // Hands out one ready-made object, so the factory may run only once: after the last unload
    // that pointer leads to a window on its way out.
    windows.registerFactory(QStringLiteral("s"), [stubborn] { return stubborn; });
    windows.show(QStringLiteral("s"));
    EXPECT_FALSE(windows.unload(QStringLiteral("s")));
    // Flushing here shows that the refused close has queued no deletion.
    runDeferredDeletes();
    EXPECT_EQ(windows.find(QStringLiteral("s")), stubborn);
    stubborn->refuse = false;
    EXPECT_TRUE(windows.unload(QStringLiteral("s")));
}

TEST(WindowRegistry, UnloadAllDeletesAtOnceAndAdoptKnowsForeignWindows)
{
    WindowRegistry windows;
    QPointer<QWidget> adopted = new QWidget;
    windows.adopt(QStringLiteral("a"), adopted);
    EXPECT_TRUE(adopted->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(windows.find(QStringLiteral("a")), adopted.data());
    Counted counted;
    windows.registerFactory(QStringLiteral("b"), counted.factory());
    QPointer<QWidget> made = windows.show(QStringLiteral("b"));

    // No flush follows before the pointers are checked, so the windows have to be deleted inside
    // this call, whether adopted or made by a factory.
    windows.unloadAll();
    EXPECT_TRUE(adopted.isNull());
    EXPECT_TRUE(made.isNull());
    EXPECT_TRUE(windows.openNames().isEmpty());
}

TEST(WindowRegistry, AWindowThatDidNotPlaceItselfOpensCentred)
{
    WindowRegistry registry;
    registry.registerFactory(QStringLiteral("libero"), [] {
        auto *w = new QLabel(QStringLiteral("libero"));
        w->resize(200, 100);
        return w;
    });
    registry.registerFactory(QStringLiteral("posto"), [] {
        auto *w = new QLabel(QStringLiteral("posto"));
        w->resize(200, 100);
        // The explicit move is the one thing that sets this window apart from the first, which has
        // the same size.
        w->move(7, 9);
        return w;
    });
    QWidget *libero = registry.show(QStringLiteral("libero"));
    ASSERT_NE(libero, nullptr);
    const QRect area = libero->screen()->availableGeometry();
    // The origin is where a widget stands that was never moved.
    EXPECT_NE(libero->pos(), QPoint(0, 0));
    // manhattanLength adds the horizontal and vertical distance, so the two centres may be four
    // pixels apart in total, which leaves room for halving odd sizes in whole pixels.
    EXPECT_LE((libero->frameGeometry().center() - area.center()).manhattanLength(), 4);
    // A window that chose its place keeps it.
    EXPECT_EQ(registry.show(QStringLiteral("posto"))->pos(), QPoint(7, 9));
    registry.unloadAll();
    runDeferredDeletes();
}
