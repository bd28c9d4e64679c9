#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/guard.h"

#include <QColor>
#include <QIcon>
#include <QRect>
#include <QStyle>
#include <QWidget>

class MessageService;
class QLineEdit;
class QListWidget;

// Base of the program's windows: geometry in twips (1 pixel = 15 twips at 96 dpi, scaled with
// the screen), centring, the focus colour rule (the box being typed in is yellow), the controls
// declared in one table, and handlers guarded so that a failure shows as a message.
class Form : public QWidget
{
    Q_OBJECT
public:
    explicit Form(const QString &codeName, QWidget *parent = nullptr);
    // A window whose handlers show their failures through the message service.
    Form(const QString &codeName, MessageService &messages, QWidget *parent = nullptr);

    // Builds the window's controls from its table; the generic window test reads the table back.
    const ui::Controls &declare(const ui::Table &table);
    // Records controls built below a child area (a client below a menu bar) as declared.
    void declareBuilt(const ui::Table &table, const ui::Controls &built);
    const ui::Table &declared() const { return m_table; }
    const ui::Controls &controls() const { return m_controls; }

    // Connects a handler under the guard: what it throws is shown, never ends the program.
    template <class Sender, class Signal, class F>
    QMetaObject::Connection on(const Sender *sender, Signal signal, F handler)
    {
        if (m_messages)
            return connect(sender, signal, this, ui::guard(*m_messages, std::move(handler), this));
        return connect(sender, signal, this, std::move(handler));
    }
    // A file list's choice: the highlighted file, moved to by keyboard or mouse, and a click on
    // it again (the box may have been typed over since).
    void onFileChosen(QListWidget *list, const std::function<void(const QString &name)> &handler);
    // Runs a handler under the same guard (for event filters and keys).
    bool guarded(const std::function<void()> &handler);

    const QString &codeName() const { return m_codeName; }

    // The style's standard icon, read from its image files once per style rather than at every
    // window opened.
    QIcon standardIcon(QStyle::StandardPixmap icon) const;

    // The background of the box being typed in.
    static QColor focusColour() { return QColor(0xFF, 0xFF, 0x00); }
    // Gives a box that colour without the focus.
    static void showFocusColour(QLineEdit *edit);

    // Pixels of a length in twips on this screen, and at a given logical dpi.
    static int twips(int twips);
    static int twipsAt(int twips, qreal logicalDpi);
    static QRect twipsRect(int left, int top, int width, int height);

    // Sets the client area size in twips.
    void setClientTwips(int width, int height);
    // Places a child by twips (left, top, width, height relative to its parent).
    static void placeTwips(QWidget *child, int left, int top, int width, int height);
    // Centres the window on the screen.
    void centre();
    static void centreWindow(QWidget *window);
    // Lets the window centre itself on every activation.
    void setCentreOnActivate(bool on) { m_centreOnActivate = on; }
    bool centreOnActivate() const { return m_centreOnActivate; }

    // Every line edit below this window turns yellow while it has the focus; chiaro() sets
    // them back to the text-box background.
    void chiaro();
    // A box whose background the window sets itself: the focus colour rule leaves it alone.
    static void keepOwnColours(QLineEdit *edit);
    // Hooks the focus colour on line edits added after the window was shown.
    void installFocusColour();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QString m_codeName;
    MessageService *m_messages = nullptr;
    ui::Table m_table;
    ui::Controls m_controls;
    bool m_centreOnActivate = false;
    bool m_focusInstalled = false;
};
