#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;
namespace net {
class TransferWatch;
}

// Message boxes of the program: the only modal dialogs. Windows never call QMessageBox directly,
// so tests can script the answers and read what was shown.
namespace msg {
enum class Icon
{
    None,
    Critical,
    Question,
    Exclamation,
    Information
};
enum class Buttons
{
    Ok,
    OkCancel,
    YesNo,
    YesNoCancel,
    RetryCancel,
    // Yes, a third answer named by Message::part, No.
    YesPartNo,
    // That answer and No, where Yes cannot be taken.
    PartNo
};
enum class Answer
{
    Ok,
    Cancel,
    Yes,
    No,
    Retry,
    Part // the third answer of YesPartNo and PartNo
};
} // namespace msg

struct Message
{
    QString text;
    msg::Icon icon = msg::Icon::None;
    msg::Buttons buttons = msg::Buttons::Ok;
    // The button that Enter presses; by default the first one.
    msg::Answer defaultButton = msg::Answer::Ok;
    // Empty: the application title.
    QString title;
    // The caption of the third answer (Buttons::YesPartNo, PartNo).
    QString part;
};

class MessageService
{
public:
    virtual ~MessageService() = default;
    virtual msg::Answer show(const Message &message, QWidget *parent = nullptr) = 0;
    // Asks for a password, typed unseen; nothing when the user gives up.
    virtual std::optional<QString> askPassword(const QString &text) = 0;
    // A window that follows a transfer with the server (bytes moved, a button to give up) while
    // the program's windows stay alive; shown only when the transfer lasts.
    virtual std::shared_ptr<net::TransferWatch> transferWatch(const QString &server);

    // Shortcuts for the usual shapes.
    void inform(const QString &text, msg::Icon icon = msg::Icon::None, const QString &title = {});
    bool askYesNo(const QString &text, msg::Icon icon = msg::Icon::Question, bool defaultNo = true,
                  const QString &title = {});
};

// Real message boxes on screen. A box stays until the clerk answers it: neither a quit asked for
// meanwhile nor the asking window closed or deleted ends it, and one asked for off the window
// thread is shown by the window thread.
class WidgetMessageService : public MessageService
{
public:
    msg::Answer show(const Message &message, QWidget *parent = nullptr) override;
    std::optional<QString> askPassword(const QString &text) override;
};

// For tests: records every message and answers from a script (then with the default button).
// Boxes with a single button (Ok) answer it without using the script. A scripted answer the box
// does not offer is a fault of the program (a clerk could not give it) or of the test: it is told
// to notOffered(), and the box answers with its default button.
class ScriptedMessageService : public MessageService
{
public:
    // Told what was asked and what the script answered; the test binaries fail the running test.
    // Unset: the process aborts.
    static void setNotOffered(std::function<void(const QString &)> tell);

    msg::Answer show(const Message &message, QWidget *parent = nullptr) override;
    std::optional<QString> askPassword(const QString &text) override;
    void script(msg::Answer answer) { m_answers.push_back(answer); }
    // The next password asked for (the question is recorded as a message); unscripted: none.
    void scriptPassword(const QString &password) { m_passwords.push_back(password); }
    const std::vector<Message> &shown() const { return m_shown; }
    QStringList texts() const;
    // Runs as each box shows, before it is answered: a test looks at the program's state then.
    void whileShown(std::function<void(const Message &)> look) { m_look = std::move(look); }
    void clear()
    {
        m_shown.clear();
        m_answers.clear();
        m_passwords.clear();
    }

private:
    std::deque<msg::Answer> m_answers;
    std::deque<QString> m_passwords;
    std::vector<Message> m_shown;
    std::function<void(const Message &)> m_look;
};
