#pragma once

#include <functional>
#include <QApplication>
#include <tuple>
#include <type_traits>
#include <utility>

class MessageService;
class QWidget;

namespace ui {

// Runs a handler so that no exception from the database or the logic ends the program: what it
// throws is shown through the message service. False when the handler failed.
bool guarded(MessageService &messages, const std::function<void()> &handler, QWidget *parent = nullptr);

namespace detail {
// Calls the handler with as many of the signal's first arguments as it takes.
template <class F, class Tuple, std::size_t... I>
void callLeading(const F &f, Tuple &&args, std::index_sequence<I...>)
{
    if constexpr (std::is_invocable_v<const F &, std::tuple_element_t<I, std::decay_t<Tuple>>...>)
        std::invoke(f, std::get<I>(args)...);
    else if constexpr (sizeof...(I) > 0)
        callLeading(f, std::forward<Tuple>(args), std::make_index_sequence<sizeof...(I) - 1>());
    else
        static_assert(sizeof...(I) > 0, "the handler takes none of the signal's arguments");
}
} // namespace detail

// The handler as a slot: called with as many of the signal's arguments as it takes.
template <class F> auto guard(MessageService &messages, F handler, QWidget *parent = nullptr)
{
    return [&messages, handler = std::move(handler), parent](const auto &...args) {
        guarded(
            messages,
            [&] {
                detail::callLeading(handler, std::forward_as_tuple(args...),
                                    std::make_index_sequence<sizeof...(args)>());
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
