#pragma once

#include <deque>
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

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
    RetryCancel
};
enum class Answer
{
    Ok,
    Cancel,
    Yes,
    No,
    Retry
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
};

class MessageService
{
public:
    virtual ~MessageService() = default;
    virtual msg::Answer show(const Message &message, QWidget *parent = nullptr) = 0;

    // Shortcuts for the usual shapes.
    void inform(const QString &text, msg::Icon icon = msg::Icon::None, const QString &title = {});
    bool askYesNo(const QString &text, msg::Icon icon = msg::Icon::Question, bool defaultNo = true,
                  const QString &title = {});
};

// Real message boxes on screen.
class WidgetMessageService : public MessageService
{
public:
    msg::Answer show(const Message &message, QWidget *parent = nullptr) override;
};

// For tests: records every message and answers from a script (then with the default button).
// Boxes with a single button (Ok) answer it without using the script.
class ScriptedMessageService : public MessageService
{
public:
    msg::Answer show(const Message &message, QWidget *parent = nullptr) override;
    void script(msg::Answer answer) { m_answers.push_back(answer); }
    const std::vector<Message> &shown() const { return m_shown; }
    QStringList texts() const;
    void clear()
    {
        m_shown.clear();
        m_answers.clear();
    }

private:
    std::deque<msg::Answer> m_answers;
    std::vector<Message> m_shown;
};
