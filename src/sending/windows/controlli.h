#pragma once

#include <functional>
#include <QHash>
#include <QString>
#include <vector>

class MessageService;
class QWidget;

// The order-transfer windows' controls as one table (code name, kind, twips geometry relative to
// the parent, caption), made by one builder; and their handlers run under a guard, so that a
// failure is a message and never ends the program.
namespace sending::finestre {

enum class Kind
{
    Label,
    Edit,
    Button,
    Check,
    Radio,
    Group
};

enum Flag
{
    None = 0,
    ReadOnly = 1 << 0,
    AlignRight = 1 << 1,
    Hidden = 1 << 2,
    Disabled = 1 << 3,
    WordWrap = 1 << 4,
};

struct Control
{
    const char *name;
    Kind kind;
    int left, top, width, height;
    const char *caption = "";
    const char *parent = nullptr; // a Group of the table; nullptr: the window
    int flags = None;
    int maxLength = 0;
    const char *tip = nullptr;
};

using Table = std::vector<Control>;

class Controls
{
public:
    QWidget *get(const QString &name) const { return m_byName.value(name); }
    template <class W> W *get(const QString &name) const { return qobject_cast<W *>(get(name)); }

private:
    friend Controls build(QWidget *window, const Table &table);
    QHash<QString, QWidget *> m_byName;
};

// Makes the table's controls below the window; the tab order is the table order.
Controls build(QWidget *window, const Table &table);

// Runs a handler; what it throws is shown as a message.
void guarded(MessageService &messages, const std::function<void()> &handler);

} // namespace sending::finestre
