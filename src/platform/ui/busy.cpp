#include "platform/ui/busy.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QProgressBar>

namespace {

bool userInput(const QEvent &event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

int scopes = 0;
QPointer<QProgressBar> jobBar;

} // namespace

bool BusyScope::running()
{
    return scopes > 0;
}

QProgressBar *BusyScope::bar()
{
    return scopes > 0 ? jobBar.data() : nullptr;
}

void BusyScope::follow(QProgressBar *bar)
{
    if (scopes > 0)
        jobBar = bar;
}

BusyScope::BusyScope()
{
    ++scopes;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

BusyScope::~BusyScope()
{
    // What the user did while the job ran reaches the filter now and goes no further.
    QCoreApplication::processEvents();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    if (--scopes == 0)
        jobBar.clear();
}

bool BusyScope::eventFilter(QObject *, QEvent *event)
{
    // Only what comes from the window system: sent keys still work. Closes are let through: in Qt 6
    // a window's own close() reaches it through the window system too.
    // A message the job asks for takes its answer.
    return event->spontaneous() && userInput(*event) && !QApplication::activeModalWidget();
}
