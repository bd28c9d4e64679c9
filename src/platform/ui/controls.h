#pragma once

#include <QHash>
#include <QString>
#include <vector>

class QLabel;
class QWidget;

// Windows from declarations: each window lists its controls in one table (code name, kind, twips
// geometry relative to the parent, caption) and the builder makes them.
namespace ui {

enum class Kind
{
    Label,
    Edit,
    Button,
    Check,
    Radio,
    Group, // a frame with a caption; controls name it as their parent
    Panel, // a plain container (a picture box holding controls)
    Combo,
    List,
    Grid, // a GridView
    Progress,
    Line, // a horizontal rule
    Picture,
    Tree,
};

enum Flag
{
    None = 0,
    ReadOnly = 1 << 0,
    AlignRight = 1 << 1,
    AlignCenter = 1 << 2,
    Hidden = 1 << 3,
    Disabled = 1 << 4,
    Editable = 1 << 5, // a combo box one can type in
    Overlay = 1 << 6,  // lies over another control on purpose (a mark over a caption)
    WordWrap = 1 << 7,
};

struct Control
{
    const char *name; // the code name, also the object name
    Kind kind;
    int left, top, width, height; // twips, relative to the parent
    const char *caption = "";
    const char *parent = nullptr; // code name of the Group or Panel holding it; nullptr: the window
    int flags = None;
    int maxLength = 0;
    const char *tip = nullptr;
};

using Table = std::vector<Control>;

// The controls a table made, by code name.
class Controls
{
public:
    // The control of a declared name. A name no table declared, or a control of another class,
    // throws: a renamed control fails the first test that opens its window, not a user's click.
    QWidget *get(const QString &name) const;
    template <class W> W *get(const QString &name) const;
    // The control of the name, or nullptr: for controls that only some forms of a window have.
    QWidget *find(const QString &name) const { return m_byName.value(name); }
    const std::vector<QWidget *> &inOrder() const { return m_inOrder; }
    void add(QWidget *w);

private:
    friend Controls build(QWidget *window, const Table &table, const Controls &known);
    QHash<QString, QWidget *> m_byName;
    std::vector<QWidget *> m_inOrder;
};

// Makes the controls of the table below the window, in table order; the tab order is the table
// order of the controls that take the focus.
// Parents are looked up among the table's controls, then among those already known.
Controls build(QWidget *window, const Table &table, const Controls &known = {});

// The blue italic title of a window (bold, 12 points unless told otherwise).
QLabel *styleTitle(QLabel *label, qreal pointSize = 12);

// Whether a kind of control takes the focus from the keyboard.
bool takesFocus(Kind kind);

} // namespace ui

#include <QWidget>
#include <stdexcept>

template <class W> W *ui::Controls::get(const QString &name) const
{
    W *w = qobject_cast<W *>(get(name));
    if (!w)
        throw std::logic_error("control " + name.toStdString() + " is no " + W::staticMetaObject.className());
    return w;
}
