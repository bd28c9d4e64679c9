/*
 * Turns exceptions into a critical message box, both around a single handler and around event
 * delivery, where the log takes over while no message service is set.
 */
#include "platform/ui/guard.h"

#include "platform/ui/messages.h"

#include <exception>
#include <QDebug>

namespace ui {

QString failureText(const std::exception &e)
{
    return QStringLiteral("Operazione non eseguita: ") + QString::fromUtf8(e.what());
}

bool guarded(MessageService &messages, const std::function<void()> &handler, QWidget *parent)
{
    try {
        handler();
        return true;
    } catch (const std::exception &e) {
        messages.show({failureText(e), msg::Icon::Critical, msg::Buttons::Ok, msg::Answer::Ok, {}}, parent);
    } catch (...) {
        // What is thrown here need not derive from std::exception, so there is no what() to quote.
        messages.show({QStringLiteral("Operazione non eseguita: errore imprevisto."),
                       msg::Icon::Critical,
                       msg::Buttons::Ok,
                       msg::Answer::Ok,
                       {}},
                      parent);
    }
    return false;
}

} // namespace ui

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    // The guard's result only says that nothing was thrown, so the receiver's own answer comes out
    // through the capture: an event ignored without a throw gives ran true, handled false, and
    // notify returns false.
    const bool ran = m_messages
                         ? ui::guarded(*m_messages, [&] { handled = QApplication::notify(receiver, event); })
                         : false;
    if (m_messages)
        return ran && handled;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        qCritical().noquote() << ui::failureText(e);
    } catch (...) {
        qCritical() << "unexpected exception in an event handler";
    }
    return false;
}
