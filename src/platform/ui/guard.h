#pragma once

#include <functional>
#include <QApplication>
#include <type_traits>
#include <utility>

class MessageService;
class QWidget;

namespace ui {

// Runs a handler so that no exception from the database or the logic ends the program: what it
// throws is shown through the message service. False when the handler failed.
bool guarded(MessageService &messages, const std::function<void()> &handler, QWidget *parent = nullptr);

// The handler as a slot: called with the signal's arguments when it takes them, without otherwise.
template <class F> auto guard(MessageService &messages, F handler, QWidget *parent = nullptr)
{
    return [&messages, handler = std::move(handler), parent](auto &&...args) {
        guarded(
            messages,
            [&] {
                if constexpr (std::is_invocable_v<const F &, decltype(args)...>)
                    std::invoke(handler, std::forward<decltype(args)>(args)...);
                else
                    std::invoke(handler);
            },
            parent);
    };
}

// The text a failed handler shows.
QString failureText(const std::exception &e);

} // namespace ui

// The program's application object: the last net under every handler. An exception that a
// window's own guard did not catch is shown through the message service instead of ending the
// program.
class GuardedApplication : public QApplication
{
public:
    GuardedApplication(int &argc, char **argv);
    void setMessageService(MessageService *messages) { m_messages = messages; }
    bool notify(QObject *receiver, QEvent *event) override;

private:
    MessageService *m_messages = nullptr;
};
