/*
 * Turns a table of control declarations into Qt widgets and keeps them findable by name. For each
 * row, build picks the parent, has make create the widget for its kind, then applies name,
 * geometry, tip and state and links it into the tab order. The resulting Controls holds plain
 * pointers: the widgets belong to their Qt parents, so it must not be used to reach them once the
 * window is gone.
 */
#include "platform/ui/controls.h"

#include "platform/ui/form.h"
#include "platform/ui/gridview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>

namespace ui {

QWidget *Controls::get(const QString &name) const
{
    QWidget *w = m_byName.value(name);
    if (!w)
        throw std::logic_error("no control is declared as " + name.toStdString());
    return w;
}

namespace {

QWidget *make(const Control &c, QWidget *parent)
{
    const QString caption = QString::fromUtf8(c.caption);
    switch (c.kind) {
    case Kind::Label: {
        auto *l = new QLabel(caption, parent);
        l->setWordWrap(c.flags & WordWrap);
        // Centring wins when a row sets both alignment flags.
        if (c.flags & AlignCenter)
            l->setAlignment(Qt::AlignCenter);
        else if (c.flags & AlignRight)
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    }
    case Kind::Edit: {
        auto *e = new QLineEdit(parent);
        e->setText(caption);
        e->setReadOnly(c.flags & ReadOnly);
        // Set after the text, so a caption longer than the limit is cut to it; 0 keeps Qt's
        // default limit.
        if (c.maxLength > 0)
            e->setMaxLength(c.maxLength);
        if (c.flags & AlignCenter)
            e->setAlignment(Qt::AlignCenter);
        else if (c.flags & AlignRight)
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
    case Kind::Panel:
        return new QWidget(parent);
    case Kind::Combo: {
        auto *b = new QComboBox(parent);
        b->setEditable(c.flags & Editable);
        return b;
    }
    case Kind::List:
        return new SteadyView<QListWidget>(parent);
    case Kind::Grid:
        return new GridView(parent);
    case Kind::Progress:
        return new QProgressBar(parent);
    case Kind::Line: {
        auto *f = new QFrame(parent);
        f->setFrameShape(QFrame::HLine);
        return f;
    }
    case Kind::Picture:
        return new QLabel(parent);
    case Kind::Tree:
        return new SteadyView<QTreeView>(parent);
    }
    // Each declared Kind returns above; a new one needs its own case, since build uses the result
    // unchecked.
    return nullptr;
}

} // namespace

void Controls::add(QWidget *w)
{
    // When a name is added twice, lookups give the later control, while the ordered list keeps
    // both.
    m_byName.insert(w->objectName(), w);
    m_inOrder.push_back(w);
}

bool takesFocus(Kind kind)
{
    switch (kind) {
    case Kind::Edit:
    case Kind::Button:
    case Kind::Check:
    case Kind::Radio:
    case Kind::Combo:
    case Kind::List:
    case Kind::Grid:
    case Kind::Tree:
        return true;
    default:
        return false;
    }
}

Controls build(QWidget *window, const Table &table, const Controls &known)
{
    Controls made;
    QWidget *previous = nullptr;
    for (const Control &c : table) {
        QWidget *parent = window;
        if (c.parent) {
            const QString parentName = QString::fromLatin1(c.parent);
            // At this point made holds just the rows above, so a Group or Panel must be listed
            // before the controls inside it. This table's own controls win over known ones of the
            // same name.
            parent = made.find(parentName) ? made.find(parentName) : known.find(parentName);
        }
        Q_ASSERT_X(parent, "ui::build", c.name);
        // Where assertions are compiled out, a control whose parent is not found goes straight
        // into the window, its position then counted from the window's corner.
        if (!parent)
            parent = window;
        QWidget *w = make(c, parent);
        const QString name = QString::fromLatin1(c.name);
        w->setObjectName(name);
        Form::placeTwips(w, c.left, c.top, c.width, c.height);
        if (c.tip)
            w->setToolTip(QString::fromUtf8(c.tip));
        if (c.flags & Disabled)
            w->setEnabled(false);
        // An explicit hide lasts: showing the window later does not bring the control up.
        if (c.flags & Hidden)
            w->setVisible(false);
        made.add(w);
        // For the rows Edit, Label, Button the Tab key goes from the Edit to the Button. The chain
        // starts afresh at each call and is not linked here to the controls in known.
        if (takesFocus(c.kind)) {
            if (previous)
                QWidget::setTabOrder(previous, w);
            previous = w;
        }
    }
    return made;
}

QLabel *styleTitle(QLabel *label, qreal pointSize)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(pointSize);
    font.setBold(true);
    font.setItalic(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: blue; background: transparent;"));
    return label;
}

} // namespace ui
