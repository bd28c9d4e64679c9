/*
 * Turns a control table into Qt widgets in one pass, creating, placing and naming each before
 * recording it for lookup by name. Table order therefore decides both which parents can be found
 * and how the tab key moves. Handlers run separately through a guard that turns exceptions into
 * messages.
 */
#include "sending/windows/controlli.h"

#include "platform/ui/form.h"
#include "platform/ui/messages.h"

#include <exception>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace sending::finestre {

namespace {

QWidget *make(const Control &c, QWidget *parent)
{
    const QString caption = QString::fromUtf8(c.caption);
    switch (c.kind) {
    case Kind::Label: {
        auto *l = new QLabel(caption, parent);
        l->setWordWrap(c.flags & WordWrap);
        return l;
    }
    case Kind::Edit: {
        auto *e = new QLineEdit(caption, parent);
        e->setReadOnly(c.flags & ReadOnly);
        // Zero means no limit of its own, so Qt's default stays.
        if (c.maxLength > 0)
            e->setMaxLength(c.maxLength);
        if (c.flags & AlignRight)
            e->setAlignment(Qt::AlignRight);
        return e;
    }
    case Kind::Button:
        return new QPushButton(caption, parent);
    case Kind::Check:
        return new QCheckBox(caption, parent);
    case Kind::Radio:
        return new QRadioButton(caption, parent);
    case Kind::Group:
        return new QGroupBox(caption, parent);
    }
    // A new Kind needs its own case above, because build() uses the result without a null check.
    return nullptr;
}

} // namespace

Controls build(QWidget *window, const Table &table)
{
    Controls made;
    QWidget *previous = nullptr;
    for (const Control &c : table) {
        // Only controls already made are found, so a group must precede its children in the table;
        // otherwise the child lands on the window, with its coordinates taken from there.
        QWidget *parent = c.parent ? made.get(QString::fromLatin1(c.parent)) : window;
        if (!parent)
            parent = window;
        QWidget *w = make(c, parent);
        w->setObjectName(QString::fromLatin1(c.name));
        Form::placeTwips(w, c.left, c.top, c.width, c.height);
        if (c.tip)
            w->setToolTip(QString::fromUtf8(c.tip));
        if (c.flags & Disabled)
            w->setEnabled(false);
        if (c.flags & Hidden)
            w->setVisible(false);
        made.m_byName.insert(w->objectName(), w);
        // Labels and groups are left out of the chain: for Edit, Label, Button the order goes from
        // Edit straight to Button.
        if (c.kind != Kind::Label && c.kind != Kind::Group) {
            if (previous)
                QWidget::setTabOrder(previous, w);
            previous = w;
        }
    }
    return made;
}

void guarded(MessageService &messages, const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const std::exception &e) {
        messages.inform(QString::fromUtf8(e.what()), msg::Icon::Critical);
    } catch (...) {
        // Catches thrown values not derived from std::exception, which carry no text to show.
        messages.inform(QStringLiteral("Errore imprevisto"), msg::Icon::Critical);
    }
}

} // namespace sending::finestre
