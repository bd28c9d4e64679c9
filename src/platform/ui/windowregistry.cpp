#include "platform/ui/windowregistry.h"

#include "platform/ui/form.h"
#include "platform/ui/messages.h"

void WindowRegistry::registerFactory(const QString &codeName, Factory factory)
{
    m_factories.insert(codeName, std::move(factory));
}

bool WindowRegistry::isAvailable(const QString &codeName) const
{
    return m_factories.contains(codeName);
}

bool WindowRegistry::ensureAvailable(const QString &codeName, MessageService &messages) const
{
    if (isAvailable(codeName))
        return true;
    // Controls of windows not built are disabled; this is said only where a setting picks the
    // window at the moment of the click. The user knows no window codes.
    messages.inform(QStringLiteral("Questa funzione non è ancora disponibile."), msg::Icon::Information);
    return false;
}

QStringList WindowRegistry::registeredNames() const
{
    QStringList names = m_factories.keys();
    names.sort();
    return names;
}

void WindowRegistry::prepare(QWidget *window)
{
    if (!window->isWindow())
        window->setWindowFlag(Qt::Window, true);
    window->setAttribute(Qt::WA_DeleteOnClose, true);
}

QWidget *WindowRegistry::find(const QString &codeName) const
{
    QWidget *w = m_open.value(codeName);
    // A closed window waits for its deferred deletion; Qt clears WA_DeleteOnClose as it
    // schedules it, so such a window no longer counts as open.
    if (!w || !w->testAttribute(Qt::WA_DeleteOnClose))
        return nullptr;
    return w;
}

QWidget *WindowRegistry::load(const QString &codeName)
{
    if (QWidget *open = find(codeName))
        return open;
    const auto factory = m_factories.constFind(codeName);
    if (factory == m_factories.constEnd())
        return nullptr;
    QWidget *w = (*factory)();
    if (!w)
        return nullptr;
    adopt(codeName, w);
    return w;
}

QWidget *WindowRegistry::show(const QString &codeName)
{
    const bool wasOpen = find(codeName) != nullptr;
    QWidget *w = load(codeName);
    if (!w)
        return nullptr;
    if (wasOpen && w->isVisible()) {
        // Brought to the front unchanged: the load does not run again.
        if (w->isMinimized())
            w->showNormal();
    } else {
        // A window that did not place itself opens in the middle of the screen, not at 0,0 over
        // the others.
        if (!wasOpen && !w->testAttribute(Qt::WA_Moved))
            Form::centreWindow(w);
        w->show();
    }
    w->raise();
    w->activateWindow();
    return w;
}

void WindowRegistry::adopt(const QString &codeName, QWidget *window)
{
    if (!window)
        return;
    prepare(window);
    m_open.insert(codeName, window);
}

QStringList WindowRegistry::openNames() const
{
    QStringList names;
    for (auto it = m_open.constBegin(); it != m_open.constEnd(); ++it) {
        if (find(it.key()))
            names << it.key();
    }
    names.sort();
    return names;
}

bool WindowRegistry::unload(const QString &codeName)
{
    QWidget *w = find(codeName);
    if (!w)
        return true;
    // close() asks the window (it may refuse) and schedules its deletion.
    if (!w->close())
        return false;
    m_open.remove(codeName);
    return true;
}

void WindowRegistry::unloadAll()
{
    const auto open = m_open;
    m_open.clear();
    for (const QPointer<QWidget> &w : open) {
        if (w) {
            w->close();
            delete w.data();
        }
    }
}
