#include "platform/ui/form.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>

namespace {
const char *const hookedProperty = "tarvekFocusColour";
const char *const ownColoursProperty = "tarvekOwnColours";
// The standard icons a style has given, kept on the style itself: another style has its own.
const char *const iconsProperty = "tarvekStandardIcons";
using Icons = QHash<int, QIcon>;

bool ownColours(const QObject *edit)
{
    return edit->property(ownColoursProperty).toBool();
}

bool hasBase(const QLineEdit *edit, const QColor &colour)
{
    return edit->palette().isBrushSet(QPalette::Active, QPalette::Base) &&
           edit->palette().color(QPalette::Base) == colour;
}

void setBase(QLineEdit *edit, const QColor &colour)
{
    // Run on every box at every line entered: a box already so is left alone.
    if (hasBase(edit, colour))
        return;
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, colour);
    edit->setPalette(p);
}

// A list view that gets the focus with nothing highlighted highlights its first row, and a file
// list's highlight is a choice: the focus alone (the window opening, a Tab) must choose nothing.
// The list takes the focus as from a click, which leaves the highlight as it is; the arrows and
// the mouse choose as before.
class NoChoiceOnFocus : public QObject
{
public:
    explicit NoChoiceOnFocus(QListWidget *list) : QObject(list) { list->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::FocusIn || m_passing)
            return false;
        auto *list = static_cast<QListWidget *>(watched);
        const auto *focus = static_cast<QFocusEvent *>(event);
        if (list->currentItem() || focus->reason() == Qt::MouseFocusReason)
            return false;
        QFocusEvent asByMouse(QEvent::FocusIn, Qt::MouseFocusReason);
        m_passing = true;
        QCoreApplication::sendEvent(list, &asByMouse);
        m_passing = false;
        return true;
    }

private:
    bool m_passing = false;
};
} // namespace

Form::Form(const QString &codeName, QWidget *parent) : QWidget(parent), m_codeName(codeName)
{
    setObjectName(codeName);
    // The twips layouts were drawn for 8-point texts of the narrow desktop face; Liberation Sans
    // (Arial's metric twin) keeps captions inside their boxes where the wider default face does not.
    QFont small(QStringLiteral("Liberation Sans"));
    small.setPointSizeF(8);
    setFont(small);
}

Form::Form(const QString &codeName, MessageService &messages, QWidget *parent) : Form(codeName, parent)
{
    m_messages = &messages;
}

const ui::Controls &Form::declare(const ui::Table &table)
{
    m_table.insert(m_table.end(), table.begin(), table.end());
    const ui::Controls made = ui::build(this, table, m_controls);
    for (QWidget *w : made.inOrder())
        m_controls.add(w);
    return m_controls;
}

void Form::declareBuilt(const ui::Table &table, const ui::Controls &built)
{
    m_table.insert(m_table.end(), table.begin(), table.end());
    for (QWidget *w : built.inOrder())
        m_controls.add(w);
}

void Form::onFileChosen(QListWidget *list, const std::function<void(const QString &name)> &handler)
{
    new NoChoiceOnFocus(list);
    on(list, &QListWidget::currentItemChanged, [handler](QListWidgetItem *current, QListWidgetItem *) {
        if (current)
            handler(current->text());
    });
    on(list, &QListWidget::itemClicked, [handler](QListWidgetItem *item) { handler(item->text()); });
}

bool Form::guarded(const std::function<void()> &handler)
{
    if (m_messages)
        return ui::guarded(*m_messages, handler, this);
    handler();
    return true;
}

int Form::twipsAt(int twips, qreal logicalDpi)
{
    // 1440 twips per inch.
    return qRound(twips * logicalDpi / 1440.0);
}

int Form::twips(int twips)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return twipsAt(twips, screen ? screen->logicalDotsPerInch() : 96.0);
}

QRect Form::twipsRect(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

void Form::setClientTwips(int width, int height)
{
    resize(twips(width), twips(height));
}

void Form::placeTwips(QWidget *child, int left, int top, int width, int height)
{
    child->setGeometry(twipsRect(left, top, width, height));
}

void Form::centre()
{
    centreWindow(this);
}

void Form::centreWindow(QWidget *window)
{
    const QScreen *s = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    const QSize size = window->frameGeometry().size().expandedTo(window->size());
    window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

QIcon Form::standardIcon(QStyle::StandardPixmap icon) const
{
    QStyle *s = style();
    Icons icons = s->property(iconsProperty).value<Icons>();
    const auto known = icons.constFind(icon);
    if (known != icons.constEnd())
        return *known;
    const QIcon made = s->standardIcon(icon);
    // Every image read now: an icon whose images are read as asked picks another image once they
    // are, and would not show the same from one opening to the next.
    for (const QSize &size : made.availableSizes())
        made.pixmap(size);
    icons.insert(icon, made);
    s->setProperty(iconsProperty, QVariant::fromValue(icons));
    return made;
}

void Form::showFocusColour(QLineEdit *edit)
{
    setBase(edit, focusColour());
}

void Form::chiaro()
{
    // The system's text-box background (white), not the grey of the window itself.
    const QColor background = palette().color(QPalette::Base);
    // A box already so needs no look at its own-colours mark, a property found by name.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        if (!hasBase(edit, background) && !ownColours(edit))
            setBase(edit, background);
}

void Form::keepOwnColours(QLineEdit *edit)
{
    edit->setProperty(ownColoursProperty, true);
}

void Form::installFocusColour()
{
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
        if (edit->property(hookedProperty).toBool())
            continue;
        edit->setProperty(hookedProperty, true);
        edit->installEventFilter(this);
    }
    m_focusInstalled = true;
}

bool Form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
        if (auto *edit = qobject_cast<QLineEdit *>(watched)) {
            chiaro();
            if (!ownColours(edit))
                setBase(edit, focusColour());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Form::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && m_centreOnActivate && isActiveWindow())
        centre();
    QWidget::changeEvent(event);
}

void Form::showEvent(QShowEvent *event)
{
    installFocusColour();
    QWidget::showEvent(event);
}
