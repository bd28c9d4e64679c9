#include "platform/ui/messages.h"

#include "platform/ui/transferdialog.h"

#include <algorithm>
#include <functional>
#include <QApplication>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QThread>
#include <utility>

namespace {

QList<msg::Answer> answersOf(msg::Buttons buttons)
{
    switch (buttons) {
    case msg::Buttons::Ok:
        return {msg::Answer::Ok};
    case msg::Buttons::OkCancel:
        return {msg::Answer::Ok, msg::Answer::Cancel};
    case msg::Buttons::YesNo:
        return {msg::Answer::Yes, msg::Answer::No};
    case msg::Buttons::YesNoCancel:
        return {msg::Answer::Yes, msg::Answer::No, msg::Answer::Cancel};
    case msg::Buttons::RetryCancel:
        return {msg::Answer::Retry, msg::Answer::Cancel};
    case msg::Buttons::YesPartNo:
        return {msg::Answer::Yes, msg::Answer::Part, msg::Answer::No};
    case msg::Buttons::PartNo:
        return {msg::Answer::Part, msg::Answer::No};
    }
    return {msg::Answer::Ok};
}

// The button Enter presses: the one asked for when the box has it, else the first.
msg::Answer effectiveDefault(const Message &message)
{
    const QList<msg::Answer> answers = answersOf(message.buttons);
    return answers.contains(message.defaultButton) ? message.defaultButton : answers.first();
}

QMessageBox::StandardButton toStandard(msg::Answer answer)
{
    switch (answer) {
    case msg::Answer::Ok:
        return QMessageBox::Ok;
    case msg::Answer::Cancel:
        return QMessageBox::Cancel;
    case msg::Answer::Yes:
        return QMessageBox::Yes;
    case msg::Answer::No:
        return QMessageBox::No;
    case msg::Answer::Retry:
        return QMessageBox::Retry;
    case msg::Answer::Part:
        return QMessageBox::NoButton; // a button of its own caption
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon toIcon(msg::Icon icon)
{
    switch (icon) {
    case msg::Icon::None:
        return QMessageBox::NoIcon;
    case msg::Icon::Critical:
        return QMessageBox::Critical;
    case msg::Icon::Question:
        return QMessageBox::Question;
    case msg::Icon::Exclamation:
        return QMessageBox::Warning;
    case msg::Icon::Information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// A text taller than the screen leaves room for scrolls inside the box, from its first line, and
// the box keeps its buttons on the screen: a summary of thousands of rows stays answerable.
void fitTextToScreen(QMessageBox &box)
{
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    const QScreen *screen = box.screen();
    if (!label || !grid || !screen)
        return;
    const QRect free = screen->availableGeometry();
    // The title bar, the buttons and the margins keep what the text leaves.
    const int room = free.height() - 240;
    const int width =
        std::min(label->fontMetrics().boundingRect(free, Qt::TextExpandTabs, label->text()).width(),
                 free.width() / 2) +
        box.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    label->setWordWrap(true);
    if (label->heightForWidth(width) <= room)
        return;
    auto *area = new QScrollArea(&box);
    area->setObjectName(QStringLiteral("testo_scorrevole"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setMinimumSize(width, room);
    delete grid->replaceWidget(label, area);
    area->setWidget(label);
}

// Asked from another thread, a box is the window thread's, and this one waits for the answer: true
// when the asking ran there.
bool offWindowThread(const std::function<void()> &ask)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || QThread::currentThread() == app->thread())
        return false;
    QMetaObject::invokeMethod(app, ask, Qt::BlockingQueuedConnection);
    return true;
}

// Shows a box over the window (none: where the system puts it) and serves the events until the
// clerk has answered it. The box's own loop, not QDialog::exec(): once the application was asked to
// quit (its last window closed, an exit during a job), every exec() and QEventLoop::exec() that
// follows returns at once, and an outer loop's exit ends the one running; neither may end a box
// unanswered. A box hidden by another is shown again. The box has no parent: the asking window
// closed or deleted does not take it, and its answer, along.
void untilAnswered(QDialog &box, const QPointer<QWidget> &over, const std::function<bool()> &answered)
{
    box.setWindowModality(Qt::ApplicationModal);
    if (over) {
        box.adjustSize();
        box.move(over->frameGeometry().center() - box.rect().center());
    }
    box.show();
    while (box.isVisible() || !answered()) {
        if (!box.isVisible())
            box.show();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

} // namespace

void MessageService::inform(const QString &text, msg::Icon icon, const QString &title)
{
    Message m;
    m.text = text;
    m.icon = icon;
    m.title = title;
    show(m);
}

bool MessageService::askYesNo(const QString &text, msg::Icon icon, bool defaultNo, const QString &title)
{
    Message m;
    m.text = text;
    m.icon = icon;
    m.buttons = msg::Buttons::YesNo;
    m.defaultButton = defaultNo ? msg::Answer::No : msg::Answer::Yes;
    m.title = title;
    return show(m) == msg::Answer::Yes;
}

std::shared_ptr<net::TransferWatch> MessageService::transferWatch(const QString &server)
{
    return std::make_shared<TransferDialog>(server);
}

std::optional<QString> WidgetMessageService::askPassword(const QString &text)
{
    std::optional<QString> password;
    if (offWindowThread([&] { password = askPassword(text); }))
        return password;
    QInputDialog dialog;
    const QPointer<QWidget> over = QApplication::activeWindow();
    dialog.setWindowTitle(QApplication::applicationName());
    dialog.setLabelText(text);
    dialog.setTextEchoMode(QLineEdit::Password);
    bool answered = false;
    QObject::connect(&dialog, &QDialog::finished, &dialog, [&answered] { answered = true; });
    untilAnswered(dialog, over, [&answered] { return answered; });
    if (dialog.result() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

msg::Answer WidgetMessageService::show(const Message &message, QWidget *parent)
{
    msg::Answer answer = msg::Answer::Cancel;
    if (offWindowThread([&] { answer = show(message, parent); }))
        return answer;
    QMessageBox box;
    const QPointer<QWidget> over = parent ? parent->window() : QApplication::activeWindow();
    box.setWindowTitle(message.title.isEmpty() ? QApplication::applicationName() : message.title);
    box.setText(message.text);
    box.setIcon(toIcon(message.icon));
    const QList<msg::Answer> answers = answersOf(message.buttons);
    QMessageBox::StandardButtons buttons;
    for (msg::Answer a : answers)
        buttons |= toStandard(a);
    box.setStandardButtons(buttons);
    // The third answer, a button of its own caption placed where the platform puts an action.
    QPushButton *part =
        answers.contains(msg::Answer::Part) ? box.addButton(message.part, QMessageBox::ActionRole) : nullptr;
    if (part)
        part->setObjectName(QStringLiteral("risposta_parte"));
    if (effectiveDefault(message) == msg::Answer::Part)
        box.setDefaultButton(part);
    else
        box.setDefaultButton(toStandard(effectiveDefault(message)));
    // Escape answers the "negative" button, as the closing cross does.
    if (answers.contains(msg::Answer::Cancel))
        box.setEscapeButton(QMessageBox::Cancel);
    else if (answers.contains(msg::Answer::No))
        box.setEscapeButton(QMessageBox::No);
    fitTextToScreen(box);
    untilAnswered(box, over, [&box] { return box.clickedButton() != nullptr; });
    if (part && box.clickedButton() == part)
        return msg::Answer::Part;
    const QMessageBox::StandardButton standard = box.standardButton(box.clickedButton());
    for (msg::Answer a : answers) {
        if (a != msg::Answer::Part && standard == toStandard(a))
            return a;
    }
    return answers.contains(msg::Answer::Cancel) ? msg::Answer::Cancel : answers.last();
}

namespace {

std::function<void(const QString &)> &notOffered()
{
    static std::function<void(const QString &)> tell;
    return tell;
}

QString nameOf(msg::Answer answer)
{
    switch (answer) {
    case msg::Answer::Ok:
        return QStringLiteral("Ok");
    case msg::Answer::Cancel:
        return QStringLiteral("Cancel");
    case msg::Answer::Yes:
        return QStringLiteral("Yes");
    case msg::Answer::No:
        return QStringLiteral("No");
    case msg::Answer::Retry:
        return QStringLiteral("Retry");
    case msg::Answer::Part:
        return QStringLiteral("Part");
    }
    return QStringLiteral("?");
}

} // namespace

void ScriptedMessageService::setNotOffered(std::function<void(const QString &)> tell)
{
    notOffered() = std::move(tell);
}

msg::Answer ScriptedMessageService::show(const Message &message, QWidget *)
{
    m_shown.push_back(message);
    if (m_look)
        m_look(message);
    const QList<msg::Answer> offered = answersOf(message.buttons);
    // A box with one button has nothing to choose: it leaves the script to the next question.
    if (m_answers.empty() || offered.size() == 1)
        return effectiveDefault(message);
    const msg::Answer answer = m_answers.front();
    m_answers.pop_front();
    if (!offered.contains(answer)) {
        QStringList buttons;
        for (msg::Answer a : offered)
            buttons << (a == msg::Answer::Part
                            ? nameOf(a) + QStringLiteral(" (\"") + message.part + QStringLiteral("\")")
                            : nameOf(a));
        const QString what = QStringLiteral("The script answered %1 to a box offering only %2: \"%3\"")
                                 .arg(nameOf(answer), buttons.join(QStringLiteral(", ")), message.text);
        if (!notOffered())
            qFatal("%s", qUtf8Printable(what));
        notOffered()(what);
        return effectiveDefault(message);
    }
    return answer;
}

std::optional<QString> ScriptedMessageService::askPassword(const QString &text)
{
    Message m;
    m.text = text;
    m.buttons = msg::Buttons::OkCancel;
    m_shown.push_back(m);
    if (m_look)
        m_look(m);
    if (m_passwords.empty())
        return std::nullopt;
    const QString password = m_passwords.front();
    m_passwords.pop_front();
    return password;
}

QStringList ScriptedMessageService::texts() const
{
    QStringList out;
    for (const Message &m : m_shown)
        out << m.text;
    return out;
}
